#pragma once

#include <map>

#include <SDL.h>

#include "platform/scene/Input.h"

namespace host::platform::desktop {

// Turns SDL's mouse, touch, wheel, key and text events into the engine's
// input records, in pixels of the host's screen (lower-left origin, y up)
// however large the window that shows it is. The mouse is pointer 0; each
// finger takes the lowest free number from 1 while it is down.
class SdlInput {
public:
    SdlInput(int screenWidth, int screenHeight) : mScreenWidth(screenWidth), mScreenHeight(screenHeight) {}

    // windowWidth and windowHeight: the window's size, in the mouse's coordinates.
    void Translate(const SDL_Event& event, int windowWidth, int windowHeight, Input& input);

private:
    Vec2 FromWindow(float x, float y, int windowWidth, int windowHeight) const;
    Vec2 FromTouch(float x, float y) const;  // SDL gives fingers in fractions of the window
    void Finger(const SDL_TouchFingerEvent& finger, Input& input);

    int mScreenWidth;
    int mScreenHeight;
    std::map<SDL_FingerID, int> mFingers;
};

}  // namespace host::platform::desktop
