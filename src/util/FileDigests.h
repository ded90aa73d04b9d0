#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/Task.h"

namespace host {

// The MD5 texts of many files, computed on worker threads while the frame
// loop goes on; a frame task waits for it with Wait::For. Results keep the
// order of the paths.
class FileDigests : public platform::AsyncOperation {
public:
    explicit FileDigests(std::vector<std::string> paths);
    ~FileDigests() override;  // stops taking new files and waits for the workers
    FileDigests(const FileDigests&) = delete;
    FileDigests& operator=(const FileDigests&) = delete;

    // Read once done: the digest of each path, or empty with its error.
    const std::vector<std::string>& Digests() const { return mDigests; }
    const std::vector<std::string>& Errors() const { return mErrors; }

private:
    void Work();

    std::vector<std::string> mPaths;
    std::vector<std::string> mDigests;
    std::vector<std::string> mErrors;
    std::atomic<size_t> mNext{0};
    std::atomic<size_t> mRunning{0};
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mWorkers;
};

}  // namespace host
