#pragma once

#include <string>

namespace host {

// The preload screen's model. A negative progress means there is none to show.
struct PreloadViewData {
    std::string label;
    float progress = 0;
};

}  // namespace host
