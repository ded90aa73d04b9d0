#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <stack>
#include <utility>

// The pools log to the platform log directly rather than through the host's
// log: they are self-contained containers that need none of the host's
// settings, and all they report are warnings and errors.
#include "platform/base/Log.h"

namespace host {

// What a plain-object pool holds: a copyable handle that has a none value and
// compares by identity (a pointer, a shared pointer), so that an empty pool
// can answer none.
template <class T>
concept PoolHandle = std::copyable<T> && std::equality_comparable<T> && std::convertible_to<std::nullptr_t, T>;

// A stack of reusable plain objects, with a callback on the way out and one on
// the way in. It never makes elements: an empty pool hands out none, and
// countAll stays 0, so countActive reads as minus the parked count.
template <PoolHandle T>
class ObjectPool {
public:
    using Action = std::function<void(const T&)>;

    // Either callback may be empty.
    ObjectPool(Action actionOnGet, Action actionOnRelease)
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    int countAll() const { return 0; }
    int countActive() const { return countAll() - countInactive(); }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }

    // The last released element, or none (without a callback) when empty.
    T Get() {
        if (m_Stack.empty()) return nullptr;
        T element = m_Stack.top();
        m_Stack.pop();
        if (m_ActionOnGet) m_ActionOnGet(element);
        return element;
    }

    // Only a release of the element on top is caught as a double release; the
    // element is pushed all the same.
    void Release(const T& element) {
        if (!m_Stack.empty() && m_Stack.top() == element)
            platform::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
        if (m_ActionOnRelease) m_ActionOnRelease(element);
        m_Stack.push(element);
    }

private:
    std::stack<T> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
};

}  // namespace host
