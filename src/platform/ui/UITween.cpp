#include "platform/ui/UITween.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/lua/LuaFunction.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE_STATIC(UITween) {
    type.Static<&UITween::ScriptMove>("Move").Static<&UITween::ScriptMoveY>("MoveY").Static<&UITween::Kill>("Kill");
    static constexpr const char* kNames[kEaseCount] = {
        "Linear",     "InQuad",       "OutQuad",   "InOutQuad", "InCubic",    "OutCubic",  "InOutCubic",
        "InSine",     "OutSine",      "InOutSine", "InBack",    "OutBack",    "InOutBack", "InElastic",
        "OutElastic", "InOutElastic", "InBounce",  "OutBounce", "InOutBounce"};
    for (int i = 0; i < kEaseCount; ++i) type.Constant(kNames[i], i);
}

namespace {

Tween& Configure(Tween& tween, int ease, bool unscaled, std::function<void()> onComplete) {
    return tween.SetEase(static_cast<Ease>(ease)).SetUnscaled(unscaled).OnComplete(std::move(onComplete));
}

// What a script passes is checked before anything moves.
void CheckScriptArguments(const char* name, double duration, int ease) {
    if (!std::isfinite(duration) || duration < 0)
        throw std::invalid_argument(std::string("UITween.") + name +
                                    ": the duration must be a finite number of seconds, not negative");
    if (ease < 0 || ease >= kEaseCount)
        throw std::invalid_argument(std::string("UITween.") + name + ": unknown easing " + std::to_string(ease));
}

}  // namespace

Tween& UITween::Move(UIRect& rect, Vec2 to, double duration) {
    return rect.GetEngine().Tweens().To(
        rect, [&rect] { return Vec2(rect.anchoredPosition); }, [&rect](Vec2 p) { rect.anchoredPosition = p; }, to,
        duration);
}

Tween& UITween::MoveY(UIRect& rect, float y, double duration) {
    return rect.GetEngine().Tweens().To(
        rect, [&rect] { return float(rect.anchoredPosition.y); }, [&rect](float v) { rect.anchoredPosition.y = v; }, y,
        duration);
}

std::int64_t UITween::ScriptMove(UIRect& rect, Vec2 to, double duration, int ease, bool unscaled,
                                 std::function<void()> onComplete) {
    CheckScriptArguments("Move", duration, ease);
    return Configure(Move(rect, to, duration), ease, unscaled, std::move(onComplete)).Id();
}

std::int64_t UITween::ScriptMoveY(UIRect& rect, float y, double duration, int ease, bool unscaled,
                                  std::function<void()> onComplete) {
    CheckScriptArguments("MoveY", duration, ease);
    return Configure(MoveY(rect, y, duration), ease, unscaled, std::move(onComplete)).Id();
}

bool UITween::Kill(std::int64_t id) { return Engine::Current().Tweens().Kill(id); }

}  // namespace host::platform
