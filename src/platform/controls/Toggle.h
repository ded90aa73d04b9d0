#pragma once

#include "platform/base/Event.h"
#include "platform/controls/Selectable.h"
#include "platform/ui/EventHandlers.h"

namespace host::platform {

class Graphic;
class ToggleGroup;

// An on/off switch flipped by a click. Its graphic (a check mark) is shown
// only while it is on; in a group, turning it on turns the others off.
class Toggle : public Selectable, public IPointerClickHandler {
    HOST_OBJECT(Toggle, Selectable)

public:
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool IsOn() const { return mIsOn; }
    // Reports the change; in a group that allows no switch-off, the toggle
    // that is on stays on.
    void SetIsOn(bool on);
    ToggleGroup* Group() const;
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& event) override;
    void OnEnable() override;
    void Start() override;  // a graphic given after the toggle was enabled
    void OnDisable() override;

private:
    friend class ToggleGroup;
    friend struct ToggleFields;
    void Set(bool on);
    void ShowGraphic() const;

    bool mIsOn = false;
    Ref<ToggleGroup> mGroup;
};

}  // namespace host::platform
