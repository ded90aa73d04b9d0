#include "net/TimerInfo.h"

#include <utility>

namespace host {

TimerInfo::TimerInfo(std::function<void()> callback) : callback(std::move(callback)) {}

}  // namespace host
