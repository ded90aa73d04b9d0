#pragma once

#include "layers/LayerManager.h"
#include "support/HostFixture.h"

namespace host::test {

// A host whose layer manager works on the first scene's UI root, set up as
// the start-up's first step sets it up. The scene's entry object, which
// would boot the whole host, stays out.
class LayerFixture : public HostFixture {
protected:
    // Makes the UI root and starts the host with its layer manager, on the
    // screen of the facts at the time.
    LayerManager& StartLayers();
};

}  // namespace host::test
