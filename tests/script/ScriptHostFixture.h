#pragma once

#include <map>
#include <string>

#include "boot/HostFixture.h"
#include "script/LuaManager.h"

namespace host::test {

// A booted host whose download cache holds script bundles made from Lua
// sources, named and listed as the content pipeline does it. Sources are
// keyed by the name the script state asks for: "main.lua", or "ui/panel"
// for require "ui.panel".
class ScriptHostFixture : public HostFixture {
protected:
    using Scripts = std::map<std::string, std::string>;

    void SetUp() override;
    void WriteScripts(const Scripts& scripts);
    // Writes the scripts, reads the bundle manifest and starts the scripts.
    void StartScripts(const Scripts& scripts);
    // The value of a global of the running state, as text.
    std::string Global(const std::string& name) const;

    LuaManager* lua = nullptr;
};

}  // namespace host::test
