/*
 * Carries messages from whichever thread posts them to components in the scene. Post and
 * CountDropped write to one process-wide record under its mutex; Poll empties that record with a
 * swap and delivers once the lock is released. Delivery finds the object by name, then the
 * component that fits the method.
 */
#include "native/NativeMessageQueue.h"

#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "core/HostLog.h"
#include "native/SDKAdapter.h"
#include "native/UIWebView.h"
#include "platform/scene/SceneObject.h"

namespace host {
namespace {

struct Pending {
    std::mutex mutex;
    std::deque<NativeMessage> messages;
    std::size_t bytes = 0;
    std::size_t dropped = 0;
};

// Never destroyed: a Java thread may still post while the process exits.
Pending& Shared() {
    static auto* pending = new Pending;
    return *pending;
}

}  // namespace

bool NativeMessageQueue::Post(NativeMessage message) {
    Pending& pending = Shared();
    const std::size_t size = message.object.size() + message.method.size() + message.text.size();
    std::lock_guard lock(pending.mutex);
    // The three strings' bytes are counted, not the struct's own size. A message that lands
    // exactly on the limit still goes in, and a short one may be accepted right after a long one
    // was dropped.
    if (pending.bytes + size > kMaxPendingBytes) {
        ++pending.dropped;
        return false;
    }
    pending.bytes += size;
    pending.messages.push_back(std::move(message));
    return true;
}

void NativeMessageQueue::CountDropped() {
    Pending& pending = Shared();
    std::lock_guard lock(pending.mutex);
    ++pending.dropped;
}

void NativeMessageQueue::Poll() {
    std::deque<NativeMessage> messages;
    std::size_t dropped = 0;
    {
        Pending& pending = Shared();
        std::lock_guard lock(pending.mutex);
        // Swapping keeps posting threads waiting only briefly, and lets a receiver post without
        // deadlock; what it posts waits for the next Poll.
        messages.swap(pending.messages);
        pending.bytes = 0;
        dropped = std::exchange(pending.dropped, 0);
    }
    if (dropped)
        LogWarning(std::to_string(dropped) + " native messages were dropped: more than " +
                   std::to_string(kMaxPendingBytes >> 20) + " MiB waited for the frame loop");
    for (const NativeMessage& message : messages) {
        try {
            Deliver(message);
        } catch (const std::exception& e) {
            LogError(e.what());
        }
    }
}

void NativeMessageQueue::Deliver(const NativeMessage& message) {
    // Found only at delivery, so an object that is gone by then ends in the warning below.
    platform::SceneObject* target = mEngine.Find(message.object);
    if (message.method == "OnMessage" && target)
        if (auto* adapter = target->GetComponent<SDKAdapter>()) return adapter->OnMessage(message.text);
    if (message.method == "OnJsCall" && target)
        if (auto* view = target->GetComponent<UIWebView>()) return view->OnJsCall(message.text);
    LogWarning("A native message for " + message.object + "." + message.method + " found no receiver");
}

}  // namespace host
