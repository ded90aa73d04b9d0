#include "platform/net/TcpConnection.h"

#include <array>
#include <asio.hpp>
#include <utility>

namespace host::platform {

// What the socket thread alone touches.
struct TcpConnection::Socket {
    explicit Socket(asio::io_context& loop) : resolver(loop), socket(loop) {}

    asio::ip::tcp::resolver resolver;
    asio::ip::tcp::socket socket;
    std::array<std::uint8_t, kReadSize> buffer{};
    std::string writing;  // the bytes of the write under way
    bool connected = false;
    bool reading = false;  // a read is under way
    bool held = false;     // the listener held the reads back
    bool sending = false;  // a write is under way
    bool closed = false;   // asked to close, or over: nothing more is read
    bool shut = false;     // the socket is closed
};

TcpConnection::TcpConnection(asio::io_context& loop, std::shared_ptr<Listener> listener, std::weak_ptr<const int> busy)
    : mLoop(loop), mBusy(std::move(busy)), mSocket(std::make_unique<Socket>(loop)), mListener(std::move(listener)) {}

TcpConnection::~TcpConnection() = default;

template <class F>
void TcpConnection::Tell(F&& tell) {
    const std::lock_guard lock(mListenerMutex);
    if (mListener) tell(*mListener);
}

void TcpConnection::Connect(std::string host, std::uint16_t port) {
    // The token keeps the engine busy until the last handler of the attempt is gone.
    asio::post(mLoop, [self = shared_from_this(), host = std::move(host), port, busy = mBusy.lock()] {
        if (!self->mSocket->closed) self->Resolve(host, port, busy);
    });
}

void TcpConnection::Resolve(const std::string& host, std::uint16_t port, const Busy& busy) {
    mSocket->resolver.async_resolve(
        host, std::to_string(port),
        [self = shared_from_this(), busy](const std::error_code& error,
                                          const asio::ip::tcp::resolver::results_type& found) {
            if (self->mSocket->closed) return;
            if (error || found.empty())
                self->Tell([&](Listener& l) { l.OnResolveFailed(error ? error.message() : "no address"); });
            else
                self->Dial(found, busy);
        });
}

void TcpConnection::Dial(const Addresses& addresses, const Busy& busy) {
    asio::async_connect(
        mSocket->socket, addresses,
        [self = shared_from_this(), busy](const std::error_code& error, const asio::ip::tcp::endpoint&) {
            Socket& s = *self->mSocket;
            if (s.closed) return;
            if (error) {
                self->Tell([&](Listener& l) { l.OnConnectFailed(error.message()); });
                return;
            }
            std::error_code ignored;
            s.socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            s.connected = true;
            self->mConnected.store(true, std::memory_order_release);
            self->Tell([](Listener& l) { l.OnConnected(); });
            self->Read();
        });
}

void TcpConnection::Read() {
    Socket& s = *mSocket;
    s.reading = true;
    s.socket.async_read_some(asio::buffer(s.buffer),
                             [self = shared_from_this()](const std::error_code& error, std::size_t size) {
                                 Socket& s = *self->mSocket;
                                 s.reading = false;
                                 if (!error && size > 0 && !s.closed) {
                                     bool more = true;
                                     self->Tell([&](Listener& l) { more = l.OnReceived(s.buffer.data(), size); });
                                     if (more)
                                         self->Read();
                                     else
                                         s.held = true;
                                     return;
                                 }
                                 self->End(error == asio::error::eof && !s.closed);
                                 self->Shut(false);
                             });
}

void TcpConnection::ResumeReading() {
    asio::post(mLoop, [self = shared_from_this()] {
        Socket& s = *self->mSocket;
        if (s.closed || !s.held) return;
        s.held = false;
        self->Read();
    });
}

void TcpConnection::Write(const std::uint8_t* data, std::size_t size) {
    {
        const std::lock_guard lock(mOutMutex);
        mOutgoing.append(reinterpret_cast<const char*>(data), size);
        if (mFlushing) return;  // the flush under way takes these bytes too
        mFlushing = true;
    }
    asio::post(mLoop, [self = shared_from_this()] { self->Flush(); });
}

void TcpConnection::Flush() {
    Socket& s = *mSocket;
    s.writing.clear();
    {
        const std::lock_guard lock(mOutMutex);
        if (s.shut) mOutgoing.clear();
        s.writing.swap(mOutgoing);
        mFlushing = !s.writing.empty();
    }
    s.sending = !s.writing.empty();
    if (!s.sending) {
        if (s.closed) Shut(false);  // a close waited for this write
        return;
    }
    // Everything written since the last flush goes out in one write.
    asio::async_write(s.socket, asio::buffer(s.writing),
                      [self = shared_from_this()](const std::error_code& error, std::size_t) {
                          if (error) {
                              self->Tell([&](Listener& l) { l.OnWriteFailed(error.message()); });
                              {
                                  const std::lock_guard lock(self->mOutMutex);
                                  self->mOutgoing.clear();
                                  self->mFlushing = false;
                              }
                              self->mSocket->sending = false;
                              if (self->mSocket->closed) self->Shut(false);
                              return;
                          }
                          self->Flush();
                      });
}

void TcpConnection::Close() {
    asio::post(mLoop, [self = shared_from_this()] { self->Shut(false); });
}

void TcpConnection::Abandon() {
    {
        const std::lock_guard lock(mListenerMutex);
        mListener.reset();
    }
    Close();
}

void TcpConnection::Shut(bool force) {
    Socket& s = *mSocket;
    s.closed = true;
    if (s.shut || (s.sending && !force)) return;
    s.shut = true;
    std::error_code ignored;
    s.resolver.cancel();
    s.socket.close(ignored);
    if (s.connected && !s.reading) End(false);
}

void TcpConnection::Release() {
    mSocket.reset();
    mListener.reset();
}

void TcpConnection::End(bool closedByPeer) {
    mConnected.store(false, std::memory_order_release);
    Tell([&](Listener& l) { l.OnReadEnded(closedByPeer); });
    const std::lock_guard lock(mListenerMutex);
    mListener.reset();
}

}  // namespace host::platform
