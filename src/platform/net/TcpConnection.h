#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace asio {
class io_context;
namespace ip {
class tcp;
template <typename InternetProtocol>
class basic_resolver_results;
}  // namespace ip
}  // namespace asio

namespace host::platform {

// One TCP connection of the socket service. Connect, Write, ResumeReading,
// Close and Abandon may be called from any thread; all but Abandon hand the
// work to the socket thread and return at once. The listener hears of
// everything on the socket thread, one call at a time, and must only post
// what it learns to where its owner reads it. A connection must not be used
// once its service is gone.
class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The name had no address.
        virtual void OnResolveFailed(const std::string& message) = 0;
        // The attempt failed; not called after Close.
        virtual void OnConnectFailed(const std::string& message) = 0;
        virtual void OnConnected() = 0;
        // Bytes read; the buffer is reused afterwards. Returning false holds
        // the reads back until ResumeReading.
        virtual bool OnReceived(const std::uint8_t* data, std::size_t size) = 0;
        // The peer closed the connection (closedByPeer) or reading failed,
        // a local Close included. The last call, once connected.
        virtual void OnReadEnded(bool closedByPeer) = 0;
        virtual void OnWriteFailed(const std::string& message) = 0;
    };

    // The size of every read.
    static constexpr std::size_t kReadSize = 8192;

    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Resolves host and connects to the first address that answers, then
    // reads until the connection ends. Sending coalescing is off. Once only.
    void Connect(std::string host, std::uint16_t port);
    // Sends bytes after those of earlier calls, whole and in order. Bytes
    // written before a Close still go out.
    void Write(const std::uint8_t* data, std::size_t size);
    void ResumeReading();
    void Close();
    // Close, with the listener let go first: once this returns it hears
    // nothing more.
    void Abandon();
    // Set on the socket thread once connected, cleared when it ends.
    bool Connected() const { return mConnected.load(std::memory_order_acquire); }

private:
    friend class SocketService;
    struct Socket;

    // busy: the service's count of connects under way; each holder adds one.
    TcpConnection(asio::io_context& loop, std::shared_ptr<Listener> listener, std::weak_ptr<const int> busy);

    using Busy = std::shared_ptr<const int>;
    using Addresses = asio::ip::basic_resolver_results<asio::ip::tcp>;

    // On the socket thread.
    void Resolve(const std::string& host, std::uint16_t port, const Busy& busy);
    void Dial(const Addresses& addresses, const Busy& busy);
    void Read();
    void Flush();
    // Closes the socket, once what was written before has gone out unless
    // forced; a connection without a read under way reports its end here, as
    // nothing else would.
    void Shut(bool force);
    // Drops the socket and the listener once the loop has ended: a
    // connection may outlive its service, its socket may not.
    void Release();
    // Tells the listener that the connection is over, once.
    void End(bool closedByPeer);
    // Runs tell(listener) unless the listener was let go.
    template <class F>
    void Tell(F&& tell);

    asio::io_context& mLoop;
    std::weak_ptr<const int> mBusy;
    std::unique_ptr<Socket> mSocket;      // the socket thread's; dropped when the service goes
    std::mutex mListenerMutex;            // held while the listener is told anything, so that Abandon waits
    std::shared_ptr<Listener> mListener;  // dropped once it heard the end, or abandoned
    std::atomic<bool> mConnected{false};

    std::mutex mOutMutex;    // guards the two below, shared with the writers
    std::string mOutgoing;   // written, not yet handed to the socket
    bool mFlushing = false;  // a flush is on its way or running
};

}  // namespace host::platform
