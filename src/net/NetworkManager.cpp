#include "net/NetworkManager.h"

#include <deque>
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

struct Event {
    std::int32_t code;
    std::shared_ptr<ByteBuffer> data;
};

struct Queue {
    std::mutex m_lockObject;
    std::deque<Event> mEvents;    // under m_lockObject, as the two below
    std::size_t bytes = 0;        // counted as kQueueLimit counts
    bool full = false;            // a read was held back since the last drain
};

Queue& Events() {
    static Queue queue;
    return queue;
}

std::size_t Cost(const Event& event) { return kEventCost + (event.data ? event.data->Length() : 0); }

}  // namespace

HOST_DESCRIBE(NetworkManager) {
    type.Method<&NetworkManager::Connect>("Connect")
        .Method<&NetworkManager::Disconnect>("Disconnect")
        .Method<&NetworkManager::SendMessage>("SendMessage")
        .Method<&NetworkManager::IsConnected>("IsConnected");
}

void NetworkManager::Initialize() {
    Manager::Initialize();
    SocketClient().OnRegister(facade ? facade->GetManager<TimerManager>() : nullptr);
}

SocketClient& NetworkManager::SocketClient() {
    if (!socket) socket = std::make_unique<class SocketClient>(platform::SocketService::Of(GetEngine()));
    return *socket;
}

void NetworkManager::SendMessage(ByteBuffer& buffer) {
    SocketClient().SendMessage(buffer);
    buffer.Close();
}

bool NetworkManager::AddEvent(std::int32_t event, std::shared_ptr<ByteBuffer> data) {
    Queue& queue = Events();
    Event entry{event, std::move(data)};
    const std::size_t cost = Cost(entry);
    const std::lock_guard lock(queue.m_lockObject);
    queue.mEvents.push_back(std::move(entry));
    queue.bytes += cost;
    if (queue.bytes < kQueueLimit) return true;
    queue.full = true;
    return false;
}

void NetworkManager::Update() {
    Queue& queue = Events();
    for (;;) {
        Event event;
        {
            const std::lock_guard lock(queue.m_lockObject);
            if (queue.mEvents.empty()) {
                if (!std::exchange(queue.full, false)) return;
                break;
            }
            event = std::move(queue.mEvents.front());
            queue.mEvents.pop_front();
            queue.bytes -= Cost(event);
        }
        switch (event.code) {
            case Protocal::Connect: Util::CallLuaFunction("Network.OnConnected"); break;
            case Protocal::Exception: Util::CallLuaFunction("Network.OnException"); break;
            case Protocal::Disconnect: Util::CallLuaFunction("Network.OnDisconnected"); break;
            case Protocal::Message: Util::CallLuaFunction("Network.OnMessage", event.data->ReadBuffer()); break;
            case Protocal::ConnectFailed: Util::CallLuaFunction("Network.OnConnectFailed"); break;
            default: break;
        }
    }
    if (socket) socket->ResumeReading();
}

void NetworkManager::OnDestroy() {
    if (socket) socket->OnRemove();
    {
        Queue& queue = Events();
        const std::lock_guard lock(queue.m_lockObject);
        queue.mEvents.clear();
        queue.bytes = 0;
        queue.full = false;
    }
    LogInfo("NetworkManager was destroy");
}

}  // namespace host
