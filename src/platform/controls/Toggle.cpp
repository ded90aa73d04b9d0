#include "platform/controls/Toggle.h"

#include "platform/controls/ToggleGroup.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/templates/ObjectField.h"
#include "platform/ui/Graphic.h"

namespace host::platform {

HOST_DESCRIBE(Toggle) {
    type.Property("isOn", &Toggle::IsOn, &Toggle::SetIsOn)
        .Field("graphic", &Toggle::graphic)
        .Property("group", &Toggle::Group, &Toggle::SetGroup);
}

// Templates set the group itself: the toggle joins it once enabled.
struct ToggleFields {
    static inline const ObjectField::Registrar group{Toggle::StaticType(), "group", &Toggle::mGroup};
};
static const ObjectField::Registrar kToggleGraphic(Toggle::StaticType(), "graphic", &Toggle::graphic);

void Toggle::SetIsOn(bool on) {
    ToggleGroup* group = IsActiveAndEnabled() ? Group() : nullptr;
    if (!on && mIsOn && group && !group->allowSwitchOff) return;  // the one that is on stays on
    Set(on);
}

void Toggle::Set(bool on) {
    if (mIsOn == on) return;
    mIsOn = on;
    if (on && IsActiveAndEnabled() && Group()) Group()->NotifyToggleOn(*this);
    ShowGraphic();
    onValueChanged.Invoke(on);
}

ToggleGroup* Toggle::Group() const { return mGroup.Get(); }

void Toggle::SetGroup(ToggleGroup* group) {
    if (group == Group()) return;
    if (IsActiveAndEnabled() && Group()) Group()->Unregister(*this);
    mGroup = group;
    if (IsActiveAndEnabled() && group) group->Register(*this);
}

void Toggle::OnPointerClick(PointerEventData& event) {
    if (Accepts(event)) SetIsOn(!mIsOn);
}

void Toggle::OnEnable() {
    if (Group()) Group()->Register(*this);
    ShowGraphic();
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnDisable() {
    if (Group()) Group()->Unregister(*this);
}

void Toggle::ShowGraphic() const {
    if (Graphic* g = graphic.Get()) g->SetEnabled(mIsOn);
}

}  // namespace host::platform
