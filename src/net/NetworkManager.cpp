#include "net/NetworkManager.h"

#include <mutex>
#include <utility>

#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "net/Protocal.h"
#include "net/TimerManager.h"
#include "platform/lua/TypeBuilder.h"
#include "util/Util.h"

namespace host {
namespace {

// What the queue may hold before the reads wait; an event counts its
// payload and its own keeping.
constexpr std::size_t kQueueLimit = 4 << 20;
constexpr std::size_t kEventCost = 64;

using Events = NetworkManager::Events;

struct Queue {
    std::mutex m_lockObject;
    Events mEvents;         // under m_lockObject, as the two below
    std::size_t bytes = 0;  // counted as kQueueLimit counts
    bool full = false;      // a read was held back since the last drain
};

// Appends from's events to to's; from is left as it was.
void Append(Events& to, const Events& from) {
    to.records.insert(to.records.end(), from.records.begin(), from.records.end());
    to.bytes += from.bytes;
}

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

std::size_t Cost(const Events& events) { return kEventCost * events.records.size() + events.bytes.size(); }

}  // namespace

HOST_DESCRIBE(NetworkManager) {
    type.Method<&NetworkManager::Connect>("Connect")
        .Method<&NetworkManager::Disconnect>("Disconnect")
        .Method<&NetworkManager::SendMessage>("SendMessage")
        .Method<&NetworkManager::IsConnected>("IsConnected");
}

void NetworkManager::Initialize() {
    Manager::Initialize();
    SocketClient();
}

SocketClient& NetworkManager::SocketClient() {
    if (!socket) {
        socket = std::make_unique<class SocketClient>(platform::SocketService::Of(GetEngine()));
        // Prepared at once: the scripts' main, which runs before Initialize,
        // may connect, and that connect must time out as any other.
        socket->OnRegister(facade ? facade->GetManager<TimerManager>() : nullptr);
    }
    return *socket;
}

void NetworkManager::SendMessage(ByteBuffer& buffer) {
    SocketClient().SendMessage(buffer);
    buffer.Close();
}

bool NetworkManager::AddEvent(std::int32_t event, std::shared_ptr<ByteBuffer> data) {
    Events events;
    events.Add(event, data ? data->ReadBuffer() : std::string());
    return AddEvents(events);
}

bool NetworkManager::AddEvents(Events& events) {
    Queue& queue = TheQueue();
    const std::size_t cost = Cost(events);
    const std::lock_guard lock(queue.m_lockObject);
    if (queue.mEvents.Empty())
        std::swap(queue.mEvents, events);
    else
        Append(queue.mEvents, events);
    events.Clear();
    queue.bytes += cost;
    if (queue.bytes < kQueueLimit) return true;
    queue.full = true;
    return false;
}

void NetworkManager::Update() {
    bool held = false;
    {
        Queue& queue = TheQueue();
        const std::lock_guard lock(queue.m_lockObject);
        if (mNext == mTaken.records.size()) {
            // The buffers delivered go back to the socket thread for its next reads.
            mTaken.Clear();
            mNext = mOffset = 0;
            std::swap(mTaken, queue.mEvents);
        } else {
            Append(mTaken, queue.mEvents);
            queue.mEvents.Clear();
        }
        queue.bytes = 0;
        held = std::exchange(queue.full, false);
    }
    // Reads go on while this frame delivers what they brought.
    if (held && socket) socket->ResumeReading();
    while (mNext < mTaken.records.size()) {
        const auto [code, size] = mTaken.records[mNext++];
        const std::string_view payload = std::string_view(mTaken.bytes).substr(mOffset, size);
        mOffset += size;
        switch (code) {
            case Protocal::Connect: Util::CallLuaFunction("Network.OnConnected"); break;
            case Protocal::Exception: Util::CallLuaFunction("Network.OnException"); break;
            case Protocal::Disconnect: Util::CallLuaFunction("Network.OnDisconnected"); break;
            case Protocal::Message: Util::CallLuaFunction("Network.OnMessage", payload); break;
            case Protocal::ConnectFailed: Util::CallLuaFunction("Network.OnConnectFailed"); break;
            default: break;
        }
    }
}

void NetworkManager::OnDestroy() {
    if (socket) socket->OnRemove();
    {
        Queue& queue = TheQueue();
        const std::lock_guard lock(queue.m_lockObject);
        queue.mEvents.Clear();
        queue.bytes = 0;
        queue.full = false;
    }
    mTaken.Clear();
    mNext = mOffset = 0;
    LogInfo("NetworkManager was destroy");
}

}  // namespace host
