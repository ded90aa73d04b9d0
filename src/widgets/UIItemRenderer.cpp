/*
 * Passes the item's start, data commit and destruction on to whichever script functions are set,
 * then drops those functions and the data when the item goes.
 */
#include "widgets/UIItemRenderer.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"

namespace host {

HOST_DESCRIBE(UIItemRenderer) {
    type.Field("eventHandler", &UIItemRenderer::eventHandler)
        .Field("onStart", &UIItemRenderer::onStart)
        .Field("onCommit", &UIItemRenderer::onCommit)
        .Field("onDestroy", &UIItemRenderer::onDestroy);
}

void UIItemRenderer::Start() {
    UIBaseBehaviour::Start();
    if (onStart) onStart.Call(&Owner());
}

void UIItemRenderer::OnDestroy() {
    // Called before the releases, while the functions and data are still held.
    if (onDestroy) onDestroy.Call(&Owner());
    eventHandler.Release();
    onStart.Release();
    onCommit.Release();
    onDestroy.Release();
    mData.Release();
}

void UIItemRenderer::CommitData() {
    if (onCommit) onCommit.Call(&Owner(), mData);
}

}  // namespace host
