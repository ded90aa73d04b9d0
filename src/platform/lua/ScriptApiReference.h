#pragma once

#include <string>

namespace host::platform::lua {

// What scripts see, as Markdown: every class BindClasses registers, with
// its base, fields and properties (type, whether scripts may write them),
// methods and static members with their forms. Written from the classes'
// descriptions, so it cannot drift from the binding.
std::string ScriptApiReference();

}  // namespace host::platform::lua
