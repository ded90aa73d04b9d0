#pragma once

#include <string>

namespace host::platform {

class Engine;

// Where a back end shows the engine's frames: a window, an off-screen
// picture of the last frame, or both.
class Screen {
public:
    struct Request {
        int width = 0;  // pixels
        int height = 0;
        bool window = false;  // shown in a window, when there is a display
        bool picture = false;  // kept as a picture even without a window
        std::string font;      // the package's default font, a path inside it
    };

    virtual ~Screen() = default;
    // Draws the frame as it stands and shows it.
    virtual void Draw(const Engine& engine) = 0;
    // Handles the window's pending events, the player's input becoming the
    // engine's input records; true once the window was closed.
    virtual bool HandleEvents(Engine& engine) = 0;
    // Writes the last frame drawn as a PNG; false, with a log line, when it
    // cannot.
    virtual bool SavePng(const std::string& file) const = 0;
};

}  // namespace host::platform
