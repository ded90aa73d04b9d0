#include "platform/world/TileMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/base/Log.h"
#include "platform/templates/AssetResolver.h"
#include "platform/templates/ObjectTemplate.h"
#include "support/EngineFixture.h"

namespace host::platform {
namespace {

using testing::HasSubstr;

// Sprites by "path#name"; anything else cannot be had.
class Sheet : public AssetResolver {
public:
    std::shared_ptr<const Sprite> ResolveSprite(const std::string& path, const std::string& sprite) override {
        auto found = sprites.find(path + "#" + sprite);
        return found == sprites.end() ? nullptr : found->second;
    }
    std::shared_ptr<const Texture> ResolveTexture(const std::string&) override { return nullptr; }

    std::shared_ptr<const Sprite> Add(const std::string& name) {
        auto sprite = std::make_shared<const Sprite>(Sprite{name, {0, 0, 16, 16}, {0.5f, 0.5f}, nullptr});
        sprites["maps/town.png#" + name] = sprite;
        return sprite;
    }
    std::map<std::string, std::shared_ptr<const Sprite>> sprites;
};

class TileMapTest : public EngineTest {
protected:
    TileMap& Build(const std::string& components) {
        const auto made =
            ObjectTemplate::Parse(R"({"name": "Block", "components": [)" + components + "]}", "block.prefab", &sheet);
        return *made.Instantiate(engine).GetComponent<TileMap>();
    }

    Sheet sheet;
    std::shared_ptr<const Sprite> grass = sheet.Add("grass"), wall = sheet.Add("wall");
};

TEST_F(TileMapTest, CellsAreReadByRowsFromTheTopAndFoundByTheirOwnCoordinates) {
    // Three by two cells from (2, -1); "cells" may come before the size.
    TileMap& map = Build(R"({"type": "TileMap", "cells": "1,0,2, 0,2,1",
        "origin": [2, -1], "width": 3, "height": 2,
        "tiles": [{"asset": "maps/town.png", "sprite": "grass"}, {"asset": "maps/town.png", "sprite": "wall"}]})");
    EXPECT_EQ(map.GetCellBounds(), (CellBounds{2, -1, 0, 3, 2, 1}));
    const struct {
        int x, y;
        std::shared_ptr<const Sprite> tile;
    } cases[] = {
        {2, 0, grass},    {3, 0, nullptr}, {4, 0, wall},                       // the top row
        {2, -1, nullptr}, {3, -1, wall},   {4, -1, grass},                     // the bottom row
        {1, 0, nullptr},  {5, 0, nullptr}, {2, 1, nullptr}, {2, -2, nullptr},  // outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.x << ", " << c.y);
        EXPECT_EQ(map.GetTile(c.x, c.y), c.tile);
        EXPECT_EQ(map.HasTile(c.x, c.y), c.tile != nullptr);
    }
    EXPECT_EQ(map.GetTile(2, 0, 1), nullptr);  // one layer deep
    // A block is x fastest, then y, then z; cells outside it are empty.
    EXPECT_EQ(map.GetTilesBlock({3, -1, 0, 3, 2, 1}),
              (std::vector<std::shared_ptr<const Sprite>>{wall, grass, nullptr, nullptr, wall, nullptr}));
    EXPECT_EQ(map.Cells(), "1,0,2,0,2,1");
}

TEST_F(TileMapTest, PaintingACellKeepsTheOthersAndAddsItsSprite) {
    TileMap& map = Build(R"({"type": "TileMap", "width": 2, "height": 2, "cells": "0,0,0,1",
        "tiles": [{"asset": "maps/town.png", "sprite": "grass"}]})");
    auto stone = std::make_shared<const Sprite>(Sprite{"stone", {}, {}, nullptr});
    map.SetTile(0, 1, stone);
    map.SetTile(1, 1, grass);
    map.SetTile(5, 5, grass);  // outside: nothing
    EXPECT_EQ(map.GetTile(0, 1), stone);
    EXPECT_EQ(map.GetTile(1, 0), grass);
    EXPECT_EQ(map.tiles.size(), 2u);
    EXPECT_EQ(map.Cells(), "2,1,0,1");
    map.SetTile(1, 0, nullptr);
    EXPECT_FALSE(map.HasTile(1, 0));
}

TEST_F(TileMapTest, AMissingTileSpriteIsLoggedAndLeavesItsCellsEmpty) {
    ScopedCapture log;
    TileMap& map = Build(R"({"type": "TileMap", "width": 2, "height": 1, "cells": "1,2",
        "tiles": [{"asset": "maps/town.png", "sprite": "lava"}, {"asset": "maps/town.png", "sprite": "wall"}]})");
    EXPECT_FALSE(map.HasTile(0, 0));
    EXPECT_EQ(map.GetTile(1, 0), wall);
    EXPECT_TRUE(log->Contains("TileMap on Block: tile 1 has no sprite; its cells stay empty"));
}

TEST_F(TileMapTest, MalformedCellsAreLoggedAndLeaveTheLayerEmpty) {
    const struct {
        const char* cells;
        const char* logged;
        bool anyTile;
    } cases[] = {
        {"1,x,1", "the cells must be numbers separated by commas, not 'x'", false},
        {"1,-1", "the cells must be numbers separated by commas, not '-1'", false},
        {"1,1,1", "3 cells given for 2 x 1", true},
        {"1", "1 cells given for 2 x 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells);
        ScopedCapture log;
        TileMap& map = Build(std::string(R"({"type": "TileMap", "width": 2, "height": 1, "cells": ")") + c.cells +
                             R"(", "tiles": [{"asset": "maps/town.png", "sprite": "grass"}]})");
        EXPECT_EQ(map.HasTile(0, 0), c.anyTile);
        EXPECT_THAT(log->Texts(), testing::Contains(HasSubstr(c.logged)));
    }
}

TEST_F(TileMapTest, ASpriteListTakesReferencesOnly) {
    const struct {
        const char* field;
        const char* error;
    } cases[] = {
        {R"("tiles": [3])", "expects sprite references"},
        {R"("tiles": {"asset": "maps/town.png"})", "takes an array of sprite references"},
        {R"("tiles": [{"asset": 5}])", "expects a reference"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        try {
            ObjectTemplate::Parse(std::string(R"({"name": "B", "components": [{"type": "TileMap", )") + c.field + "}]}",
                                  "b.prefab", &sheet);
            ADD_FAILURE() << "accepted";
        } catch (const TemplateError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
}

}  // namespace
}  // namespace host::platform
