#pragma once

#include <any>
#include <string>

namespace host {

// A report of the worker thread: an event name and its parameter (a float
// progress for "ExtractUpdate").
struct NotiData {
    NotiData(std::string name, std::any param) : evName(std::move(name)), evParam(std::move(param)) {}

    std::string evName;
    std::any evParam;
};

}  // namespace host
