#pragma once

#include <memory>

#include "platform/scene/Engine.h"

namespace host::platform {

// Work that other threads do for the game and a frame will see the end of
// (an unpacking on the worker, say), so that the engine knows it awaits
// them: a virtual clock then waits instead of running game time ahead. The
// work counts as running while the token Begin gives is held, on any thread;
// a token may outlive the engine.
class BackgroundWork : public EngineService {
public:
    static BackgroundWork& Of(Engine& engine) { return engine.Service<BackgroundWork>(); }

    std::shared_ptr<const void> Begin() const { return mTokens; }
    bool Busy() const override { return mTokens.use_count() > 1; }

private:
    std::shared_ptr<const int> mTokens = std::make_shared<const int>(0);  // shared by every token
};

}  // namespace host::platform
