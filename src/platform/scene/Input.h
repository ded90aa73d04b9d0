#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Engine.h"

namespace host::platform {

// Keys the engine and its text fields react to; every other key is Other.
enum class Key { Other, Backspace, Delete, Left, Right, Home, End, Enter, Escape, Tab };

// One pointer (the mouse, or a finger) going down, moving or coming up, in
// screen pixels with the origin at the lower-left corner and y up: the
// space of a screen canvas's world corners.
struct PointerInput {
    enum class Phase { Press, Move, Release };
    Phase phase = Phase::Press;
    int pointerId = 0;  // the mouse is 0, the first finger 1, ...
    int button = 0;     // 0 left, 1 right, 2 middle
    Vec2 position;
};
// A scroll of the mouse wheel at the pointer, in lines (y up).
struct ScrollInput {
    Vec2 position;
    Vec2 delta;
};
struct KeyInput {
    Key key = Key::Other;
    bool down = true;
};
// Characters typed, in UTF-8, after the keyboard's own composition.
struct TextInput {
    std::string text;
};
using InputRecord = std::variant<PointerInput, ScrollInput, KeyInput, TextInput>;

// The input of the frames to come, in arrival order: back ends and input
// replays push records between frames, the event system takes them at the
// start of the next frame. Main thread only.
class Input : public EngineService {
public:
    static Input& Of(Engine& engine) { return engine.Service<Input>(); }

    void Push(InputRecord record) {
        if (const auto* key = std::get_if<KeyInput>(&record); key && key->down) mKeysPushed.push_back(key->key);
        if (const auto* pointer = std::get_if<PointerInput>(&record)) Track(*pointer);
        mPending.push_back(std::move(record));
    }
    // The records pushed since the last call, oldest first.
    std::vector<InputRecord> Take() { return std::exchange(mPending, {}); }

    // Whether the key went down in this frame. Whoever takes the records,
    // a component can still ask this (the back key), in any frame hook.
    bool KeyWentDown(Key key) const { return std::find(mKeysDown.begin(), mKeysDown.end(), key) != mKeysDown.end(); }
    // Where the latest pointer record put its pointer, in screen pixels: the
    // mouse, or the finger that moved last.
    Vec2 PointerPosition() const { return mPointerPosition; }
    // The primary pointer's press (the mouse, or a finger going down while
    // no other pointer was down) if it went down in this frame: the world
    // takes taps from here, whoever takes the records.
    const std::optional<PointerInput>& PrimaryPressThisFrame() const { return mPrimaryDown; }
    // At the start of a frame: the keys and the press pushed since the last frame.
    void Poll() override {
        mKeysDown = std::exchange(mKeysPushed, {});
        mPrimaryDown = std::exchange(mPrimaryPushed, std::nullopt);
    }

private:
    void Track(const PointerInput& pointer) {
        mPointerPosition = pointer.position;
        if (pointer.phase == PointerInput::Phase::Press) {
            if (!mPrimaryPushed && (pointer.pointerId == 0 || mPointersDown.empty())) mPrimaryPushed = pointer;
            mPointersDown.insert(pointer.pointerId);
        } else if (pointer.phase == PointerInput::Phase::Release) {
            mPointersDown.erase(pointer.pointerId);
        }
    }

    std::vector<InputRecord> mPending;
    std::vector<Key> mKeysPushed;
    std::vector<Key> mKeysDown;
    std::set<int> mPointersDown;
    std::optional<PointerInput> mPrimaryPushed, mPrimaryDown;
    Vec2 mPointerPosition;
};

}  // namespace host::platform
