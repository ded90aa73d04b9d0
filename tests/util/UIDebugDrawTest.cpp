// The debug console as the screen shows it.
#include <gtest/gtest.h>

#include "support/DrawFixture.h"
#include "util/UIDebug.h"

namespace host {
namespace {

class UIDebugDrawTest : public platform::desktop::DrawTest {
protected:
    UIDebugDrawTest() { UIDebug::Clear(); }
    ~UIDebugDrawTest() override { UIDebug::Clear(); }

    static bool IsRed(platform::Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; }
    // The rows from the top of the screen that hold red pixels, within the
    // first `columns` columns: first and last; -1 when there are none.
    std::pair<int, int> RedRows(int columns, int rows) const {
        std::pair<int, int> found{-1, -1};
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                if (IsRed(Pixel(x, y))) {
                    if (found.first < 0) found.first = y;
                    found.second = y;
                }
        return found;
    }
    int LeftmostRed(int columns, int rows) const {
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < rows; ++y)
                if (IsRed(Pixel(x, y))) return x;
        return -1;
    }
};

TEST_F(UIDebugDrawTest, ARedLineAtTheTopLeftOverTheUI) {
    Fill("Backdrop", *root, kBlue);
    UIDebug::Log("HELLO LOG");
    engine.RunFrame(0.1);
    Draw();
    const auto [top, bottom] = RedRows(300, 200);
    ASSERT_GE(top, 4) << "nothing above the line's rectangle";
    EXPECT_LE(top, 10);
    EXPECT_LE(bottom, 4 + 22) << "within one line";
    const int left = LeftmostRed(300, 200);
    EXPECT_GE(left, 4) << "the bold copy starts a pixel left of x 5";
    EXPECT_LE(left, 8);
    EXPECT_EQ(Pixel(600, 15), (platform::Color32{0, 0, 255, 255})) << "the UI beside the text";

    UIDebug::Log("SECOND");
    engine.RunFrame(0.1);
    Draw();
    EXPECT_GT(RedRows(300, 200).second, bottom + 12) << "the next line, 17 pixels down";
}

}  // namespace
}  // namespace host
