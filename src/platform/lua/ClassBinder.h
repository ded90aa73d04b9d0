#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/lua/LuaState.h"
#include "platform/object/TypeInfo.h"

namespace host::platform::lua {

// Gives the name under which a function or variable is registered; class
// names are registered as they are.
using Rename = std::function<const std::string&(const std::string&)>;

// Registers every described class not kept for the host as a global table:
// its static functions and variables, and for engine objects the methods,
// fields and properties of their script references (inherited ones
// included). Also IsNull(value): true for nil and for a reference to a
// destroyed object.
void BindClasses(LuaState& state, const Rename& rename);

// The classes BindClasses registers, Object first, then by name.
std::vector<const TypeInfo*> BoundClasses();

}  // namespace host::platform::lua
