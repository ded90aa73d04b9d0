/*
 * Turns a pointer click that Accepts lets through into a call of onClick.
 */
#include "platform/controls/Button.h"

#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(Button) {}

void Button::OnPointerClick(PointerEventData& event) {
    if (Accepts(event)) onClick.Invoke();
}

}  // namespace host::platform
