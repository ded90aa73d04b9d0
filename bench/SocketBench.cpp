// The socket client against raw sockets over the same local streams:
// receiving 64-byte messages, read, cut and delivered one by one to a
// script function as byte strings, against a recv loop that only counts
// them; and sending 64-byte messages built with ByteBuffer by a script,
// against a send loop of the same frames.
#include "ExampleHost.h"
#include "Ratio.h"

#include "core/AppFacade.h"
#include "net/NetworkManager.h"
#include "script/LuaManager.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace host::bench {
namespace {

constexpr int kMessages = 100'000;
constexpr std::size_t kPayload = 64;
constexpr std::size_t kFrame = 2 + kPayload;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

int Dial(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect");
    return fd;
}

// A server on 127.0.0.1 at a free port; each connection it takes is given
// to a thread running serve(fd), which closes it afterwards.
class LocalServer {
public:
    template <class F>
    explicit LocalServer(F serve) {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(mListener, 4) != 0 ||
            ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this, serve] {
            for (;;) {
                const int fd = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0 || mStop) {
                    if (fd >= 0) ::close(fd);
                    return;
                }
                serve(fd);
                ::close(fd);
            }
        });
    }
    ~LocalServer() {
        mStop = true;
        ::close(Dial(mPort));  // wakes the accept
        mThread.join();
        ::close(mListener);
    }
    int Port() const { return mPort; }

private:
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// kMessages frames of a 64-byte payload each.
std::string Stream() {
    std::string frame(kFrame, 'p');
    frame[0] = 0;
    frame[1] = static_cast<char>(kPayload);
    std::string stream;
    for (int i = 0; i < kMessages; ++i) stream += frame;
    return stream;
}

void SendAll(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += static_cast<std::size_t>(sent);
    }
}

// Reads to the end of the stream; the bytes read.
std::size_t Drain(int fd) {
    char buffer[65536];
    std::size_t total = 0;
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) total += static_cast<std::size_t>(got);
    return total;
}

// The example host with the network functions of a script that counts
// messages and notes when the connection ends.
struct NetworkHost : ExampleHost {
    NetworkHost() {
        network = AppFacade::Instance().GetManager<NetworkManager>();
        if (!network) throw std::runtime_error("the host has no network manager");
        lua->luaState->DoString(R"(
            Network = {}
            function Network.OnConnected() end
            function Network.OnMessage(bytes) received = received + #bytes end
            function Network.OnDisconnected() ended = true end
            function Network.OnException() ended = true end
            function Begin() received, ended = 0, false end
            function Done() return ended end
            function Received() return received end
            local payload = string.rep("m", 60)
            function SendAll(net, n)
                for i = 1, n do
                    local buffer = ByteBuffer.New()
                    buffer:WriteInt(i)
                    buffer:WriteBuffer(payload)
                    net:SendMessage(buffer)
                end
            end
        )",
                                "=bench");
    }

    // Runs frames until the script's Done says so.
    void RunUntilDone() {
        auto done = lua->GetFunction("Done");
        while (!done.Call<bool>()) engine->RunFrame(1.0 / 60);
    }
    // Frames run far faster than game time here: no frame runs until the
    // connection is up, so that the connect timeout cannot count them.
    void Connect(int port) {
        network->Connect("127.0.0.1", port);
        while (!network->IsConnected()) std::this_thread::yield();
    }

    NetworkManager* network = nullptr;
};

void ReceiveToScript(benchmark::State& state) try {
    const std::string stream = Stream();
    LocalServer server([&stream](int fd) { SendAll(fd, stream); });
    NetworkHost host;
    for (auto _ : state) {
        host.lua->GetFunction("Begin").Call();
        host.Connect(server.Port());
        host.RunUntilDone();
        if (host.lua->GetFunction("Received").Call<double>() != kMessages * double{kPayload})
            state.SkipWithError("messages went missing");
    }
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

// Counts the frames across reads of the socket's read size.
void RawRecvCount(benchmark::State& state) try {
    const std::string stream = Stream();
    LocalServer server([&stream](int fd) { SendAll(fd, stream); });
    for (auto _ : state) {
        const int fd = Dial(server.Port());
        std::uint8_t buffer[8192];
        std::size_t skip = 0;  // payload bytes of the current frame still to come
        int header = 0;        // length bytes read of the next frame
        std::uint16_t length = 0;
        int messages = 0;
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            for (ssize_t i = 0; i < got;) {
                if (skip > 0) {
                    const std::size_t take = std::min<std::size_t>(skip, static_cast<std::size_t>(got - i));
                    skip -= take;
                    i += static_cast<ssize_t>(take);
                    if (skip == 0) ++messages;
                    continue;
                }
                length = static_cast<std::uint16_t>(length << 8 | buffer[i++]);
                if (++header == 2) {
                    skip = length;
                    header = 0;
                    length = 0;
                }
            }
        }
        ::close(fd);
        if (messages != kMessages) state.SkipWithError("messages went missing");
    }
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

void SendFromScript(benchmark::State& state) try {
    std::atomic<std::size_t> received{0};
    LocalServer server([&received](int fd) { received += Drain(fd); });
    NetworkHost host;
    auto send = host.lua->GetFunction("SendAll");
    for (auto _ : state) {
        received = 0;
        host.Connect(server.Port());
        send.Call(host.network, kMessages);
        host.network->Disconnect();
        while (received.load() < kMessages * kFrame) std::this_thread::yield();
        host.engine->RunFrame(1.0 / 60);  // takes the connection's last events
    }
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

void RawSendLoop(benchmark::State& state) try {
    std::atomic<std::size_t> received{0};
    LocalServer server([&received](int fd) { received += Drain(fd); });
    std::string frame(kFrame, 'm');
    frame[0] = 0;
    frame[1] = static_cast<char>(kPayload);
    for (auto _ : state) {
        received = 0;
        const int fd = Dial(server.Port());
        for (int i = 0; i < kMessages; ++i) SendAll(fd, frame);
        ::close(fd);
        while (received.load() < kMessages * kFrame) std::this_thread::yield();
    }
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

BENCHMARK(ReceiveToScript)->Name("socket client to script 100k x 64 B")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawRecvCount)->Name("raw recv count 100k x 64 B")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SendFromScript)->Name("script ByteBuffer send 100k x 64 B")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawSendLoop)->Name("raw send loop 100k x 64 B")->UseRealTime()->Unit(benchmark::kMillisecond);
const bool comparedReceive = Ratio::Compare("socket client to script 100k x 64 B", "raw recv count 100k x 64 B");
const bool comparedSend = Ratio::Compare("script ByteBuffer send 100k x 64 B", "raw send loop 100k x 64 B");

}  // namespace
}  // namespace host::bench
