/*
 * Converts SDL events one by one into input records and pushes them to the engine's Input.
 * Translate picks the record by event type and scales positions from the window to the host's
 * screen, turning y upwards. Touches go through Finger, which keeps the only state that lasts
 * between events: the pointer number of each finger that is down.
 */
#include "platform/backend/desktop/SdlInput.h"

#include <algorithm>

namespace host::platform::desktop {
namespace {

// Keys without an entry still reach the engine, as Key::Other; typed characters come separately
// through SDL_TEXTINPUT.
Key KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;  // the phone's back key
        case SDLK_TAB: return Key::Tab;
        default: return Key::Other;
    }
}

// SDL's left, middle and right as the engine's 0, 2 and 1; -1 for the others.
int ButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

// With a 1920 by 1080 screen shown in a 960 by 540 window, the mouse at (480, 135) becomes (960,
// 810). The lower bound of 1 avoids dividing by zero for a window without size.
Vec2 SdlInput::FromWindow(float x, float y, int windowWidth, int windowHeight) const {
    const float sx = static_cast<float>(mScreenWidth) / static_cast<float>(std::max(1, windowWidth));
    const float sy = static_cast<float>(mScreenHeight) / static_cast<float>(std::max(1, windowHeight));
    return {x * sx, static_cast<float>(mScreenHeight) - y * sy};
}

// Needs no window size, since the fractions scale straight to the screen: (0.25, 0.25) on 1920 by
// 1080 gives (480, 810).
Vec2 SdlInput::FromTouch(float x, float y) const {
    return {x * static_cast<float>(mScreenWidth), (1 - y) * static_cast<float>(mScreenHeight)};
}

void SdlInput::Translate(const SDL_Event& event, int windowWidth, int windowHeight, Input& input) {
    using Phase = PointerInput::Phase;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = ButtonOf(event.button.button);
            // Touches come as fingers; SDL's mouse copies of them are left out.
            if (event.button.which == SDL_TOUCH_MOUSEID || button < 0) return;
            input.Push(PointerInput{event.type == SDL_MOUSEBUTTONDOWN ? Phase::Press : Phase::Release, 0, button,
                                    FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                                               windowWidth, windowHeight)});
            return;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            // A move belongs to no button, so the button field is just 0 here.
            input.Push(PointerInput{Phase::Move, 0, 0,
                                    FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                                               windowWidth, windowHeight)});
            return;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
            int x = 0, y = 0;
            // The wheel fields used here carry amounts but no position, so the pointer's place is
            // asked of SDL.
            SDL_GetMouseState(&x, &y);
            // A flipped direction means SDL reports the amounts with the opposite sign, and this
            // turns them back.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.Push(
                ScrollInput{FromWindow(static_cast<float>(x), static_cast<float>(y), windowWidth, windowHeight),
                            {flip * static_cast<float>(event.wheel.x), flip * static_cast<float>(event.wheel.y)}});
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(event.tfinger, input); return;
        case SDL_KEYDOWN:
        // Key repeats are not filtered, so a held key can push several presses before its release.
        case SDL_KEYUP: input.Push(KeyInput{KeyOf(event.key.keysym.sym), event.type == SDL_KEYDOWN}); return;
        case SDL_TEXTINPUT: input.Push(TextInput{event.text.text}); return;
        default: return;
    }
}

void SdlInput::Finger(const SDL_TouchFingerEvent& finger, Input& input) {
    using Phase = PointerInput::Phase;
    auto known = mFingers.find(finger.fingerId);
    if (finger.type == SDL_FINGERDOWN) {
        // A second down for a finger already held is dropped, so it keeps its number and gives no
        // second press.
        if (known != mFingers.end()) return;
        int id = 1;
        while (std::any_of(mFingers.begin(), mFingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
        known = mFingers.emplace(finger.fingerId, id).first;
    } else if (known == mFingers.end()) {
        return;  // went down before the window saw it
    }
    const Phase phase = finger.type == SDL_FINGERDOWN ? Phase::Press
                        : finger.type == SDL_FINGERUP ? Phase::Release
                                                      : Phase::Move;
    // The record is pushed before the erase, which would invalidate the iterator the number is
    // read from.
    input.Push(PointerInput{phase, known->second, 0, FromTouch(finger.x, finger.y)});
    if (phase == Phase::Release) mFingers.erase(known);
}

}  // namespace host::platform::desktop
