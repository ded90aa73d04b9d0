#pragma once

#include <map>
#include <string>

#include "support/HostFixture.h"
#include "script/LuaManager.h"
#include "support/StartupBundles.h"

namespace host::test {

// A host with the asset manager and the script host, whose download cache
// gets script bundles made from Lua sources.
class ScriptHostFixture : public HostFixture {
protected:
    void SetUp() override;
    // Writes the scripts, reads the bundle manifest and starts the scripts.
    void StartScripts(const Scripts& scripts);
    // The value of a global of the running state, as text.
    std::string Global(const std::string& name) const;

    LuaManager* lua = nullptr;
};

}  // namespace host::test
