#pragma once

#include <any>
#include <string>
#include <vector>

namespace host {

// One unit of work for the worker thread: a key and its parameters.
struct ThreadEvent {
    std::string Key;
    std::vector<std::any> evParams;
};

}  // namespace host
