#include "Ratio.h"

#include <algorithm>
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
        const Seconds time = run.real_accumulated_time / static_cast<double>(run.iterations);
        auto [it, first] = mTimes.try_emplace(run.run_name.function_name, time);
        if (!first) it->second = std::min(it->second, time);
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
        const double ratio = s->second / b->second;
        out << "  " << subject << " / " << baseline << " = " << std::fixed << std::setprecision(3) << ratio << "\n";
    }
    ConsoleReporter::Finalize();
}

}  // namespace host::bench
