#include "platform/ui/PointerEventData.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(PointerEventData) {
    type.Field("pointerId", &PointerEventData::pointerId)
        .Field("button", &PointerEventData::button)
        .Field("position", &PointerEventData::position)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("delta", &PointerEventData::delta)
        .Field("scrollDelta", &PointerEventData::scrollDelta)
        .Field("dragging", &PointerEventData::dragging)
        .Field("useDragThreshold", &PointerEventData::useDragThreshold);
}

}  // namespace host::platform
