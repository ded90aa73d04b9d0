#include "platform/ui/RawImage.h"

#include <cmath>

#include "platform/lua/TypeBuilder.h"
#include "platform/templates/AssetField.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(RawImage) { type.Method<&RawImage::SetNativeSize>("SetNativeSize"); }
static const AssetField::Registrar kRawImageTexture(RawImage::StaticType(), "texture", &RawImage::texture);

void RawImage::SetNativeSize() {
    auto* rect = dynamic_cast<UIRect*>(&GetTransform());
    if (!rect || !texture) return;
    rect->sizeDelta = {std::round(static_cast<float>(texture->Width()) * uvRect.width),
                       std::round(static_cast<float>(texture->Height()) * uvRect.height)};
}

void RawImage::BuildMesh(std::vector<UIVertex>& out) const {
    out.clear();
    const auto* uiRect = dynamic_cast<const UIRect*>(&GetTransform());
    if (!uiRect || !texture) return;
    const Rect r = uiRect->GetRect();
    if (r.width <= 0 || r.height <= 0) return;
    const Color32 c = ToColor32(color);
    const Rect& uv = uvRect;
    const UIVertex tl{{r.x, r.y + r.height, 0}, c, {uv.x, uv.y + uv.height}};
    const UIVertex tr{{r.x + r.width, r.y + r.height, 0}, c, {uv.x + uv.width, uv.y + uv.height}};
    const UIVertex br{{r.x + r.width, r.y, 0}, c, {uv.x + uv.width, uv.y}};
    const UIVertex bl{{r.x, r.y, 0}, c, {uv.x, uv.y}};
    out.insert(out.end(), {tl, tr, br, br, bl, tl});
    ModifyMesh(out, false);
}

}  // namespace host::platform
