// One frame of 2,000 images and 200 texts drawn by the desktop renderer on
// the software renderer, against SDL drawing the same rectangles and glyphs
// straight from precomputed screen positions: the ratio is what the layout
// maths, the canvas walk and the text's vertex stream add to the drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "platform/backend/desktop/OffscreenFrame.h"
#include "platform/backend/desktop/SdlPtr.h"
#include "platform/backend/desktop/TtfFont.h"
#include "platform/device/Device.h"
#include "platform/io/PackageReader.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIRect.h"

namespace host::bench {
namespace {

using namespace platform;

constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kImages = 2000, kTexts = 200;

std::shared_ptr<desktop::TtfFont> DefaultFont() {
    return desktop::TtfFont::FromPackage(PackageReader(HOST_SOURCE_DIR "/examples/demo/package"), "fonts/DejaVuSans.ttf");
}

// A screen canvas of 720 x 1280 units with rows of small coloured tiles and
// labels, as a busy screen of the game would have.
struct Screen {
    Engine engine;
    std::vector<Image*> images;
    std::vector<Text*> texts;

    Screen() {
        DeviceFacts facts;
        facts.screenWidth = kWidth;
        facts.screenHeight = kHeight;
        Device::SetFacts(facts);
        SceneObject& root = CreateUIObject(engine, "UIRoot");
        root.AddComponent<Canvas>();
        root.AddComponent<CanvasScaler>()->referenceResolution = {720, 1280};
        for (int i = 0; i < kImages; ++i) {
            SceneObject& tile = CreateUIObject(engine, "Tile", &root);
            auto& rect = static_cast<UIRect&>(tile.GetTransform());
            rect.sizeDelta = {30, 20};
            rect.anchoredPosition = {static_cast<float>(i % 40) * 17 - 340, static_cast<float>(i / 40) * 24 - 600};
            auto* image = tile.AddComponent<Image>();
            image->color = {static_cast<float>(i % 7) / 7, static_cast<float>(i % 5) / 5, 0.5f, 0.8f};
            images.push_back(image);
        }
        for (int i = 0; i < kTexts; ++i) {
            SceneObject& label = CreateUIObject(engine, "Label", &root);
            auto& rect = static_cast<UIRect&>(label.GetTransform());
            rect.sizeDelta = {140, 24};
            rect.anchoredPosition = {static_cast<float>(i % 5) * 144 - 288, static_cast<float>(i / 5) * 30 - 600};
            auto* text = label.AddComponent<Text>();
            text->text = "Item " + std::to_string(i);
            text->fontSize = 18;
            text->alignment = TextAnchor::MiddleCenter;
            texts.push_back(text);
        }
    }
};

void DesktopRenderer(benchmark::State& state) {
    Screen screen;
    desktop::OffscreenFrame frame(kWidth, kHeight, DefaultFont());
    for (auto _ : state) frame.Draw(screen.engine);
}
BENCHMARK(DesktopRenderer)->Name("Renderer.Draw/2000 images, 200 texts")->Unit(benchmark::kMillisecond);

SDL_FRect ScreenRect(const UIRect& rect, Rect local) {
    const Affine m = rect.LocalToWorld();
    const Vec3 lowerLeft = m.Apply({local.x, local.y, 0}), upperRight = m.Apply({local.x + local.width, local.y + local.height, 0});
    return {lowerLeft.x, kHeight - upperRight.y, upperRight.x - lowerLeft.x, upperRight.y - lowerLeft.y};
}

// The same pixels drawn by SDL's own calls from positions worked out once:
// a filled rectangle per image and a copy from the same atlas per glyph.
void SdlAlone(benchmark::State& state) {
    Screen screen;
    auto font = DefaultFont();
    struct Fill {
        SDL_FRect rect;
        SDL_Color color;
    };
    struct Glyph {
        SDL_Rect source;
        SDL_FRect target;
    };
    std::vector<Fill> fills;
    for (Image* image : screen.images) {
        const Color32 c = ToColor32(image->color);
        fills.push_back({ScreenRect(static_cast<const UIRect&>(image->GetTransform()),
                                    static_cast<const UIRect&>(image->GetTransform()).GetRect()),
                         {c.r, c.g, c.b, c.a}});
    }
    std::vector<Glyph> glyphs;
    int pixelSize = 0;
    for (Text* text : screen.texts) {
        const auto& rect = static_cast<const UIRect&>(text->GetTransform());
        const float ppu = rect.LossyScale().x;
        pixelSize = TextLayout::PixelSize(text->fontSize, ppu);
        const auto& vertices = text->Mesh(font, ppu);
        for (size_t i = 0; i < vertices.size(); i += 6) {
            const UIVertex &tl = vertices[i], &br = vertices[i + 2];
            if (tl.position.x == br.position.x) continue;  // a space
            constexpr float size = desktop::TtfFont::kAtlasSize;
            const SDL_Rect source{static_cast<int>(tl.uv.x * size), static_cast<int>((1 - tl.uv.y) * size),
                                  static_cast<int>((br.uv.x - tl.uv.x) * size), static_cast<int>((tl.uv.y - br.uv.y) * size)};
            glyphs.push_back({source, ScreenRect(rect, {tl.position.x, br.position.y, br.position.x - tl.position.x,
                                                        tl.position.y - br.position.y})});
        }
    }
    desktop::SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    desktop::SdlPtr<SDL_Renderer> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    const auto atlas = font->AtlasOf(pixelSize);
    desktop::SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer.get(), const_cast<SDL_Surface*>(atlas->surface)));
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.get());
        for (const Fill& f : fills) {
            SDL_SetRenderDrawColor(renderer.get(), f.color.r, f.color.g, f.color.b, f.color.a);
            SDL_RenderFillRectF(renderer.get(), &f.rect);
        }
        for (const Glyph& g : glyphs) SDL_RenderCopyF(renderer.get(), texture.get(), &g.source, &g.target);
        SDL_RenderPresent(renderer.get());
    }
}
BENCHMARK(SdlAlone)->Name("SDL fill and copy, positions precomputed/2000 rects, 200 texts")->Unit(benchmark::kMillisecond);

const bool kCompared =
    Ratio::Compare("Renderer.Draw/2000 images, 200 texts", "SDL fill and copy, positions precomputed/2000 rects, 200 texts");

}  // namespace
}  // namespace host::bench
