#include "platform/ui/PointerEventData.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Camera.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {

HOST_DESCRIBE(PointerEventData) {
    type.Field("pointerId", &PointerEventData::pointerId)
        .Field("button", &PointerEventData::button)
        .Field("position", &PointerEventData::position)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("delta", &PointerEventData::delta)
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Field("dragging", &PointerEventData::dragging)
        .Field("useDragThreshold", &PointerEventData::useDragThreshold)
        .Field("pointerEnter", &PointerEventData::pointerEnter)
        .Field("pointerPress", &PointerEventData::pointerPress)
        .Field("pointerDrag", &PointerEventData::pointerDrag)
        .Field("enterEventCamera", &PointerEventData::enterEventCamera);
}

}  // namespace host::platform
