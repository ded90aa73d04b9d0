#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Dropdown.h"
#include "platform/graphics/Sprite.h"
#include "platform/lua/LuaFunction.h"
#include "platform/scene/Component.h"
#include "widgets/TabrinDropdown.h"

namespace host {

class LoadedAsset;

// What scripts fill a TabrinDropdown on the same object through: options
// gathered first and handed over by Refresh, value changes reported to a
// script function, rows decorated by another.
class UIDropdown : public platform::Component {
    HOST_OBJECT(UIDropdown, platform::Component)

public:
    platform::lua::LuaFunction func;

    void AddOption(std::string text, std::shared_ptr<const platform::Sprite> sprite);
    // What scripts call: a sprite asset or nil.
    void AddOptionAsset(std::string text, const LoadedAsset* sprite);
    // The first option with exactly this text goes.
    void RemoveOption(const std::string& text);
    // Empties the options here and the control's.
    void Clear();
    // The control's options become these.
    void Refresh();
    // func(new index) on every value change of the control from now on, in
    // addition to the functions added before; brocast, when given, decorates
    // the rows. Nothing without a control or func.
    void AddEvent(platform::lua::LuaFunction newFunc, platform::lua::LuaFunction brocast);
    // Chooses an existing option and tells func.
    void ShowDropItem(int index);

    void Awake() override;
    void OnDestroy() override;

private:
    platform::Ref<TabrinDropdown> mDropdown;
    std::vector<platform::Dropdown::Option> mOptions;
    std::vector<int> mListeners;  // subscriptions to the control's value changes
};

}  // namespace host
