#pragma once

#include "platform/lua/LuaRef.h"
#include "platform/scene/Component.h"

namespace host {

// A component that shows a value: one given before it starts is committed
// once at its start, one given afterwards at once.
class UIBaseBehaviour : public platform::Component {
    HOST_OBJECT(UIBaseBehaviour, platform::Component)

public:
    void Start() override;
    void OnDestroy() override {}
    virtual void CommitData() {}
    virtual void OnValidate();
    virtual void Invalidate();
    virtual void SetData(platform::lua::LuaRef data);
    virtual const platform::lua::LuaRef& Data() const { return mData; }

protected:
    platform::lua::LuaRef mData;
    bool mIsStart = false;
    bool mInvalidate = false;
};

}  // namespace host
