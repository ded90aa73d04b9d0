#pragma once

#include <memory>

#include "platform/object/Object.h"

namespace host::platform::lua {

// What a script reference to an engine object holds: a weak reference, and
// for an object that scripts own the object itself.
struct ObjectBox {
    Ref<Object> ref;
    std::shared_ptr<Object> owned;
};

// Registry keys (their addresses) of the binding's tables.
extern char kObjectsKey;      // living object -> its script reference (weak values)
extern char kMetatablesKey;   // type description -> metatable of its references

}  // namespace host::platform::lua
