/*
 * Checks how GetSprites cuts a flat sprite list into rows of hCount frames, row k starting at
 * index k * hCount and short rows padded with nulls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/graphics/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"
#include "world/CharacterData.h"

namespace host {
namespace {

using CharacterDataTest = platform::EngineTest;

TEST_F(CharacterDataTest, RowsAreCutFromTheSheetInDirectionOrder) {
    auto& data = *engine.CreateObject("Hero").AddComponent<CharacterData>();
    data.hCount = 3;
    data.vCount = 2;
    // Five sprites for a sheet of 3 x 2: row 1 gets indices 3 and 4 and lacks one. Row 2 lies past
    // vCount and throws.
    for (int k = 0; k < 5; ++k) data.sprites.push_back(std::make_shared<platform::Sprite>());

    const auto& down = data.GetSprites(0);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[2], data.sprites[2]);
    const auto& left = data.GetSprites(1);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], data.sprites[3]);
    EXPECT_EQ(left[2], nullptr) << "a sheet shorter than its rows leaves the missing frames empty";
    EXPECT_THROW(data.GetSprites(2), std::out_of_range);
}

}  // namespace
}  // namespace host
