#pragma once

#include <vector>

#include "world/CharacterAnimation.h"

namespace host {

// A character that walks a list of points one after another, the first one
// included, and tells onFinish once, after the last.
class PlayerCharacterAnimation : public CharacterAnimation {
    HOST_OBJECT(PlayerCharacterAnimation, CharacterAnimation)

public:
    void MovePath(std::vector<platform::Vec3> path, float speed);

    void FinishMove() override;

private:
    std::vector<platform::Vec3> mPath;
    int mIndex = 0;  // the point being walked to
    float mSpeed = 0;
};

}  // namespace host
