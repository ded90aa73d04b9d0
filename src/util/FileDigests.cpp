#include "util/FileDigests.h"

#include <algorithm>

#include "util/Util.h"

namespace host {
namespace {
// Hashing is bound by memory and disk; a few threads saturate both.
constexpr unsigned kMaxWorkers = 8;
}  // namespace

FileDigests::FileDigests(std::vector<std::string> paths)
    : mPaths(std::move(paths)), mDigests(mPaths.size()), mErrors(mPaths.size()) {
    const unsigned workers =
        static_cast<unsigned>(std::min<size_t>({mPaths.size(), kMaxWorkers, std::max(1u, std::thread::hardware_concurrency())}));
    if (workers == 0) {
        Finish();
        return;
    }
    mRunning = workers;
    for (unsigned i = 0; i < workers; ++i) mWorkers.emplace_back([this] { Work(); });
}

FileDigests::~FileDigests() {
    mStop = true;
    for (auto& worker : mWorkers) worker.join();
}

void FileDigests::Work() {
    // Each slot is written by the one worker that took its index; the last
    // worker to leave publishes them all with Finish.
    for (size_t i = mNext++; i < mPaths.size() && !mStop; i = mNext++) {
        try {
            mDigests[i] = Util::MD5File(mPaths[i]);
        } catch (const std::exception& e) {
            mErrors[i] = e.what();
        }
    }
    if (mRunning.fetch_sub(1, std::memory_order_acq_rel) == 1) Finish();
}

}  // namespace host
