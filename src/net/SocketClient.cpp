#include "net/SocketClient.h"

#include <atomic>
#include <utility>

#include "core/HostLog.h"
#include "net/Converter.h"
#include "net/MessageStream.h"
#include "net/NetworkManager.h"
#include "net/Protocal.h"

namespace host {

// What a connection tells on the socket thread, where this alone holds the
// reassembly buffer; it only queues events for the frame loop.
class SocketClient::Reader final : public platform::TcpConnection::Listener {
public:
    // Connected or found to have no address: the timeout has nothing left to watch.
    std::atomic<bool> settled{false};

    void OnResolveFailed(const std::string&) override {
        LogError("host invalid");
        settled.store(true, std::memory_order_release);
    }
    // The timeout reports a failed attempt.
    void OnConnectFailed(const std::string&) override {}
    void OnConnected() override {
        settled.store(true, std::memory_order_release);
        NetworkManager::AddEvent(Protocal::Connect, nullptr);
    }
    bool OnReceived(const std::uint8_t* data, std::size_t size) override {
        memStream.Receive(data, size, [this](const std::uint8_t* payload, std::size_t length) {
            mMessages.Add(Protocal::Message, {reinterpret_cast<const char*>(payload), length});
        });
        return NetworkManager::AddEvents(mMessages);
    }
    void OnReadEnded(bool closedByPeer) override {
        const DisType reason = closedByPeer ? DisType::Disconnect : DisType::Exception;
        NetworkManager::AddEvent(reason == DisType::Disconnect ? Protocal::Disconnect : Protocal::Exception, nullptr);
    }
    void OnWriteFailed(const std::string& message) override { LogError("OnWrite--->>>" + message); }

private:
    MessageStream memStream;
    NetworkManager::Events mMessages;  // those of the read at hand
};

SocketClient::SocketClient(platform::SocketService& sockets) : mSockets(sockets) {}

SocketClient::~SocketClient() { OnRemove(); }

void SocketClient::OnRegister(TimerManager* timers) {
    RemoveTimer();
    timerManager = timers;
    timerInfo = std::make_shared<TimerInfo>([this] { OnTimeOut(); });
}

void SocketClient::OnRemove() {
    if (client) client->Abandon();
    client.reset();
    mReader.reset();
    RemoveTimer();
    timerManager = nullptr;
    timerInfo.reset();
}

void SocketClient::Connect(const std::string& host, int port) {
    // An earlier connection still open would go on reading for nobody.
    if (client) client->Abandon();
    client.reset();
    mReader.reset();
    if (port < 0 || port > 65535) {
        LogInfo("connect failed: port " + std::to_string(port) + " is out of range");
        OnConnectFailed();
        return;
    }
    mReader = std::make_shared<Reader>();
    client = mSockets.Open(mReader);
    if (timerInfo && timerManager) {
        timerInfo->tick = 0;
        timerInfo->delete_ = false;
        timerManager->AddTimerEvent(timerInfo);
    }
    client->Connect(host, static_cast<std::uint16_t>(port));
}

void SocketClient::OnTimeOut() {
    if (IsConnected() || (mReader && mReader->settled.load(std::memory_order_acquire))) {
        RemoveTimer();
    } else if (timerInfo->tick >= CONNECT_TIMEOUT) {
        LogInfo("connect failed: TIMEOUT!");
        OnConnectFailed();
    }
}

void SocketClient::OnConnectFailed() {
    Close();
    RemoveTimer();
    NetworkManager::AddEvent(Protocal::ConnectFailed, nullptr);
}

void SocketClient::RemoveTimer() {
    if (timerManager && timerInfo) timerManager->RemoveTimerEvent(timerInfo);
}

void SocketClient::WriteMessage(const std::string& message) {
    if (!IsConnected()) {
        LogError("client.connected----->>false");
        return;
    }
    // The length is cut to 16 bits: longer payloads are the sender's mistake.
    const std::uint16_t length = Converter::GetBigEndian(static_cast<std::uint16_t>(message.size()));
    std::string frame(reinterpret_cast<const char*>(&length), 2);
    frame += message;
    client->Write(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
}

void SocketClient::Close() {
    // A connect under way is given up too, so that it cannot report after a timeout.
    if (client) client->Close();
    client.reset();
    mReader.reset();
}

void SocketClient::ResumeReading() const {
    if (client) client->ResumeReading();
}

}  // namespace host
