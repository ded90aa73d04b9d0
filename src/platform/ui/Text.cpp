#include "platform/ui/Text.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(Text) {
    type.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("alignment", &Text::alignment);
}

bool Text::SourceChanged(const std::shared_ptr<Font>& resolvedFont, Rect rect, float pixelsPerUnit) const {
    const Source& s = mBuiltFrom;
    const bool sameFont = !s.font.owner_before(resolvedFont) && !resolvedFont.owner_before(s.font);
    return !sameFont || s.fontSize != fontSize || s.alignment != alignment || !(s.color == color) ||
           !(s.rect == rect) || s.pixelsPerUnit != pixelsPerUnit || s.text != text;
}

const std::vector<UIVertex>& Text::Mesh(const std::shared_ptr<Font>& resolvedFont, float pixelsPerUnit) const {
    const auto* uiRect = dynamic_cast<const UIRect*>(&GetTransform());
    const Rect rect = uiRect ? uiRect->GetRect() : Rect{};
    if (!mVerticesDirty && !SourceChanged(resolvedFont, rect, pixelsPerUnit)) return mMesh;
    mBuiltFrom = {text, resolvedFont, fontSize, alignment, color, rect, pixelsPerUnit};
    mVerticesDirty = false;
    mMesh = resolvedFont ? TextLayout::Build(*this, *resolvedFont, pixelsPerUnit) : std::vector<UIVertex>{};
    ModifyMesh(mMesh, true);
    return mMesh;
}

}  // namespace host::platform
