#pragma once

#include "platform/controls/Dropdown.h"
#include "platform/lua/LuaFunction.h"

namespace host {

// A dropdown whose rows a script decorates: each row the list makes, once
// filled, goes to brocast(option text, row), in the order of the options.
class TabrinDropdown : public platform::Dropdown {
    HOST_OBJECT(TabrinDropdown, platform::Dropdown)

public:
    int count = 0;  // rows made since the list last opened
    platform::lua::LuaFunction brocast;

    void OnDestroy() override;

protected:
    void OnRowCreated(platform::SceneObject& row, int index) override;
    void OnListClosed() override { count = 0; }
};

}  // namespace host
