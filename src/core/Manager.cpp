#include "core/Manager.h"

#include "core/AppFacade.h"
#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(Manager) { type.Field("isInit", &Manager::isInit); }

Manager::Manager() : facade(&AppFacade::Instance()) {}

}  // namespace host
