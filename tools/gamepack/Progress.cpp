#include "Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace host::gamepack {

Progress::Progress(std::string label) : mLabel(std::move(label)), mTerminal(::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() {
    if (mShown >= 0) std::fputc('\n', stderr);
}

void Progress::Show(double fraction) {
    if (!mTerminal) return;
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (percent == mShown) return;
    mShown = percent;
    constexpr int width = 30;
    const int filled = percent * width / 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", mLabel.c_str(), std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), percent);
}

}  // namespace host::gamepack
