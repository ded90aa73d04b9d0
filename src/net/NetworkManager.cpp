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

using Event = NetworkManager::Event;

struct Queue {
    std::mutex m_lockObject;
    std::deque<Event> mEvents;  // under m_lockObject, as the two below
    std::size_t bytes = 0;      // counted as kQueueLimit counts
    bool full = false;          // a read was held back since the last drain
};

Queue& Events() {
    static Queue queue;
    return queue;
}

std::size_t Cost(const Event& event) { return kEventCost + event.payload.size(); }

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
    std::vector<Event> events{{event, data ? data->ReadBuffer() : std::string()}};
    return AddEvents(events);
}

bool NetworkManager::AddEvents(std::vector<Event>& events) {
    Queue& queue = Events();
    std::size_t cost = 0;
    for (const Event& event : events) cost += Cost(event);
    const std::lock_guard lock(queue.m_lockObject);
    queue.mEvents.insert(queue.mEvents.end(), std::make_move_iterator(events.begin()),
                         std::make_move_iterator(events.end()));
    events.clear();
    queue.bytes += cost;
    if (queue.bytes < kQueueLimit) return true;
    queue.full = true;
    return false;
}

void NetworkManager::Update() {
    bool held = false;
    {
        Queue& queue = Events();
        const std::lock_guard lock(queue.m_lockObject);
        if (mTaken.empty())
            mTaken.swap(queue.mEvents);
        else
            mTaken.insert(mTaken.end(), std::make_move_iterator(queue.mEvents.begin()),
                          std::make_move_iterator(queue.mEvents.end()));
        queue.mEvents.clear();
        queue.bytes = 0;
        held = std::exchange(queue.full, false);
    }
    // Reads go on while this frame delivers what they brought.
    if (held && socket) socket->ResumeReading();
    while (!mTaken.empty()) {
        const Event event = std::move(mTaken.front());
        mTaken.pop_front();
        switch (event.code) {
            case Protocal::Connect: Util::CallLuaFunction("Network.OnConnected"); break;
            case Protocal::Exception: Util::CallLuaFunction("Network.OnException"); break;
            case Protocal::Disconnect: Util::CallLuaFunction("Network.OnDisconnected"); break;
            case Protocal::Message: Util::CallLuaFunction("Network.OnMessage", std::string_view(event.payload)); break;
            case Protocal::ConnectFailed: Util::CallLuaFunction("Network.OnConnectFailed"); break;
            default: break;
        }
    }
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
    mTaken.clear();
    LogInfo("NetworkManager was destroy");
}

}  // namespace host
