/*
 * Rewrites a text step by step from the backup Start takes. Update gathers frame time and calls
 * Anim, which cuts the backup and not the shown text, so text set elsewhere later is lost at the
 * next step.
 */
#include "widgets/UITextAnimation.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(UITextAnimation) { type.Field("time", &UITextAnimation::time).Field("count", &UITextAnimation::count); }

namespace {

// Characters are counted in UTF-8: a cut never splits one.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CharacterCount(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !Continues(c); }));
}

// Stops at the first byte of the character after the wanted ones, so the last one keeps all its
// bytes.
std::string FirstCharacters(const std::string& text, int characters) {
    std::size_t end = 0;
    for (int seen = 0; end < text.size(); ++end)
        if (!Continues(text[end]) && seen++ == characters) break;
    return text.substr(0, end);
}

}  // namespace

void UITextAnimation::Start() {
    mText = platform::Ref<platform::Text>(Owner().GetComponent<platform::Text>());
    if (!mText) return;
    mBackup = mText.Get()->text;
    mLength = CharacterCount(mBackup);
    if (count < 0 || count > mLength) {
        platform::Log::Warning("UITextAnimation on " + Owner().Path() + ": count " + std::to_string(count) +
                               " is outside the text's " + std::to_string(mLength) + " characters");
        count = std::clamp(count, 0, mLength);
    }
    if (count == 0) count = mLength;
}

void UITextAnimation::Update() {
    if (!mText) return;
    mDeltaTime += static_cast<float>(GetEngine().Time().deltaTime);
    if (mDeltaTime < time) return;
    // Keeps the remainder, so steps don't drift; a long frame is caught up one step per Update.
    mDeltaTime -= time;
    Anim();
}

void UITextAnimation::Anim() {
    const int tail = std::clamp(count, 0, mLength);  // a script may set any count later
    // With "Loading..." and count 3 the index runs 1, 2, 3, 0, showing 8, 9, 10, then 7
    // characters.
    mIndex = (mIndex + 1) % (tail + 1);
    mText.Get()->text = FirstCharacters(mBackup, mLength - tail + mIndex);
}

}  // namespace host
