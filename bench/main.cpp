#include "Ratio.h"

#include <benchmark/benchmark.h>

#include "platform/backend/Backend.h"
#include "platform/backend/desktop/DesktopBackend.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The desktop back end, whose picture decoder the baselines call directly.
    host::platform::desktop::DesktopBackend backend;
    const host::platform::Backend::Installation installed(backend);
    host::bench::Ratio reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
