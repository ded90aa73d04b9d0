#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/ByteBuffer.h"
#include "net/TimerInfo.h"
#include "net/TimerManager.h"
#include "platform/net/SocketService.h"

namespace host {

// Why a connection ended.
enum class DisType { Exception = 0, Disconnect = 1 };

// The connection to the game server: connects with a timeout counted in
// timer ticks, frames and sends messages, and, on the socket thread, cuts
// what arrives into messages and queues them with the network manager's
// events. The frame loop owns it.
class SocketClient {
public:
    static constexpr std::int64_t CONNECT_TIMEOUT = 8;  // timer ticks
    static constexpr std::size_t MAX_READ = platform::TcpConnection::kReadSize;

    explicit SocketClient(platform::SocketService& sockets);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Takes the timer manager (none: no timeout) and makes the timeout entry.
    void OnRegister(TimerManager* timers);
    // Closes without a word more from the connection, and lets the timer go.
    void OnRemove();
    void SendConnect(const std::string& host, int port) { Connect(host, port); }
    // Sends what buffer holds as one message.
    void SendMessage(const ByteBuffer& buffer) { WriteMessage(buffer.ToBytes()); }
    void Close();
    bool IsConnected() const { return client && client->Connected(); }
    // Reads again after the event queue was full.
    void ResumeReading() const;

private:
    class Reader;

    void Connect(const std::string& host, int port);
    void OnTimeOut();
    void OnConnectFailed();
    void WriteMessage(const std::string& message);
    void RemoveTimer();

    platform::SocketService& mSockets;
    std::shared_ptr<platform::TcpConnection> client;
    std::shared_ptr<Reader> mReader;  // the current connection's, which it tells on the socket thread
    platform::Ref<TimerManager> timerManager;
    std::shared_ptr<TimerInfo> timerInfo;
};

}  // namespace host
