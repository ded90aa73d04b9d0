#pragma once

#include "platform/base/Event.h"
#include "platform/controls/Selectable.h"
#include "platform/ui/EventHandlers.h"

namespace host::platform {

// Reports a click (a press and release on it) while interactable.
class Button : public Selectable, public IPointerClickHandler {
    HOST_OBJECT(Button, Selectable)

public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& event) override;
};

}  // namespace host::platform
