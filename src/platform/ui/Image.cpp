#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/lua/TypeBuilder.h"
#include "platform/templates/AssetField.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(Image) {
    type.Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
        .Method<&Image::SetNativeSize>("SetNativeSize");
}
static const AssetField::Registrar kImageSprite(Image::StaticType(), "sprite", &Image::sprite);

void Image::SetFillAmount(float amount) { mFillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    auto* rect = dynamic_cast<UIRect*>(&GetTransform());
    if (!rect || !sprite) return;
    rect->sizeDelta = sprite->rect.size();
}

}  // namespace host::platform
