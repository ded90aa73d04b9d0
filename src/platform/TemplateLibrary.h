#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ObjectTemplate.h"

namespace host::platform {

class PackageReader;

// The built-in templates and the scenes of the installed package:
// "templates/<name>.json", and "scenes.json" listing the scene files in
// build order ({"scenes": ["scenes/Main.json", ...]}).
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::shared_ptr<const PackageReader> package) : mPackage(std::move(package)) {}

    // Read once, then kept. Throws TemplateError or PackageError.
    std::shared_ptr<const ObjectTemplate> Builtin(std::string_view name);

    struct SceneFile {
        std::string name;  // the file name without folder and extension
        std::vector<ObjectTemplate> objects;
    };
    SceneFile Scene(int buildIndex) const;

private:
    std::vector<std::string> SceneList() const;
    const PackageReader& Package() const;

    std::shared_ptr<const PackageReader> mPackage;
    std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>> mBuiltins;
};

}  // namespace host::platform
