#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "platform/net/TcpConnection.h"
#include "platform/scene/Engine.h"

namespace host::platform {

// The engine's TCP connections, run on one socket thread of their own (an
// event loop started with the first connection). Everything a connection
// does with its socket happens there; the owners talk to it through
// TcpConnection's calls, which only hand work over. While a connection is
// being made the engine is busy, so that a virtual clock waits for it. When
// the engine goes, the connections are closed and the thread is joined.
class SocketService : public EngineService {
public:
    SocketService();
    ~SocketService() override;
    static SocketService& Of(Engine& engine) { return engine.Service<SocketService>(); }
    SocketService(const SocketService&) = delete;
    SocketService& operator=(const SocketService&) = delete;

    // A connection that reports to listener, not connected yet.
    std::shared_ptr<TcpConnection> Open(std::shared_ptr<TcpConnection::Listener> listener);

    bool Busy() const override { return mConnecting.use_count() > 1; }

private:
    struct Loop;

    std::unique_ptr<Loop> mLoop;                                              // made, with the thread, on first use
    std::vector<std::weak_ptr<TcpConnection>> mConnections;                   // closed when the service goes
    std::shared_ptr<const int> mConnecting = std::make_shared<const int>(0);  // one more holder per connect under way
};

}  // namespace host::platform
