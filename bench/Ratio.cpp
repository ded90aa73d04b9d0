#include "Ratio.h"

#include <iomanip>

namespace host::bench {

bool Ratio::Compare(std::string subject, std::string baseline) {
    Pairs().emplace_back(std::move(subject), std::move(baseline));
    return true;
}

std::vector<std::pair<std::string, std::string>>& Ratio::Pairs() {
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

void Ratio::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
        auto& time = mTimes[run.run_name.function_name];
        time.seconds += run.real_accumulated_time / static_cast<double>(run.iterations);
        ++time.repetitions;
    }
}

void Ratio::Finalize() {
    auto& out = GetOutputStream();
    bool header = false;
    for (const auto& [subject, baseline] : Pairs()) {
        auto s = mTimes.find(subject);
        auto b = mTimes.find(baseline);
        if (s == mTimes.end() || b == mTimes.end()) continue;  // filtered out or failed
        if (!header) out << "\nRatios (real time / baseline real time):\n";
        header = true;
        double ratio = (s->second.seconds / s->second.repetitions) / (b->second.seconds / b->second.repetitions);
        out << "  " << subject << " / " << baseline << " = " << std::fixed << std::setprecision(3) << ratio << "\n";
    }
    ConsoleReporter::Finalize();
}

}  // namespace host::bench
