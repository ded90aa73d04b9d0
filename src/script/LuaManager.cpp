#include "script/LuaManager.h"

namespace host {

HOST_DESCRIBE(LuaManager) {}

}  // namespace host
