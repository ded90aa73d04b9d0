#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/templates/ObjectTemplate.h"

namespace host::platform {

class PackageReader;

// The built-in templates and the scenes of the engine's installed package:
// "templates/<name>.json", and "scenes.json" listing the scene files in
// build order ({"scenes": ["scenes/Main.json", ...]}).
class TemplateLibrary : public EngineService {
public:
    explicit TemplateLibrary(Engine& engine) : mEngine(engine) {}
    static TemplateLibrary& Of(Engine& engine) { return engine.Service<TemplateLibrary>(); }

    // Read once, then kept. Throws TemplateError or PackageError.
    std::shared_ptr<const ObjectTemplate> Builtin(std::string_view name);
    // A copy of a built-in template; none, with a log line, when it cannot
    // be read.
    SceneObject* Instantiate(std::string_view name, SceneObject* parent = nullptr);
    // Loads the scene of that build index (see Engine::LoadScene); false,
    // with a log line, when it cannot be read.
    bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    struct SceneFile {
        std::string name;  // the file name without folder and extension
        std::vector<ObjectTemplate> objects;
    };
    SceneFile Scene(int buildIndex) const;

private:
    std::vector<std::string> SceneList() const;
    const PackageReader& Package() const;

    Engine& mEngine;
    std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>> mBuiltins;
};

}  // namespace host::platform
