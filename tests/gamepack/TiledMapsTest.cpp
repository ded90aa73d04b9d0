// Maps of the Tiled editor, imported by gamepack bundles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/bundle/BundleFile.h"
#include "support/ChildProcess.h"
#include "support/PictureMaker.h"
#include "support/TestSupport.h"

namespace host {
namespace {

using nlohmann::json;
using platform::AssetKind;
using platform::BundleFile;
using test::GamepackProcess;
using test::PictureMaker;
using testing::HasSubstr;

// Tiles of 16 x 16 pixels, two a row, with a margin of 1 and a spacing of 2:
// a picture of 36 x 36.
constexpr const char* kTileset = R"({"name": "ground", "image": "../pictures/tiles.png", "imagewidth": 36,
    "imageheight": 36, "tilewidth": 16, "tileheight": 16, "columns": 2, "tilecount": 4, "margin": 1, "spacing": 2})";

// Three by two cells: the top row 1 2 0, the bottom row 4 4 1 (global ids
// from 1), a trigger rectangle and an L-shaped polygon.
std::string Map(const std::string& tileset = R"({"firstgid": 1, "source": "ground.tsj"})",
                const std::string& data = "[1, 2, 0, 4, 4, 1]", const std::string& extra = "") {
    return R"({"type": "map", "orientation": "orthogonal", "infinite": false, "width": 3, "height": 2,
        "tilewidth": 16, "tileheight": 16, "tilesets": [)" +
           tileset + R"(],
        "layers": [
          {"type": "tilelayer", "name": "Ground", "width": 3, "height": 2, "opacity": 0.5, "visible": true,
           "data": )" +
           data + R"(},
          {"type": "objectgroup", "name": "Zones", "objects": [
            {"id": 1, "name": "door_12", "x": 16, "y": 0, "width": 32, "height": 16, "rotation": 0},
            {"id": 2, "name": "corner", "x": 0, "y": 32, "polygon": [{"x": 0, "y": 0}, {"x": 16, "y": 0},
                                                                     {"x": 16, "y": -16}]}]})" +
           extra + R"(]})";
}

class GamepackTiled : public ::testing::Test {
protected:
    GamepackProcess::Result Run() {
        dir.Write("folders.txt", "maps|1\npictures|1\n");
        return GamepackProcess::Run(
            {"bundles", dir.path() + "/content", "--folders", dir.path() + "/folders.txt", "-o", dir.path() + "/out"});
    }
    void Content(const std::map<std::string, std::string>& files) {
        std::filesystem::remove_all(dir.path() + "/content");
        for (const auto& [name, bytes] : files) dir.Write("content/" + name, bytes);
    }

    test::TempDir dir;
    const std::string png = PictureMaker::Png(PictureMaker::Pattern(36, 36));
};

TEST_F(GamepackTiled, AMapBecomesATileMapTemplateAndItsTilesSpritesOfTheTilesetsPicture) {
    Content({{"maps/town.tmj", Map()}, {"maps/ground.tsj", kTileset}, {"pictures/tiles.png", png}});
    const auto result = Run();
    ASSERT_EQ(result.status, 0) << result.err;

    auto pictures = BundleFile::Open(dir.path() + "/out/pictures.ab");
    ASSERT_TRUE(pictures);
    std::map<std::string, platform::Rect> sprites;
    for (const auto* sprite : pictures->SubAssets("pictures/tiles.png"))
        sprites[std::string(sprite->name)] = std::get<platform::SpriteInfo>(sprite->details).rect;
    // Tile 0 is at the top left, 1 beside it, 3 at the bottom right; rows count from the picture's bottom.
    EXPECT_EQ(sprites, (std::map<std::string, platform::Rect>{{"pictures/tiles.png", {0, 0, 36, 36}},
                                                              {"pictures/tiles.png/tile_0", {1, 19, 16, 16}},
                                                              {"pictures/tiles.png/tile_1", {19, 19, 16, 16}},
                                                              {"pictures/tiles.png/tile_3", {19, 1, 16, 16}}}));

    auto maps = BundleFile::Open(dir.path() + "/out/maps.ab");
    ASSERT_TRUE(maps);
    EXPECT_FALSE(maps->Find("maps/town.tmj", AssetKind::Text));
    EXPECT_FALSE(maps->Find("maps/ground.tsj", AssetKind::Text));
    const auto* made = maps->Find("maps/town.prefab", AssetKind::ObjectTemplate);
    ASSERT_TRUE(made);
    const json town = json::parse(made->bytes);
    EXPECT_EQ(town["name"], "town");
    EXPECT_EQ(town["components"][0], json::parse(R"({"type": "BoxCollider2D", "size": [3, 2], "offset": [1.5, 1]})"));
    const json& ground = town["children"][0];
    EXPECT_EQ(ground["name"], "Ground");
    EXPECT_EQ(ground["components"][0], json::parse(R"({"type": "Transform", "localPosition": [0.0, -0.0, 1]})"));
    const json& map = ground["components"][1];
    EXPECT_EQ(map["type"], "TileMap");
    EXPECT_EQ(map["cells"], "1,2,0,\n3,3,1");  // the layer's own numbering, rows from the top
    EXPECT_EQ(map["tiles"], json::parse(R"([{"asset": "pictures/tiles.png", "sprite": "tile_0"},
        {"asset": "pictures/tiles.png", "sprite": "tile_1"}, {"asset": "pictures/tiles.png", "sprite": "tile_3"}])"));
    EXPECT_EQ(map["color"], json::parse("[1, 1, 1, 0.5]"));
    EXPECT_EQ(map["sortingOrder"], 0);

    const json& zones = town["children"][1]["children"];
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0]["name"], "door_12");
    EXPECT_EQ(zones[0]["components"][0]["localPosition"], json::parse("[1.0, 2.0, 0]"));
    EXPECT_EQ(
        zones[0]["components"][1],
        json::parse(R"({"type": "BoxCollider2D", "isTrigger": true, "size": [2.0, 1.0], "offset": [1.0, -0.5]})"));
    EXPECT_EQ(zones[1]["components"][0]["localPosition"], json::parse("[0.0, 0.0, 0]"));
    EXPECT_EQ(zones[1]["components"][1]["points"], "0,-0 1,-0 1,1");
}

