#include "platform/controls/ToggleGroup.h"

#include <algorithm>

#include "platform/controls/Toggle.h"
#include "platform/lua/TypeBuilder.h"

namespace host::platform {

HOST_DESCRIBE(ToggleGroup) {
    type.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
        .Method<&ToggleGroup::SetAllTogglesOff>("SetAllTogglesOff")
        .Method<&ToggleGroup::ActiveToggles>("ActiveToggles");
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (auto& t : mToggles)
        if (t && t->IsOn()) on.push_back(t.Get());
    return on;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::SetAllTogglesOff() {
    for (Toggle* t : ActiveToggles()) t->Set(false);
}

void ToggleGroup::Start() {
    // A group that allows no switch-off starts with one on.
    if (!allowSwitchOff && !AnyTogglesOn() && !mToggles.empty() && mToggles.front()) mToggles.front()->Set(true);
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(mToggles.begin(), mToggles.end(), Ref<Toggle>(&toggle)) == mToggles.end())
        mToggles.emplace_back(&toggle);
    if (toggle.IsOn()) NotifyToggleOn(toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase_if(mToggles, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
    for (Toggle* other : ActiveToggles())
        if (other != &toggle) other->Set(false);
}

}  // namespace host::platform
