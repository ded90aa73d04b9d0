#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace host {

// Reveals the last `count` characters of its text one by one, then hides
// them together, in a loop: "Loading..." with dots that come and go.
class UITextAnimation : public platform::Component {
    HOST_OBJECT(UITextAnimation, platform::Component)

public:
    float time = 1;  // seconds per step
    int count = 0;   // trailing characters revealed in turn; 0 for the whole text

    void Start() override;
    void Update() override;

private:
    void Anim();

    platform::Ref<platform::Text> mText;
    std::string mBackup;
    int mLength = 0;  // characters, not bytes, of mBackup
    float mDeltaTime = 0;
    int mIndex = 0;
};

}  // namespace host
