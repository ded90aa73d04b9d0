#pragma once

#include "platform/scene/Component.h"

namespace host::platform {

class PointerEventData;

// Base of the controls: what they share about taking input.
class Selectable : public Component {
    HOST_OBJECT(Selectable, Component)

public:
    bool interactable = true;

    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }

protected:
    // Controls act on the primary (left) button only.
    bool Accepts(const PointerEventData& event) const;
};

}  // namespace host::platform
