#pragma once

#include "core/Manager.h"

namespace host {

// The current language, its font code and currency.
class LangManager : public Manager {
    HOST_OBJECT(LangManager, Manager)
};

}  // namespace host
