#include "platform/net/SocketService.h"

#include <asio.hpp>
#include <utility>

namespace host::platform {

struct SocketService::Loop {
    asio::io_context context;
    // Keeps the loop running while it has nothing to do.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(context);
    std::thread thread{[this] { context.run(); }};
};

SocketService::SocketService() = default;

SocketService::~SocketService() {
    if (!mLoop) return;
    // Writes still under way are given up: a peer that reads nothing must not hold the engine.
    for (const auto& weak : mConnections)
        if (auto connection = weak.lock()) asio::post(mLoop->context, [connection] { connection->Shut(true); });
    // The loop ends once the closes have run and every handler has seen them.
    mLoop->work.reset();
    mLoop->thread.join();
    for (const auto& weak : mConnections)
        if (auto connection = weak.lock()) connection->Release();
}

std::shared_ptr<TcpConnection> SocketService::Open(std::shared_ptr<TcpConnection::Listener> listener) {
    if (!mLoop) mLoop = std::make_unique<Loop>();
    std::erase_if(mConnections, [](const auto& weak) { return weak.expired(); });
    std::shared_ptr<TcpConnection> connection(new TcpConnection(mLoop->context, std::move(listener), mConnecting));
    mConnections.push_back(connection);
    return connection;
}

}  // namespace host::platform
