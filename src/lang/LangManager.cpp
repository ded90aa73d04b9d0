#include "lang/LangManager.h"

namespace host {

HOST_DESCRIBE(LangManager) {}

}  // namespace host
