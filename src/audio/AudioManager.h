#pragma once

#include "core/Manager.h"

namespace host {

// Music sets, pooled sound effects and looping sounds.
class AudioManager : public Manager {
    HOST_OBJECT(AudioManager, Manager)
};

}  // namespace host
