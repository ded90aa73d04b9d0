#pragma once

#include <cstdint>
#include <functional>

namespace host {

// One entry of the timer manager: a callback run once per timer interval.
// The owner re-arms an entry by resetting tick and delete_ and adding it again.
class TimerInfo {
public:
    explicit TimerInfo(std::function<void()> callback);

    std::int64_t tick = 0;  // runs since the entry was (re)armed; raised after each run
    bool stop = false;      // listed but not run
    bool delete_ = false;   // "delete" to scripts: removed at the end of the next pass
    std::function<void()> callback;
};

}  // namespace host
