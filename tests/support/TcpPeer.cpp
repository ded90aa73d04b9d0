#include "support/TcpPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

namespace host::test {
namespace {

constexpr int kWaitMs = 5000;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A TCP socket listening on 127.0.0.1 at a free port.
int Listen(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

// Starts a connect to 127.0.0.1:port that does not wait for an answer.
int StartConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_in address = Loopback(port);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

bool Wait(int fd, short events, int ms) {
    pollfd entry{fd, events, 0};
    return ::poll(&entry, 1, ms) > 0;
}

}  // namespace

TcpPeer::TcpPeer() { mListener = Listen(4, mPort); }

TcpPeer::~TcpPeer() {
    Close();
    ::close(mListener);
}

bool TcpPeer::Accept() {
    Close();
    if (!Wait(mListener, POLLIN, kWaitMs)) return false;
    mConnection = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    ::setsockopt(mConnection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return mConnection >= 0;
}

bool TcpPeer::Dial(int port) {
    Close();
    mConnection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const int on = 1;
    ::setsockopt(mConnection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return ::connect(mConnection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool TcpPeer::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(mConnection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EAGAIN) {
            Wait(mConnection, POLLOUT, kWaitMs);
            continue;
        }
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::size_t TcpPeer::SendSome(std::string_view bytes) {
    const ssize_t sent = ::send(mConnection, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
}

std::string TcpPeer::Receive(std::size_t count) {
    std::string bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Wait(mConnection, POLLIN, static_cast<int>(left.count()))) break;
        char chunk[4096];
        const ssize_t got = ::recv(mConnection, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

void TcpPeer::Close() {
    if (mConnection >= 0) ::close(mConnection);
    mConnection = -1;
}

TcpPeer::Silent::Silent() {
    mListener = Listen(0, mPort);
    // A queue of length 0 holds one connection; the second waits for ever
    // too, in case the kernel counts otherwise.
    for (int& filler : mFillers) filler = StartConnect(mPort);
    Wait(mFillers[0], POLLOUT, kWaitMs);
}

TcpPeer::Silent::~Silent() {
    for (int filler : mFillers) ::close(filler);
    ::close(mListener);
}

std::string Hex(std::string_view digits) {
    std::string bytes;
    int high = -1;
    for (char c : digits) {
        if (c == ' ') continue;
        const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<char>(high << 4 | value));
            high = -1;
        }
    }
    return bytes;
}

}  // namespace host::test
