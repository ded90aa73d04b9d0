#pragma once

#include <cstdint>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include "core/Manager.h"
#include "net/ByteBuffer.h"
#include "net/SocketClient.h"

namespace host {

// The one TCP connection to the game server, as scripts see it. The socket
// thread queues the connection's events (Protocal codes); each frame
// delivers them in order to the script functions of their codes. The queue
// and its lock are shared by every instance.
class NetworkManager : public Manager {
    HOST_OBJECT(NetworkManager, Manager)

public:
    // Events in order, as the socket thread hands them over: the payloads
    // of the messages follow one another in one string, so that a read's
    // messages cost no allocation each.
    struct Events {
        struct Record {
            std::int32_t code;
            std::size_t size;  // of the payload
        };
        void Add(std::int32_t code, std::string_view payload = {}) {
            records.push_back({code, payload.size()});
            bytes.append(payload);
        }
        bool Empty() const { return records.empty(); }
        void Clear() {
            records.clear();
            bytes.clear();
        }

        std::vector<Record> records;
        std::string bytes;
    };

    // Prepares the client (the timer manager, the timeout entry), unless a
    // script's call already did.
    void Initialize() override;
    void Connect(const std::string& host, int port) { SocketClient().SendConnect(host, port); }
    void Disconnect() { SocketClient().Close(); }
    // Sends the bytes written into buffer as one message, then closes it.
    void SendMessage(ByteBuffer& buffer);
    bool IsConnected() const { return socket && socket->IsConnected(); }

    // Queues an event from any thread; data, when given, is a reader over a
    // message's payload. False once the queue holds more than a few
    // megabytes, which the reads then wait on: a peer that sends more than
    // the frames can take is held back instead of filling the memory.
    static bool AddEvent(std::int32_t event, std::shared_ptr<ByteBuffer> data);
    // The same for the events of one read, under one lock; events is left
    // empty, perhaps with the room of buffers already delivered.
    static bool AddEvents(Events& events);

    // Made and prepared on first use.
    class SocketClient& SocketClient();

    void Update() override;
    // Closes the client; events still queued are dropped.
    void OnDestroy() override;

private:
    std::unique_ptr<class SocketClient> socket;
    // Taken from the queue, delivered up to the record mNext, whose payload
    // starts at mOffset: what a script error cut short goes on next frame.
    Events mTaken;
    std::size_t mNext = 0;
    std::size_t mOffset = 0;
};

}  // namespace host
