#include "platform/controls/Selectable.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/ui/PointerEventData.h"

namespace host::platform {

HOST_DESCRIBE(Selectable) { type.Field("interactable", &Selectable::interactable); }

bool Selectable::Accepts(const PointerEventData& event) const { return IsInteractable() && event.button == 0; }

}  // namespace host::platform
