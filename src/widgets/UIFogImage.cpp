/*
 * Clears a fog by lowering alpha bytes in a private texture. Init copies the image's sprite, puts
 * the copy on the image and works out mScale; until that has succeeded, Fog throws for the methods
 * that read or write pixels. SetPixel and GetPixelAlpha turn an element position into a pixel
 * through PixelOf, while GetPixels and SetPixels move the whole picture row by row.
 */
#include "widgets/UIFogImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "widgets/WritableSprite.h"

namespace host {

HOST_DESCRIBE(UIFogImage) {
    type.Field("radius", &UIFogImage::radius)
        .Field("alpha", &UIFogImage::alpha)
        .Method<&UIFogImage::Init>("Init")
        .Method<&UIFogImage::SetPixel>("SetPixel")
        .Method<&UIFogImage::GetPixelAlpha>("GetPixelAlpha")
        .Method<&UIFogImage::GetPixels>("GetPixels")
        .Method<&UIFogImage::SetPixels>("SetPixels");
}

void UIFogImage::Init() {
    // The source is taken once only: the image shows the copy afterwards, so reading its sprite
    // again would start the next fog from one already cleared.
    if (!mIsInit) {
        mImage = Owner().GetComponent<platform::Image>();
        mSprite = mImage ? mImage->sprite : nullptr;
        mIsInit = true;
    }
    if (!mSprite || !mImage) return;
    WritableSprite copy = WritableSprite::CopyOf(*mSprite);
    if (!copy.texture) return;
    mTexture = std::move(copy.texture);
    mImage->sprite = std::move(copy.sprite);
    const auto* rect = dynamic_cast<const platform::UIRect*>(&GetTransform());
    const platform::Vec2 size = rect ? rect->GetRect().size() : platform::Vec2{};
    // Element units per texture pixel: an element 200 wide over a texture 100 wide gives 2. It is
    // set only here, so a resized element needs another Init.
    mScale = {size.x / static_cast<float>(mTexture->Width()), size.y / static_cast<float>(mTexture->Height())};
}

platform::Texture& UIFogImage::Fog() const {
    if (!mTexture)
        throw std::logic_error("UIFogImage on '" + Owner().Name() + "' has no fog: Init it on an image with a sprite");
    return *mTexture;
}

void UIFogImage::PixelOf(platform::Vec2 pos, int& x, int& y) const {
    const platform::Texture& fog = Fog();
    // With a scale of 2 and a width of 100, a pos.x of 10 falls on pixel 10 / 2 + 50 = 55, and the
    // centre on 50.
    x = platform::SaturatingInt(std::floor(pos.x / mScale.x + static_cast<float>(fog.Width()) * 0.5f));
    y = platform::SaturatingInt(std::floor(pos.y / mScale.y + static_cast<float>(fog.Height()) * 0.5f));
}

void UIFogImage::SetPixel(platform::Vec2 pos) {
    platform::Texture& fog = Fog();
    int x = 0, y = 0;
    PixelOf(pos, x, y);
    // The square from -alpha to alpha - 1 each way, inside the outer circle and the texture.
    const std::int64_t outer = alpha;
    // The offsets are clipped so that y + i stays inside the texture: y = 5 with alpha 40 starts
    // at -5, which is row 0. In 64 bits, since y may sit at the end of the int range, where
    // negating it would overflow.
    const std::int64_t firstRow = std::max(-outer, -std::int64_t{y});
    const std::int64_t lastRow = std::min(outer - 1, std::int64_t{fog.Height()} - 1 - y);
    const std::int64_t firstColumn = std::max(-outer, -std::int64_t{x});
    const std::int64_t lastColumn = std::min(outer - 1, std::int64_t{fog.Width()} - 1 - x);
    bool changed = false;
    for (std::int64_t i = firstRow; i <= lastRow && firstColumn <= lastColumn; ++i) {
        std::uint8_t* pixel = fog.MutableRow(static_cast<int>(y + i)) + (x + firstColumn) * 4 + 3;
        for (std::int64_t j = firstColumn; j <= lastColumn; ++j, pixel += 4) {
            const double d = std::sqrt(static_cast<double>(j * j + i * i));
            if (d > outer) continue;
            const bool fading = d >= radius;
            // Past this line a fading pixel has radius <= d < outer, so the division below cannot
            // be by zero.
            if (fading && d >= outer) continue;  // the fade reaches 1 there: nothing is lower
            // With radius 15 and alpha 40, a distance of 20 gives 5 / 25 = 0.2 and one of 10 gives
            // 0.
            const std::uint8_t target =
                fading
                    ? platform::Texture::ToByte(static_cast<float>((d - radius) / static_cast<double>(outer - radius)))
                    : 0;
            if (target >= *pixel) continue;  // fog never grows back
            *pixel = target;
            changed = true;
        }
    }
    if (changed) fog.MarkChanged();
}

float UIFogImage::GetPixelAlpha(platform::Vec2 pos) const {
    const platform::Texture& fog = Fog();
    int x = 0, y = 0;
    PixelOf(pos, x, y);
    // An empty texture would give clamp an upper bound of -1, below its lower one, which is
    // undefined.
    if (fog.Width() == 0 || fog.Height() == 0) return 0;
    // Outside, the nearest edge pixel answers, as a clamped texture reads.
    return fog.GetPixel(std::clamp(x, 0, fog.Width() - 1), std::clamp(y, 0, fog.Height() - 1)).a;
}

std::vector<platform::Color> UIFogImage::GetPixels() const {
    const platform::Texture& fog = Fog();
    std::vector<platform::Color> colors;
    colors.reserve(static_cast<std::size_t>(fog.Width()) * static_cast<std::size_t>(fog.Height()));
    for (int y = 0; y < fog.Height(); ++y)
        for (int x = 0; x < fog.Width(); ++x) colors.push_back(fog.GetPixel(x, y));
    return colors;
}

void UIFogImage::SetPixels(const std::vector<platform::Color>& colors) {
    platform::Texture& fog = Fog();
    const auto width = static_cast<std::size_t>(fog.Width());
    // Checked before the first write, so a list of the wrong length leaves the fog as it was.
    if (colors.size() != width * static_cast<std::size_t>(fog.Height()))
        throw std::invalid_argument("UIFogImage.SetPixels: " + std::to_string(colors.size()) + " colours for a " +
                                    std::to_string(fog.Width()) + " x " + std::to_string(fog.Height()) + " fog");
    for (int y = 0; y < fog.Height(); ++y) {
        std::uint8_t* p = fog.MutableRow(y);
        for (std::size_t x = 0; x < width; ++x, p += 4) {
            const platform::Color& c = colors[static_cast<std::size_t>(y) * width + x];
            p[0] = platform::Texture::ToByte(c.r);
            p[1] = platform::Texture::ToByte(c.g);
            p[2] = platform::Texture::ToByte(c.b);
            p[3] = platform::Texture::ToByte(c.a);
        }
    }
    fog.MarkChanged();
}

}  // namespace host
