#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace host::platform {

// A list of handlers called in subscription order. A handler may subscribe or
// unsubscribe while the event runs; that affects the next call only.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    int Subscribe(Handler handler) {
        mHandlers.emplace_back(++mLastId, std::move(handler));
        return mLastId;
    }
    void Unsubscribe(int id) {
        std::erase_if(mHandlers, [id](const auto& entry) { return entry.first == id; });
    }
    void Invoke(Args... args) const {
        auto handlers = mHandlers;
        for (auto& [id, handler] : handlers) handler(args...);
    }

private:
    std::vector<std::pair<int, Handler>> mHandlers;
    int mLastId = 0;
};

}  // namespace host::platform
