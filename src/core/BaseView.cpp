#include "core/BaseView.h"

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(BaseView) {}

void BaseView::Start() {
    mIsStart = true;
    OnValidate();
}

void BaseView::OnValidate() {
    if (!mInvalidate) return;
    mInvalidate = false;
    CommitData();
}

void BaseView::Invalidate() {
    mInvalidate = true;
    if (mIsStart) OnValidate();
}

void BaseView::SetData(std::any data) {
    mData = std::move(data);
    Invalidate();
}

platform::Component* BaseView::FindChild(std::string_view subnode, std::string_view typeName) const {
    const platform::TypeInfo* type = platform::TypeRegistry::Find(typeName);
    return type ? FindChild(subnode, *type) : nullptr;
}

platform::Component* BaseView::FindChild(std::string_view subnode, const platform::TypeInfo& type) const {
    platform::SceneObject* child = Owner().Find(subnode);
    return child ? child->GetComponent(type) : nullptr;
}

}  // namespace host
