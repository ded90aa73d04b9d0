#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host::bench {

// The console report plus, at the end, the real time of each benchmark over
// that of its baseline measured in the same run (below 1: faster than the
// baseline), best against best when the run repeats them. Pairs are registered at namespace scope:
//   const bool compared = Ratio::Compare("AesTool.Decrypt/64MiB", "openssl enc -d/64MiB");
// with the names given to BENCHMARK(...)->Name().
class Ratio : public benchmark::ConsoleReporter {
public:
    static bool Compare(std::string subject, std::string baseline);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // The best real time per iteration over the repetitions: on a shared
    // machine the others carry the neighbours' load.
    using Seconds = double;

    static std::vector<std::pair<std::string, std::string>>& Pairs();

    std::map<std::string, Seconds> mTimes;
};

}  // namespace host::bench
