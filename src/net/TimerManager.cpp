#include "net/TimerManager.h"

#include <algorithm>
#include <sstream>

#include "core/AppConst.h"
#include "core/HostLog.h"
#include "platform/lua/TypeBuilder.h"

namespace host {
namespace {

// The engine runs a call that is due now within the current frame when it
// has not reached its repeating calls yet; a delay shorter than any frame puts
// the first pass on the next frame wherever StartTimer is called from.
constexpr double kNextFrame = 1e-6;

}  // namespace

HOST_DESCRIBE(TimerManager) {
    type.Property("Interval", &TimerManager::Interval, &TimerManager::SetInterval)
        .Method<&TimerManager::StartTimer>("StartTimer")
        .Method<&TimerManager::StopTimer>("StopTimer");
}

void TimerManager::Start() { StartTimer(static_cast<float>(AppConst::TimerInterval)); }

void TimerManager::StartTimer(float value) {
    if (!(value > 0)) {
        std::ostringstream text;
        text << "TimerManager.StartTimer: the interval must be positive, not " << value;
        LogError(text.str());
        return;
    }
    StopTimer();
    interval = value;
    mRun = InvokeRepeating([this] { Run(); }, kNextFrame, value);
}

void TimerManager::StopTimer() {
    CancelInvoke(mRun);
    mRun = {};
}

void TimerManager::AddTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (info && !Listed(info)) objects.push_back(info);
}

void TimerManager::RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (auto* listed = Listed(info)) listed->delete_ = true;
}

void TimerManager::StopTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (auto* listed = Listed(info)) listed->stop = true;
}

void TimerManager::ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (auto* listed = Listed(info)) listed->delete_ = false;
}

void TimerManager::Run() {
    // By index, the length read at every step: callbacks may add entries.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto info = objects[i];
        if (info->delete_ || info->stop) continue;
        info->callback();
        ++info->tick;
    }
    for (std::size_t i = objects.size(); i-- > 0;)
        if (objects[i]->delete_) objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
}

TimerInfo* TimerManager::Listed(const std::shared_ptr<TimerInfo>& info) const {
    return std::find(objects.begin(), objects.end(), info) != objects.end() ? info.get() : nullptr;
}

}  // namespace host
