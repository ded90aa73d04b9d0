#include "platform/templates/TemplateLibrary.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/io/PackageReader.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Transform.h"

namespace host::platform {
namespace {

constexpr const char* kSceneList = "scenes.json";

SceneObject* InstantiateBuiltin(std::string_view templateName, Transform* parent) {
    return TemplateLibrary::Of(Engine::Current()).Instantiate(templateName, parent ? &parent->Owner() : nullptr);
}

}  // namespace

// Scripts copy built-in templates where they make objects.
HOST_EXTEND(SceneObject, Templates) { type.Static<&InstantiateBuiltin>("Instantiate"); }

const PackageReader& TemplateLibrary::Package() const {
    if (!mEngine.Package()) throw PackageError("no installed package");
    return *mEngine.Package();
}

SceneObject* TemplateLibrary::Instantiate(std::string_view name, SceneObject* parent) {
    try {
        return &Builtin(name)->Instantiate(mEngine, parent);
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

bool TemplateLibrary::LoadScene(int buildIndex, LoadSceneMode mode) {
    SceneFile file;
    try {
        file = Scene(buildIndex);
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return false;
    }
    mEngine.LoadScene(::host::platform::Scene{std::move(file.name), buildIndex}, mode,
                      [this, objects = std::move(file.objects)] {
                          for (auto& object : objects) object.Instantiate(mEngine);
                      });
    return true;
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
        list = nlohmann::json::parse(Package().ReadFile(kSceneList), nullptr, true, /*ignore_comments=*/true);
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
