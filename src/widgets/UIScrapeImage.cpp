#include "widgets/UIScrapeImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "util/Util.h"
#include "widgets/WritableSprite.h"

namespace host {

HOST_DESCRIBE(UIScrapeImage) {
    type.Field("padding", &UIScrapeImage::padding)
        .Field("radius", &UIScrapeImage::radius)
        .Field("percent", &UIScrapeImage::percent)
        .Field("onStart", &UIScrapeImage::onStart)
        .Field("onFinish", &UIScrapeImage::onFinish)
        .Method<&UIScrapeImage::Reset>("Reset");
}

namespace {

// The largest whole j with j * j <= q, for q >= 0.
std::int64_t FloorSqrt(std::int64_t q) {
    auto j = static_cast<std::int64_t>(std::sqrt(static_cast<double>(q)));
    while (j * j > q) --j;
    while ((j + 1) * (j + 1) <= q) ++j;
    return j;
}

}  // namespace

void UIScrapeImage::Start() {
    mImage = Owner().GetComponent<platform::Image>();
    mSprite = mImage ? mImage->sprite : nullptr;
    mInteraction = {};
    Reset();
}

void UIScrapeImage::Reset() {
    if (!mSprite || !mImage) return;
    WritableSprite copy = WritableSprite::CopyOf(*mSprite);
    if (!copy.texture) return;
    mTexture = std::move(copy.texture);
    mImage->sprite = std::move(copy.sprite);
    mChangePixels = 0;
    // In 64 bits: margins from scripts may be large either way.
    const std::int64_t width =
        std::max<std::int64_t>(0, std::int64_t{mTexture->Width()} - padding.left - padding.right);
    const std::int64_t height =
        std::max<std::int64_t>(0, std::int64_t{mTexture->Height()} - padding.top - padding.bottom);
    mInteraction = {static_cast<float>(padding.left), static_cast<float>(padding.top), static_cast<float>(width),
                    static_cast<float>(height)};
    mTotalPixels = static_cast<int>(std::min<std::int64_t>(width * height, std::numeric_limits<int>::max()));
    percent = std::min(1.0f, percent);
    SetEnabled(true);
    mIsDown = false;
}

void UIScrapeImage::OnPointerDown(platform::PointerEventData&) {
    mIsDown = true;
    if (onStart) onStart();
}

void UIScrapeImage::OnPointerUp(platform::PointerEventData&) { mIsDown = false; }

void UIScrapeImage::Update() {
    if (!mIsDown || !mTexture) return;
    auto* parent = dynamic_cast<platform::UIRect*>(GetTransform().Parent());
    if (!parent) return;  // nothing to measure the pointer from
    const platform::Vec2 local = Util::ScreenPointToLocal(parent, platform::Input::Of(GetEngine()).PointerPosition());
    Scratch(platform::SaturatingInt(local.x + static_cast<float>(mTexture->Width()) * 0.5f),
            platform::SaturatingInt(local.y + static_cast<float>(mTexture->Height()) * 0.5f));
}

bool UIScrapeImage::ShareReached() const {
    // With nothing to count, any counted pixel is more than every share.
    if (mTotalPixels == 0) return mChangePixels > 0;
    return percent <= static_cast<float>(mChangePixels) / static_cast<float>(mTotalPixels);
}

void UIScrapeImage::Scratch(int x, int y) {
    if (!mTexture) return;
    platform::Texture& texture = *mTexture;
    // The square from -radius to radius - 1 each way, inside the circle and the texture.
    const std::int64_t r = radius;
    const std::int64_t firstRow = std::max(-r, -std::int64_t{y});
    const std::int64_t lastRow = std::min(r - 1, std::int64_t{texture.Height()} - 1 - y);
    int cleared = 0;
    for (std::int64_t i = firstRow; i <= lastRow; ++i) {
        const std::int64_t reach = FloorSqrt(r * r - i * i);
        const std::int64_t first = std::max(-reach, -std::int64_t{x});
        const std::int64_t last = std::min({reach, r - 1, std::int64_t{texture.Width()} - 1 - x});
        if (first > last) continue;
        std::uint8_t* alpha = texture.MutableRow(static_cast<int>(y + i)) + (x + first) * 4 + 3;
        for (std::int64_t j = first; j <= last; ++j, alpha += 4) {
            if (*alpha == 0) continue;
            *alpha = 0;
            ++cleared;
        }
    }
    if (cleared > 0) texture.MarkChanged();
    // A stroke counts whole when its centre is on the counted area, edges included.
    if (mInteraction.Contains({static_cast<float>(x), static_cast<float>(y)})) mChangePixels += cleared;
    if (onFinish && ShareReached()) {
        SetEnabled(false);  // before the call, so that a Reset from onFinish holds
        onFinish();
    }
}

}  // namespace host
