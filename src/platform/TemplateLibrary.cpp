#include "platform/TemplateLibrary.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/PackageReader.h"

namespace host::platform {
namespace {
constexpr const char* kSceneList = "scenes.json";
}

const PackageReader& TemplateLibrary::Package() const {
    if (!mPackage) throw PackageError("no installed package");
    return *mPackage;
}

std::shared_ptr<const ObjectTemplate> TemplateLibrary::Builtin(std::string_view name) {
    if (auto it = mBuiltins.find(name); it != mBuiltins.end()) return it->second;
    const std::string path = "templates/" + std::string(name) + ".json";
    auto parsed = std::make_shared<const ObjectTemplate>(ObjectTemplate::Parse(Package().ReadFile(path), path));
    mBuiltins.emplace(std::string(name), parsed);
    return parsed;
}

std::vector<std::string> TemplateLibrary::SceneList() const {
    nlohmann::json list;
    try {
        list = nlohmann::json::parse(Package().ReadFile(kSceneList));
    } catch (const nlohmann::json::exception& e) {
        throw TemplateError(std::string(kSceneList) + ": " + e.what());
    }
    auto scenes = list.is_object() ? list.find("scenes") : list.end();
    if (scenes == list.end() || !scenes->is_array())
        throw TemplateError(std::string(kSceneList) + ": needs a 'scenes' array of file names");
    std::vector<std::string> files;
    for (auto& file : *scenes) {
        if (!file.is_string()) throw TemplateError(std::string(kSceneList) + ": scene entries must be file names");
        files.push_back(file.get<std::string>());
    }
    return files;
}

TemplateLibrary::SceneFile TemplateLibrary::Scene(int buildIndex) const {
    const auto files = SceneList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(files.size()))
        throw TemplateError("no scene with build index " + std::to_string(buildIndex) + " in " + kSceneList);
    const std::string& path = files[static_cast<size_t>(buildIndex)];
    return {std::filesystem::path(path).stem().string(),
            ObjectTemplate::ParseScene(Package().ReadFile(path), path)};
}

}  // namespace host::platform
