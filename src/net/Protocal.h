#pragma once

#include <cstdint>

namespace host {

// The codes of the network manager's events, each delivered to the script
// function of its name.
struct Protocal {
    static constexpr std::int32_t Connect = 101;        // "Network.OnConnected"
    static constexpr std::int32_t Exception = 102;      // "Network.OnException"
    static constexpr std::int32_t Disconnect = 103;     // "Network.OnDisconnected"
    static constexpr std::int32_t Message = 104;        // "Network.OnMessage", with the payload
    static constexpr std::int32_t ConnectFailed = 105;  // "Network.OnConnectFailed"
};

}  // namespace host
