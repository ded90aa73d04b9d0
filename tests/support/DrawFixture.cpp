#include "support/DrawFixture.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UIRect.h"
#include "platform/backend/desktop/TtfFont.h"

namespace host::platform::desktop {
namespace {

constexpr const char* kExamplePackage = HOST_SOURCE_DIR "/examples/demo/package";

}  // namespace

DrawTest::DrawTest(int width, int height) : EngineTest(std::make_shared<PackageReader>(kExamplePackage)) {
    DeviceFacts facts;
    facts.screenWidth = width;
    facts.screenHeight = height;
    Device::SetFacts(facts);
    root = &CreateUIObject(engine, "UIRoot");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {720, 1280};
    frame = std::make_unique<OffscreenFrame>(width, height, TtfFont::FromPackage(PackageReader(kExamplePackage), "fonts/DejaVuSans.ttf"));
}

SceneObject& DrawTest::Stretched(const char* name, SceneObject& parent) {
    SceneObject& o = CreateUIObject(engine, name, &parent);
    auto& rect = static_cast<UIRect&>(o.GetTransform());
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    return o;
}

Image& DrawTest::Fill(const char* name, SceneObject& parent, Color color) {
    auto& image = *Stretched(name, parent).AddComponent<Image>();
    image.color = color;
    return image;
}

Color32 DrawTest::Pixel(int x, int y) const {
    const SDL_Surface& s = frame->Surface();
    const auto* row = static_cast<const std::uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
    std::uint8_t r, g, b, a;
    SDL_GetRGBA(reinterpret_cast<const std::uint32_t*>(row)[x], s.format, &r, &g, &b, &a);
    return {r, g, b, a};
}

DrawTest::Box DrawTest::Ink() const {
    const SDL_Surface& s = frame->Surface();
    Box box{s.w, s.h, -1, -1};
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (Pixel(x, y) != kBlack) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                                              std::max(box.bottom, y)};
    return box;
}

}  // namespace host::platform::desktop
