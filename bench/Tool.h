#pragma once

#include <string>
#include <vector>

namespace host::bench {

// Runs a system tool as a baseline: no shell, standard output discarded,
// standard error kept for its complaints.
class Tool {
public:
    // The tool's exit status; throws std::runtime_error when it cannot start.
    static int Run(const std::vector<std::string>& argv);
};

}  // namespace host::bench
