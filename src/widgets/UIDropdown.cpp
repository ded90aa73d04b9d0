/*
 * Lets scripts build a list of options apart from the control and then push it over in one go.
 * Awake finds the TabrinDropdown that the other methods work on; AddOption and RemoveOption change
 * only mOptions, and Refresh copies that list to the control. AddEvent subscribes script functions
 * and keeps their ids so that OnDestroy can take them off again.
 */
#include "widgets/UIDropdown.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "assets/LoadedAsset.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(UIDropdown) {
    type.Field("func", &UIDropdown::func)
        .Method<&UIDropdown::AddOptionAsset>("AddOption")
        .Method<&UIDropdown::RemoveOption>("RemoveOption")
        .Method<&UIDropdown::Clear>("Clear")
        .Method<&UIDropdown::Refresh>("Refresh")
        .Method<&UIDropdown::AddEvent>("AddEvent")
        .Method<&UIDropdown::ShowDropItem>("ShowDropItem");
}

void UIDropdown::Awake() {
    mOptions.clear();
    mDropdown = Owner().GetComponent<TabrinDropdown>();
}

void UIDropdown::AddOption(std::string text, std::shared_ptr<const platform::Sprite> sprite) {
    mOptions.push_back({std::move(text), std::move(sprite)});
}

void UIDropdown::AddOptionAsset(std::string text, const LoadedAsset* sprite) {
    // Refused before the list is touched; a null asset is accepted and gives an option without a
    // sprite.
    if (sprite && !sprite->Get().Sprite())
        throw std::invalid_argument("UIDropdown.AddOption: " + std::string(sprite->Name()) + " is not a sprite");
    AddOption(std::move(text), sprite ? sprite->Get().Sprite() : nullptr);
}

void UIDropdown::RemoveOption(const std::string& text) {
    const auto found = std::find_if(mOptions.begin(), mOptions.end(), [&](const auto& o) { return o.text == text; });
    if (found != mOptions.end()) mOptions.erase(found);
}

void UIDropdown::Clear() {
    mOptions.clear();
    if (TabrinDropdown* dropdown = mDropdown.Get()) dropdown->ClearOptions();
}

void UIDropdown::Refresh() {
    TabrinDropdown* dropdown = mDropdown.Get();
    if (!dropdown) return;
    // A copy, so mOptions stays as the base for later additions and the next Refresh.
    dropdown->options = mOptions;
    dropdown->RefreshShownValue();
}

void UIDropdown::AddEvent(platform::lua::LuaFunction newFunc, platform::lua::LuaFunction brocast) {
    TabrinDropdown* dropdown = mDropdown.Get();
    if (!dropdown || !newFunc) return;
    // Copied here because newFunc is moved into the listener below. func holds just the latest
    // function, while earlier listeners stay subscribed.
    func = newFunc;
    if (brocast) dropdown->brocast = std::move(brocast);
    mListeners.push_back(
        dropdown->onValueChanged.Subscribe([call = std::move(newFunc)](int value) { call.Call(value); }));
}

void UIDropdown::ShowDropItem(int index) {
    TabrinDropdown* dropdown = mDropdown.Get();
    // Checked against the control's own options, so one added since the last Refresh cannot be
    // chosen yet.
    if (!dropdown || index < 0 || index >= dropdown->OptionCount()) return;
    dropdown->SetValue(index);
    const platform::lua::LuaFunction call = func;  // a copy: the script may replace it
    if (call) call.Call(index);
}

// The listeners hold script functions: they go with the component.
void UIDropdown::OnDestroy() {
    if (TabrinDropdown* dropdown = mDropdown.Get())
        for (const int id : mListeners) dropdown->onValueChanged.Unsubscribe(id);
    mListeners.clear();
    func.Release();
}

}  // namespace host
