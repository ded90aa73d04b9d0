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
    // The seconds a run took, for manually timed benchmarks; throws
    // std::runtime_error when the tool fails.
    static double Time(const std::vector<std::string>& argv);
};

}  // namespace host::bench
