#pragma once

#include "support/HostFixture.h"

namespace host::test {

// A host that boots as the program's does: the first scene's entry object
// starts the facade, and the start-up steps attach every manager.
class BootedHostFixture : public HostFixture {
protected:
    // Loads the first scene and runs one frame, in which Main starts the host.
    void Boot();
};

}  // namespace host::test
