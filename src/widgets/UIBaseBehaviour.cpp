/*
 * Holds back CommitData until Start: SetData and Invalidate raise mInvalidate, and OnValidate
 * spends it, at once when started or else from Start.
 */
#include "widgets/UIBaseBehaviour.h"

#include <utility>

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(UIBaseBehaviour) {
    type.Property("Data", &UIBaseBehaviour::Data, &UIBaseBehaviour::SetData)
        .Method<&UIBaseBehaviour::Invalidate>("Invalidate");
}

void UIBaseBehaviour::Start() {
    mIsStart = true;
    OnValidate();
}

void UIBaseBehaviour::OnValidate() {
    if (!mInvalidate) return;
    // Cleared before the call, so that an Invalidate made inside CommitData is not wiped out.
    mInvalidate = false;
    CommitData();
}

void UIBaseBehaviour::Invalidate() {
    mInvalidate = true;
    if (mIsStart) OnValidate();
}

void UIBaseBehaviour::SetData(platform::lua::LuaRef data) {
    mData = std::move(data);
    Invalidate();
}

}  // namespace host
