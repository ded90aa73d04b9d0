#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/object/Object.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace host {

// Script errors shown over the game, as error screens of other engines do: a
// panel across the top of the UI root with the latest error, where it came
// from and how many there were, so that a broken script is seen, not only
// logged. Errors reach it from any thread through the log; the panel is made
// or updated between frames. A scene load (a restart) takes it away until
// the next error.
class ErrorPanel final : public platform::LogSink {
public:
    void Write(platform::LogLevel level, std::string_view message) override;
    void Show(platform::Engine& engine);

private:
    std::mutex mMutex;  // the three below
    std::string mLatest;
    int mCount = 0;
    int mShown = 0;

    platform::Ref<platform::Text> mText;
};

}  // namespace host
