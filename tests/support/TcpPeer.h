#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::test {

// The other end of a client's TCP connection: a listener on 127.0.0.1 at a
// free port that takes one connection at a time, sends what the test says,
// with sending coalescing off so that each Send tends to arrive as a read
// of its own, and reads what the client sent. Dial makes it the client of
// a server instead.
class TcpPeer {
public:
    TcpPeer();
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    int Port() const { return mPort; }
    // Waits up to 5 s for the client; false when none came.
    bool Accept();
    // Connects to 127.0.0.1:port, in place of any connection.
    bool Dial(int port);
    // Blocks until all is sent; false when the connection broke.
    bool Send(std::string_view bytes);
    // Sends without blocking; the bytes the connection took.
    std::size_t SendSome(std::string_view bytes);
    // The next count bytes, waiting up to 5 s; what came when the time ran out.
    std::string Receive(std::size_t count);
    void Close();

    // A port on 127.0.0.1 where a connect neither succeeds nor fails: a
    // listener whose queue of connections is full, so that it drops what
    // comes next. It lasts as long as the object.
    class Silent {
    public:
        Silent();
        ~Silent();
        Silent(const Silent&) = delete;
        Silent& operator=(const Silent&) = delete;
        int Port() const { return mPort; }

    private:
        int mListener = -1;
        int mFillers[2] = {-1, -1};
        int mPort = 0;
    };

private:
    int mListener = -1;
    int mConnection = -1;
    int mPort = 0;
};

// Bytes from hexadecimal digits, spaces ignored: "00 05 01".
std::string Hex(std::string_view digits);

}  // namespace host::test
