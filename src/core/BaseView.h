#pragma once

#include <any>
#include <string_view>

#include "platform/scene/SceneObject.h"

namespace host {

// Base of screen views: data set before the view starts is committed once
// at start; data set afterwards is committed at once.
class BaseView : public platform::Component {
    HOST_OBJECT(BaseView, platform::Component)

public:
    void Start() override;
    void OnDestroy() override {}
    virtual void CommitData() {}
    virtual void OnValidate();
    virtual void Invalidate();
    virtual void SetData(std::any data);
    virtual const std::any& Data() const { return mData; }

    // The component of a type on the descendant at a relative path, or none.
    template <class T>
    T* FindChild(std::string_view subnode) const {
        return static_cast<T*>(FindChild(subnode, T::StaticType()));
    }
    platform::Component* FindChild(std::string_view subnode, std::string_view typeName) const;
    platform::Component* FindChild(std::string_view subnode, const platform::TypeInfo& type) const;

protected:
    std::any mData;
    bool mIsStart = false;
    bool mInvalidate = false;
};

}  // namespace host
