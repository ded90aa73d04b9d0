#pragma once

#include <cstdint>
#include <functional>

#include "platform/scene/Tween.h"

namespace host::platform {

class UIRect;

// Tweens of a UI rectangle's anchored position on the engine's tweens, the
// movements of sliding panels, page snaps and rolls.
class UITween {
public:
    static Tween& Move(UIRect& rect, Vec2 to, double duration);
    // The y alone: the x stays free for others to move.
    static Tween& MoveY(UIRect& rect, float y, double duration);

    // The script forms: the easing as an integer (the class's constants), and
    // the tween's number back for Kill.
    static std::int64_t ScriptMove(UIRect& rect, Vec2 to, double duration, int ease, bool unscaled,
                                   std::function<void()> onComplete);
    static std::int64_t ScriptMoveY(UIRect& rect, float y, double duration, int ease, bool unscaled,
                                    std::function<void()> onComplete);
    // Stops a running tween without its completion; false when it has ended.
    static bool Kill(std::int64_t id);
};

}  // namespace host::platform
