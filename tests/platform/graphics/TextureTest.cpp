#include "platform/graphics/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "support/MathPrinters.h"
#include "support/PictureMaker.h"
#include "platform/base/Log.h"

namespace host::platform {
namespace {

using test::PictureMaker;

// Rows are stored from the top, pixel access counts from the bottom: the
// two must meet exactly at the corners.
TEST(TextureTest, PixelsAreAddressedFromTheBottomLeftCorner) {
    const Texture texture = PictureMaker::Pattern(3, 2);  // red x, green y from the top
    struct Case {
        int x, y;
        int red, green;
    };
    for (const Case c : {Case{0, 0, 0, 1}, Case{2, 0, 2, 1}, Case{0, 1, 0, 0}, Case{2, 1, 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(texture.GetPixel(c.x, c.y), (Color{c.red / 255.0f, c.green / 255.0f, 7 / 255.0f, 1}));
    }
    EXPECT_EQ(texture.Format(), TextureFormat::RGBA32);
}

TEST(TextureTest, WritesRoundToBytesAndCountRevisions) {
    Texture texture = PictureMaker::Pattern(2, 2);
    EXPECT_EQ(texture.Revision(), 0u);
    texture.SetPixel(1, 0, {0.5f, 2.0f, -1.0f, 0.25f});
    EXPECT_EQ(texture.Revision(), 1u);
    // (1, 0) is the second pixel of the bottom row, the last stored.
    const auto* p = texture.Pixels().data() + 12;
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{128, 255, 0, 64}));
    EXPECT_EQ(texture.GetPixel(1, 0), (Color{128 / 255.0f, 1, 0, 64 / 255.0f}));
    texture.SetPixel(1, 0, {0, 0, 0, 0});
    EXPECT_EQ(texture.Revision(), 2u);
}

// A batch writes through the rows and counts one revision however many
// pixels it changed.
TEST(TextureTest, ABatchOfWritesCountsOneRevision) {
    Texture texture = PictureMaker::Pattern(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) texture.MutableRow(y)[x * 4 + 3] = 0;
    texture.MutableRow(1)[0] = 255;  // the top row's first red
    texture.MarkChanged();
    EXPECT_EQ(texture.Revision(), 1u);
    EXPECT_EQ(texture.GetPixel(0, 1), (Color{1, 0, 7 / 255.0f, 0}));
    EXPECT_EQ(texture.GetPixel(2, 0), (Color{2 / 255.0f, 1 / 255.0f, 7 / 255.0f, 0}));
    // A texture without columns still has its rows, each empty.
    Texture empty("empty", 0, 2, {});
    EXPECT_NO_THROW(empty.MutableRow(1));
}

TEST(TextureTest, PixelsOutsideAreRefused) {
    Texture texture = PictureMaker::Pattern(2, 3);
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}}) {
        EXPECT_THROW(texture.GetPixel(x, y), std::out_of_range);
        EXPECT_THROW(texture.SetPixel(x, y, {}), std::out_of_range);
    }
    for (int y : {-1, 3}) EXPECT_THROW(texture.MutableRow(y), std::out_of_range);
    EXPECT_EQ(texture.Revision(), 0u);
}

}  // namespace
}  // namespace host::platform
