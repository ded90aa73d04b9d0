#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace host::platform {

// A surface UI is drawn on. A canvas with no canvas above it is a screen
// overlay: its rectangle covers the screen, scaled by a CanvasScaler on the
// same object. Canvases draw in sorting order; a nested canvas keeps its
// parent's order unless it overrides sorting.
class Canvas : public Component {
    HOST_OBJECT(Canvas, Component)

public:
    int sortingOrder = 0;
    bool overrideSorting = false;

    bool IsRootCanvas() const;
    // The order it draws at: its own when it sorts alone (a root canvas, or
    // one that overrides sorting), else that of the canvas it is drawn with.
    int DrawOrder() const;
    float ScaleFactor() const;  // screen pixels per UI unit
    Vec2 Size() const;          // the screen in UI units
    static Vec2 ScreenSize();   // pixels

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace host::platform
