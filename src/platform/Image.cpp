#include "platform/Image.h"

#include <algorithm>

#include "platform/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(Image) { type.Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount); }

void Image::SetFillAmount(float amount) { mFillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    auto* rect = dynamic_cast<UIRect*>(&GetTransform());
    if (!rect || !sprite) return;
    rect->sizeDelta = sprite->rect.size();
}

}  // namespace host::platform
