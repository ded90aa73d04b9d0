#pragma once

#include "platform/controls/ScrollView.h"

namespace host {

// A scroll view whose owner sets the scroll position directly.
class UIScrollRect : public platform::ScrollView {
    HOST_OBJECT(UIScrollRect, platform::ScrollView)

public:
    // Sets the normalised position (0 to 1) on axis 0 (across) or 1 (up and
    // down) and measures the content again at once.
    void SetPosition(float value, int axis);
};

}  // namespace host
