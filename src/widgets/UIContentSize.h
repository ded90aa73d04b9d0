#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/UIRect.h"

namespace host {

// Sizes a container to the sum of its children's heights (and widths, when
// asked), for lists whose rows come and go: the inactive children count
// for nothing. It computes only when Caculate is called.
class UIContentSize : public platform::Component {
    HOST_OBJECT(UIContentSize, platform::Component)

public:
    platform::Ref<platform::UIRect> targetRect;  // the rectangle resized
    std::vector<platform::Ref<platform::UIRect>> childRect;
    float heigthOffset = 0;
    float widthOffset = 0;
    bool elideWidth = false;  // also set the width
    float firstHight = 0;     // the least height, with elideFirst
    bool elideFirst = false;

    void AddRect(platform::UIRect* rect) { childRect.emplace_back(rect); }
    // Sets targetRect's height, and first its width with elideWidth.
    void Caculate();
    // Both offsets back to 0 and targetRect back to the rectangle it was at
    // the start.
    void Resetting();

    void Start() override;

private:
    float Height() const;
    float Width() const;

    platform::Ref<platform::UIRect> startRect;
};

}  // namespace host
