#pragma once

#include <memory>
#include <ostream>

#include "support/EngineFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIVertex.h"
#include "platform/backend/desktop/OffscreenFrame.h"

namespace host::platform {

inline void PrintTo(Color32 c, std::ostream* os) {
    *os << "rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
}

namespace desktop {

// An engine on the example package with a screen of the given size, a
// screen canvas like the first scene's (720 x 1280 matched by width), and an
// off-screen frame with the package's default font to draw it into.
class DrawTest : public EngineTest {
protected:
    static constexpr Color32 kBlack{0, 0, 0, 255};
    static constexpr Color kRed{1, 0, 0, 1};
    static constexpr Color kGreen{0, 1, 0, 1};
    static constexpr Color kBlue{0, 0, 1, 1};

    explicit DrawTest(int width = 1080, int height = 1920);

    // An object under parent with a rectangle stretched over all of it.
    SceneObject& Stretched(const char* name, SceneObject& parent);
    // A stretched object with a plain image of that colour.
    Image& Fill(const char* name, SceneObject& parent, Color color);

    void Draw() { frame->Draw(engine); }
    // The pixel at (x, y) from the top-left corner of the screen.
    Color32 Pixel(int x, int y) const;
    // The smallest box of pixels that differ from black: left, top, right, bottom.
    struct Box {
        int left, top, right, bottom;
    };
    Box Ink() const;

    SceneObject* root = nullptr;  // the screen canvas
    std::unique_ptr<OffscreenFrame> frame;
};

}  // namespace desktop
}  // namespace host::platform
