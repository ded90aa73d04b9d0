/*
 * Chains straight moves along a list of points: each finish starts the next one, and the base
 * class's finish runs only when no point is left.
 */
#include "world/PlayerCharacterAnimation.h"

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(PlayerCharacterAnimation) { type.Method<&PlayerCharacterAnimation::MovePath>("MovePath"); }

void PlayerCharacterAnimation::MovePath(std::vector<platform::Vec3> path, float speed) {
    mIndex = 0;
    mPath = std::move(path);
    mSpeed = speed;
    // An empty list starts no move.
    if (!mPath.empty()) MoveTo(mPath[0], speed);
}

void PlayerCharacterAnimation::FinishMove() {
    if (mIndex + 1 < static_cast<int>(mPath.size())) {
        ++mIndex;
        MoveTo(mPath[static_cast<std::size_t>(mIndex)], mSpeed);
        return;
    }
    CharacterAnimation::FinishMove();
}

}  // namespace host
