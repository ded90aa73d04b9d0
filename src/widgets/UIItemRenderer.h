#pragma once

#include "platform/lua/LuaFunction.h"
#include "widgets/UIBaseBehaviour.h"

namespace host {

// Hands an item's start, data and destruction to script functions, each
// with the item's object; onCommit also gets the data.
class UIItemRenderer : public UIBaseBehaviour {
    HOST_OBJECT(UIItemRenderer, UIBaseBehaviour)

public:
    platform::lua::LuaFunction eventHandler;  // kept for the scripts alone
    platform::lua::LuaFunction onStart;
    platform::lua::LuaFunction onCommit;
    platform::lua::LuaFunction onDestroy;

    void Start() override;
    void OnDestroy() override;
    void CommitData() override;
};

}  // namespace host
