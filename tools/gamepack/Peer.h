#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host::gamepack {

// A game server for development, on 127.0.0.1, speaking the host's framing
// (each message a 2-byte big-endian payload length and the payload). It
// takes any number of connections; to each it echoes every message, or, with
// a script, plays the script's timed messages from the moment it connected.
// Every connection, message and close is logged on one line of standard
// error.
class Peer {
public:
    // One line of a script: at seconds after the connection, send payload,
    // or close the connection.
    struct Step {
        double at = 0;
        std::string payload;
        bool close = false;
    };

    // Reads a script: lines "SECONDS text WORDS...", "SECONDS hex DIGITS..."
    // and "SECONDS close", with times that never go back; empty lines and
    // lines starting with "#" are skipped. A line that says anything else
    // throws UsageError naming it.
    static std::vector<Step> ReadScript(const std::string& path);

    // Binds at once (port 0: any free port); failures throw std::runtime_error.
    Peer(int port, std::vector<Step> script);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    int Port() const { return mPort; }
    // Serves until SIGINT or SIGTERM; calls listening once it accepts.
    void Run(const std::function<void()>& listening);

private:
    struct Client;

    void Accept(std::vector<Client>& clients);
    // False once the connection is over.
    bool Receive(Client& client) const;
    bool Play(Client& client, double now) const;
    static bool Flush(Client& client);

    int mListener = -1;
    int mPort = 0;
    std::vector<Step> mScript;  // empty: echo
    int mConnections = 0;       // so far, which numbers them in the log
};

}  // namespace host::gamepack
