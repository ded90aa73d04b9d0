#pragma once

#include <memory>
#include <vector>

#include "core/Manager.h"
#include "net/TimerInfo.h"

namespace host {

// Runs timer entries once per interval of game time on the frame loop. An
// entry is identified by its pointer and listed at most once.
class TimerManager : public Manager {
    HOST_OBJECT(TimerManager, Manager)

public:
    float Interval() const { return interval; }
    // Only stores the value; a running timer keeps its interval.
    void SetInterval(float value) { interval = value; }

    // Runs Run() from the next frame on, then every value seconds (value > 0),
    // in place of any earlier timer.
    void StartTimer(float value);
    void StopTimer();

    void AddTimerEvent(const std::shared_ptr<TimerInfo>& info);
    // These three only mark an entry that is listed. Resume undoes a Remove
    // that no pass has applied yet; it leaves stop alone.
    void RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info);
    void StopTimerEvent(const std::shared_ptr<TimerInfo>& info);
    void ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info);

    // One pass: runs every entry that is neither stopped nor marked for
    // removal, entries added meanwhile included, then drops the marked ones.
    void Run();

    void Start() override;

private:
    TimerInfo* Listed(const std::shared_ptr<TimerInfo>& info) const;

    float interval = 0;
    std::vector<std::shared_ptr<TimerInfo>> objects;
    platform::InvokeHandle mRun;
};

}  // namespace host
