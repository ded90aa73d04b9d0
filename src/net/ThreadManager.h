#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <stop_token>
#include <thread>
#include <utility>

#include "core/Manager.h"
#include "platform/scene/BackgroundWork.h"
#include "core/NotiData.h"
#include "net/ThreadEvent.h"

namespace host {

// The worker thread for long file work: unpacking a zip archive into a
// directory, off the frame loop. Keys:
//   "ExtractStream" (archive path inside the installed package, destination):
//       entries renamed by the package's "map.txt";
//   "ExtractFile" (archive bytes, destination): no renaming.
// Other keys are taken from the queue and ignored. Progress goes to the
// callback as "ExtractUpdate" with a float, the end as "ExtractFinish", which
// is also sent after a failure (logged as an error) so that nobody waits for
// ever. The callback runs on the worker thread inside the queue lock: it must
// only store what it is given, in atomics or under a lock of its own.
class ThreadManager : public Manager {
    HOST_OBJECT(ThreadManager, Manager)

public:
    // func becomes the callback for every queued event, replacing the previous
    // one, and ev is queued. Waits while the worker is busy with an event.
    void AddEvent(ThreadEvent ev, std::function<void(const NotiData&)> func);

    void Start() override;
    // Ends the worker. An event being processed is finished first, so this
    // waits for an unpacking in progress; queued events stay queued.
    void OnDestroy() override;

private:
    void Loop(const std::stop_token& stop);
    void Process(ThreadEvent& ev);
    void ExtractStream(const ThreadEvent& ev);
    void ExtractFile(ThreadEvent& ev);
    void OnExtractUpdate(float progress);
    void OnSyncEvent(const NotiData& data);

    // Shared by every instance: one queue, one lock.
    static inline std::mutex m_lockObject;
    // Each event with the token that counts it as the game's background work.
    static inline std::queue<std::pair<ThreadEvent, std::shared_ptr<const void>>> events;

    std::function<void(const NotiData&)> func;  // under m_lockObject
    std::jthread thread;                        // last, so that it is joined first
};

}  // namespace host
