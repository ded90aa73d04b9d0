#include "Peer.h"

#include "StopSignals.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "UsageError.h"
#include "net/MessageStream.h"

namespace host::gamepack {
namespace {

// A client that reads less than this much of what it is sent is not read
// from until it catches up, so that an echo cannot grow without end.
constexpr std::size_t kMaxPending = 1 << 20;
constexpr std::size_t kMaxPayload = 65535;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::string Frame(const std::string& payload) {
    std::string frame{static_cast<char>(payload.size() >> 8), static_cast<char>(payload.size() & 0xff)};
    return frame + payload;
}

std::string HexPayload(std::istringstream& words, const std::string& where) {
    std::string payload;
    std::string word;
    while (words >> word) {
        if (word.size() % 2 != 0 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw UsageError(where + ": \"" + word + "\" is not hexadecimal bytes");
        for (std::size_t i = 0; i < word.size(); i += 2)
            payload.push_back(static_cast<char>(std::stoi(word.substr(i, 2), nullptr, 16)));
    }
    return payload;
}

}  // namespace

struct Peer::Client {
    int fd = -1;
    int number = 0;
    double start = 0;
    std::size_t next = 0;  // the script's next step
    MessageStream stream;
    std::string pending;  // framed, not yet taken by the socket
};

std::vector<Peer::Step> Peer::ReadScript(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw UsageError("cannot read the script " + path);
    std::vector<Step> steps;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first.starts_with('#')) continue;
        const std::string where = path + " line " + std::to_string(number);
        Step step;
        std::size_t used = 0;
        try {
            step.at = std::stod(first, &used);
        } catch (const std::exception&) {
        }
        if (used != first.size() || !(step.at >= 0))
            throw UsageError(where + ": a line starts with the seconds after the connection, not \"" + first + "\"");
        if (!steps.empty() && step.at < steps.back().at) throw UsageError(where + ": the times go back");
        std::string kind;
        words >> kind;
        if (kind == "text") {
            std::getline(words >> std::ws, step.payload);
        } else if (kind == "hex") {
            step.payload = HexPayload(words, where);
        } else if (kind == "close") {
            step.close = true;
        } else {
            throw UsageError(where + ": expected text, hex or close after the time, not \"" + kind + "\"");
        }
        if (step.payload.size() > kMaxPayload) throw UsageError(where + ": a message holds at most 65535 bytes");
        steps.push_back(std::move(step));
    }
    return steps;
}

Peer::Peer(int port, std::vector<Step> script) : mScript(std::move(script)) {
    mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int yes = 1;
    ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    if (mListener < 0 || ::bind(mListener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(mListener, 16) != 0 || ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        const std::string reason = std::strerror(errno);
        if (mListener >= 0) ::close(mListener);
        throw std::runtime_error("cannot listen on 127.0.0.1 port " + std::to_string(port) + ": " + reason);
    }
    mPort = ntohs(address.sin_port);
}

Peer::~Peer() { ::close(mListener); }

void Peer::Run(const std::function<void()>& listening) {
    const sigset_t stops = BlockStopSignals();
    listening();
    const int signals = ::signalfd(-1, &stops, SFD_CLOEXEC);
    if (signals < 0) throw std::runtime_error(std::string("cannot wait for signals: ") + std::strerror(errno));

    std::vector<Client> clients;
    for (;;) {
        std::vector<pollfd> watched{{signals, POLLIN, 0}, {mListener, POLLIN, 0}};
        double wake = Now() + 0.1;
        for (const Client& c : clients) {
            const short events =
                static_cast<short>((c.pending.size() < kMaxPending ? POLLIN : 0) | (c.pending.empty() ? 0 : POLLOUT));
            watched.push_back({c.fd, events, 0});
            if (c.next < mScript.size()) wake = std::min(wake, c.start + mScript[c.next].at);
        }
        ::poll(watched.data(), watched.size(), std::max(0, static_cast<int>((wake - Now()) * 1000)));
        if (watched[0].revents) break;
        const double now = Now();
        std::vector<Client> open;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const short events = watched[i + 2].revents;
            const bool alive = (!(events & (POLLIN | POLLHUP | POLLERR)) || Receive(c)) && Play(c, now) && Flush(c);
            if (alive)
                open.push_back(std::move(c));
            else
                ::close(c.fd);
        }
        clients = std::move(open);
        // After the others: a new client was not polled yet.
        if (watched[1].revents) Accept(clients);
    }
    for (const Client& c : clients) ::close(c.fd);
    ::close(signals);
    std::fprintf(stderr, "peer: stopped\n");
}

void Peer::Accept(std::vector<Client>& clients) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int fd = ::accept4(mListener, reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Client client;
    client.fd = fd;
    client.number = ++mConnections;
    client.start = Now();
    char name[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &address.sin_addr, name, sizeof name);
    std::fprintf(stderr, "peer: connection %d from %s:%d\n", client.number, name, ntohs(address.sin_port));
    clients.push_back(std::move(client));
}

bool Peer::Receive(Client& c) const {
    std::uint8_t bytes[8192];
    const ssize_t got = ::recv(c.fd, bytes, sizeof bytes, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (got <= 0) {
        std::fprintf(stderr, "peer: connection %d closed by the client%s\n", c.number,
                     c.stream.Buffered() ? ", in the middle of a message" : "");
        return false;
    }
    c.stream.Receive(bytes, static_cast<std::size_t>(got), [&](const std::uint8_t* payload, std::size_t size) {
        std::fprintf(stderr, "peer: connection %d: message of %zu bytes in\n", c.number, size);
        if (mScript.empty()) c.pending += Frame(std::string(reinterpret_cast<const char*>(payload), size));
    });
    return true;
}

bool Peer::Play(Client& c, double now) const {
    for (; c.next < mScript.size() && c.start + mScript[c.next].at <= now; ++c.next) {
        const Step& step = mScript[c.next];
        if (step.close) {
            Flush(c);
            std::fprintf(stderr, "peer: connection %d closed by the script\n", c.number);
            return false;
        }
        std::fprintf(stderr, "peer: connection %d: message of %zu bytes out\n", c.number, step.payload.size());
        c.pending += Frame(step.payload);
    }
    return true;
}

bool Peer::Flush(Client& c) {
    while (!c.pending.empty()) {
        const ssize_t sent = ::send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (sent < 0) {
            std::fprintf(stderr, "peer: connection %d broke: %s\n", c.number, std::strerror(errno));
            return false;
        }
        c.pending.erase(0, static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace host::gamepack