TEST_F(GamepackTiled, AnEmbeddedTilesetServesAsWell) {
    // Its picture is found from the map's folder.
    Content({{"maps/town.tmj", Map(R"({"firstgid": 1, )" + std::string(kTileset).substr(1))}, {"pictures/tiles.png", png}});
    const auto result = Run();
    ASSERT_EQ(result.status, 0) << result.err;
    auto pictures = BundleFile::Open(dir.path() + "/out/pictures.ab");
    ASSERT_TRUE(pictures);
    EXPECT_TRUE(pictures->Find("pictures/tiles.png/tile_3", AssetKind::Sprite));
}

TEST_F(GamepackTiled, AMalformedMapIsRefusedWithTheFileAndTheReason) {
    const struct {
        std::string map;
        std::map<std::string, std::string> others;
        const char* reason;
    } cases[] = {
        {"{\"width\": ", {}, "maps/town.tmj: [json.exception.parse_error"},
        {R"({"orientation": "isometric", "width": 1})",
         {},
         "maps/town.tmj: only orthogonal maps can be imported, not isometric"},
        {R"({"infinite": true})", {}, "maps/town.tmj: infinite maps cannot be imported"},
        {R"({"width": 0, "height": 2, "tilewidth": 16, "tileheight": 16})",
         {},
         "maps/town.tmj: \"width\" must be a whole number from 1 to 65536"},
        {Map(R"({"firstgid": 1, "source": "gone.tsj"})"),
         {},
         "maps/town.tmj: the tileset maps/gone.tsj is not in the content"},
        {Map(),
         {{"maps/ground.tsj", R"({"image": "../pictures/gone.png", "columns": 2, "tilecount": 4,
            "tilewidth": 16, "tileheight": 16, "imageheight": 36})"}},
         "maps/ground.tsj: the picture pictures/gone.png is not in the content"},
        {Map(R"({"firstgid": 1, "source": "../../x.tsj"})"),
         {},
         "maps/town.tmj: \"../../x.tsj\" lies outside the content"},
        {Map(R"({"firstgid": 1, "source": "ground.tsj"})", "[1, 2, 0, 4, 4, 9]"),
         {},
         "maps/town.tmj: the tile 9 lies beyond the 4 tiles of maps/ground.tsj"},
        {Map(R"({"firstgid": 1, "source": "ground.tsj"})", "[1, 2, 0, 4, 4]"),
         {},
         "maps/town.tmj: the layer Ground must have a tile for each of the map's 3 x 2 cells"},
        {Map(R"({"firstgid": 1, "source": "ground.tsj"})", "[1, 2, 0, 4, 4, 2147483649]"),
         {},
         "maps/town.tmj: the layer Ground has a flipped or rotated tile"},
        {Map(R"({"firstgid": 1, "source": "ground.tsj"})", "[1, 2, 0, 4, 4, \"x\"]"),
         {},
         "maps/town.tmj: the layer Ground has a tile that is not a tile id"},
        {Map(R"({"firstgid": 1, "source": "ground.tsj"})", "[1, 2, 0, 4, 4, 1]",
             R"(, {"type": "imagelayer", "name": "Sky"})"),
         {},
         "maps/town.tmj: the layer Sky is a imagelayer; only tile layers and object layers are imported"},
        {Map(R"({"firstgid": 1, "source": "ground.tsj"})", "[1, 2, 0, 4, 4, 1]",
             R"(, {"type": "objectgroup", "name": "Spots", "objects": [{"id": 7, "name": "well", "x": 0, "y": 0, "ellipse": true}]})"),
         {},
         "maps/town.tmj: the object 7 (well) of the layer Spots is not a rectangle or a polygon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::map<std::string, std::string> files{{"maps/ground.tsj", kTileset}, {"pictures/tiles.png", png}};
        for (const auto& [name, bytes] : c.others) files[name] = bytes;
        files["maps/town.tmj"] = c.map;
        Content(files);
        const auto result = Run();
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.err, HasSubstr(c.reason));
    }
    // A tileset whose tiles reach past its picture is caught with the picture.
    Content({{"maps/town.tmj", Map()},
             {"maps/ground.tsj", kTileset},
             {"pictures/tiles.png", PictureMaker::Png(PictureMaker::Pattern(36, 20))}});
    const auto result = Run();
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err,
                HasSubstr("pictures/tiles.png: the tile tile_0 of a Tiled tileset lies outside the picture"));
}

}  // namespace
}  // namespace host
