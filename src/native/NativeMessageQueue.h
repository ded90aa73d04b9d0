#pragma once

#include <cstddef>
#include <string>

#include "platform/scene/Engine.h"

namespace host {

// A message of the native side for a method of a scene object: "OnMessage"
// of the adapter ("SDKAdapter"), "OnJsCall" of a web view (by its hierarchy
// path).
struct NativeMessage {
    std::string object;
    std::string method;
    std::string text;
};

// Messages posted from any thread, delivered on the main thread at the start
// of the next frame, in the order they were posted. The queue is the
// process's, as the Java side that posts has no engine to name; the service
// of the running engine drains it. What waits is bounded: beyond
// kMaxPendingBytes of text a message is dropped, and the drops are logged
// when the frame loop next delivers.
class NativeMessageQueue : public platform::EngineService {
public:
    static constexpr std::size_t kMaxPendingBytes = 64u << 20;

    explicit NativeMessageQueue(platform::Engine& engine) : mEngine(engine) {}
    static NativeMessageQueue& Of(platform::Engine& engine) { return engine.Service<NativeMessageQueue>(); }

    // Any thread. False when the message was dropped.
    static bool Post(NativeMessage message);
    // Any thread: a message that could not even be read.
    static void CountDropped();

    // Hands each message to its receiver. A receiver's error (a script's) is
    // logged and the messages after it are still delivered.
    void Poll() override;

private:
    void Deliver(const NativeMessage& message);

    platform::Engine& mEngine;
};

}  // namespace host
