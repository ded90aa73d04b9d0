#include "platform/backend/desktop/SdlInput.h"

#include <cstring>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host::platform::desktop {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string Describe(const InputRecord& record) {
    std::ostringstream out;
    if (const auto* p = std::get_if<PointerInput>(&record)) {
        const char* phases[] = {"press", "move", "release"};
        out << phases[static_cast<int>(p->phase)] << " " << p->pointerId << " button " << p->button << " at "
            << p->position.x << "," << p->position.y;
    } else if (const auto* s = std::get_if<ScrollInput>(&record)) {
        out << "scroll " << s->delta.x << "," << s->delta.y;
    } else if (const auto* k = std::get_if<KeyInput>(&record)) {
        out << "key " << static_cast<int>(k->key) << (k->down ? " down" : " up");
    } else {
        out << "text " << std::get<TextInput>(record).text;
    }
    return out.str();
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion = {type, 0, 0, which, 0, x, y, 0, 0};
    } else {
        e.button.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.key.type = type;
    e.key.keysym.sym = code;
    return e;
}

// A screen of 1080 x 1920 pixels shown in a window of half its size.
class SdlInputTest : public testing::Test {
protected:
    std::vector<std::string> Translate(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) input.Translate(e, 540, 960, queue);
        std::vector<std::string> described;
        for (const InputRecord& r : queue.Take()) described.push_back(Describe(r));
        return described;
    }

    SdlInput input{1080, 1920};
    Input queue;
};

TEST_F(SdlInputTest, TheMouseIsPointerZeroInScreenPixelsWithYUp) {
    EXPECT_THAT(Translate({Mouse(SDL_MOUSEBUTTONDOWN, 0, 0), Mouse(SDL_MOUSEMOTION, 270, 480),
                           Mouse(SDL_MOUSEBUTTONUP, 540, 960), Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
                           Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_MIDDLE)}),
                ElementsAre("press 0 button 0 at 0,1920", "move 0 button 0 at 540,960", "release 0 button 0 at 1080,0",
                            "press 0 button 1 at 20,1900", "press 0 button 2 at 20,1900"));
    // Extra buttons, and SDL's mouse copies of touches, are left out.
    EXPECT_THAT(Translate({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_X1),
                           Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                           Mouse(SDL_MOUSEMOTION, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}),
                IsEmpty());
}

TEST_F(SdlInputTest, EachFingerTakesTheLowestFreeNumberFromOne) {
    EXPECT_THAT(Translate({Finger(SDL_FINGERDOWN, 70, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 71, 0, 1),
                           Finger(SDL_FINGERUP, 70, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 72, 1, 0),
                           Finger(SDL_FINGERMOTION, 71, 0.25f, 0.5f), Finger(SDL_FINGERMOTION, 99, 0.25f, 0.5f)}),
                ElementsAre("press 1 button 0 at 540,1440", "press 2 button 0 at 0,0", "release 1 button 0 at 540,1440",
                            "press 1 button 0 at 1080,1920", "move 2 button 0 at 270,960"));
}

TEST_F(SdlInputTest, KeysTextAndTheWheel) {
    SDL_Event text{};
    text.text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xc3\xa9");
    SDL_Event wheel{};
    wheel.wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.x = 1;
    wheel.wheel.y = 2;
    SDL_Event flipped = wheel;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_THAT(Translate({KeyEvent(SDL_KEYDOWN, SDLK_RETURN), KeyEvent(SDL_KEYUP, SDLK_ESCAPE),
                           KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK), KeyEvent(SDL_KEYDOWN, SDLK_a), text, wheel, flipped}),
                ElementsAre("key " + std::to_string(static_cast<int>(Key::Enter)) + " down",
                            "key " + std::to_string(static_cast<int>(Key::Escape)) + " up",
                            "key " + std::to_string(static_cast<int>(Key::Escape)) + " down",
                            "key " + std::to_string(static_cast<int>(Key::Other)) + " down", "text \xc3\xa9",
                            "scroll 1,2", "scroll -1,-2"));
}

}  // namespace
}  // namespace host::platform::desktop
