/*
 * Hands new rows to the script function in brocast, picking the option text by the running count
 * rather than by index.
 */
#include "widgets/TabrinDropdown.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(TabrinDropdown) {
    type.Field("count", &TabrinDropdown::count).Field("brocast", &TabrinDropdown::brocast);
}

void TabrinDropdown::OnRowCreated(platform::SceneObject& row, int index) {
    Dropdown::OnRowCreated(row, index);
    // A copy: the script may replace it while it runs.
    const platform::lua::LuaFunction call = brocast;
    if (call && count >= 0 && count < OptionCount()) call.Call(options[static_cast<std::size_t>(count)].text, &row);
    // Counts rows without a brocast too, so that one set midway still gets the matching option.
    ++count;
}

void TabrinDropdown::OnDestroy() {
    Dropdown::OnDestroy();
    brocast.Release();
}

}  // namespace host
