#include "Bundles.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "MediaInfo.h"
#include "OutputFile.h"
#include "Progress.h"
#include "ProtoSchemas.h"
#include "SprotoSchemas.h"
#include "TiledMaps.h"
#include "assets/BundleNames.h"
#include "platform/base/Files.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/templates/AssetResolver.h"
#include "platform/templates/ObjectTemplate.h"

namespace host::gamepack {
namespace {

using nlohmann::json;

constexpr std::string_view kSheetExtension = ".sprites.json";

json ParseJson(std::string_view text, const std::string& name) {
    try {
        return json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        throw std::runtime_error(name + ": " + e.what());
    }
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
    throw std::runtime_error(name + ": " + why);
}

// A reference to another asset: {"asset": "path"}, with "sprite" for one sprite of a sheet.
struct Reference {
    std::string path, sprite;
};

void CollectReferences(const json& j, std::vector<Reference>& references) {
    if (j.is_object()) {
        if (auto asset = j.find("asset"); asset != j.end() && asset->is_string()) {
            auto sprite = j.find("sprite");
            const bool named = sprite != j.end() && sprite->is_string();
            references.push_back({asset->get<std::string>(), named ? sprite->get<std::string>() : ""});
        }
    }
    if (j.is_structured())
        for (const auto& value : j) CollectReferences(value, references);
}

// The side file beside a picture: "ui/sheet.png" has "ui/sheet.sprites.json".
std::string SheetOf(const std::string& picture) {
    return picture.substr(0, picture.rfind('.')) + std::string(kSheetExtension);
}

bool IsPicture(const std::string& extension) {
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}
bool IsSound(const std::string& extension) { return extension == ".wav" || extension == ".ogg" || extension == ".mp3"; }

float Number(const json& j, const std::string& name, const std::string& what) {
    if (!j.is_number()) Refuse(name, what + " must be a number");
    return j.get<float>();
}

// {"sprites": {"coin": {"rect": [x, y, width, height], "pivot": [0.5, 0.5],
//                       "border": [left, bottom, right, top]}}}
void AddSheet(platform::BundleWriter& bundle, const std::string& picture, platform::TextureInfo size,
              const std::string& sheetName, std::string_view text, std::set<std::string>& spriteNames) {
    const json sheet = ParseJson(text, sheetName);
    auto sprites = sheet.is_object() ? sheet.find("sprites") : sheet.end();
    if (sprites == sheet.end() || !sprites->is_object()) Refuse(sheetName, "needs a \"sprites\" object");
    for (const auto& [name, sprite] : sprites->items()) {
        if (name.empty() || name.find_first_of("/.") != std::string::npos)
            Refuse(sheetName, "the sprite name \"" + name + "\" must be a non-empty name without \"/\" or \".\"");
        const auto rect = sprite.is_object() ? sprite.find("rect") : sprite.end();
        if (rect == sprite.end() || !rect->is_array() || rect->size() != 4)
            Refuse(sheetName, "the sprite " + name + " needs a \"rect\" of [x, y, width, height]");
        platform::Vec2 pivot{0.5f, 0.5f};
        if (auto p = sprite.find("pivot"); p != sprite.end()) {
            if (!p->is_array() || p->size() != 2) Refuse(sheetName, "the pivot of " + name + " must be [x, y]");
            pivot = {Number((*p)[0], sheetName, "a pivot"), Number((*p)[1], sheetName, "a pivot")};
        }
        const std::string what = "the rect of " + name;
        const platform::Rect area{Number((*rect)[0], sheetName, what), Number((*rect)[1], sheetName, what),
                                  Number((*rect)[2], sheetName, what), Number((*rect)[3], sheetName, what)};
        if (!platform::FitsInside(area, size)) Refuse(sheetName, "the sprite " + name + " lies outside " + picture);
        platform::Border border;
        if (auto b = sprite.find("border"); b != sprite.end()) {
            if (!b->is_array() || b->size() != 4)
                Refuse(sheetName, "the border of " + name + " must be [left, bottom, right, top]");
            const std::string edge = "the border of " + name;
            border = {Number((*b)[0], sheetName, edge), Number((*b)[1], sheetName, edge),
                      Number((*b)[2], sheetName, edge), Number((*b)[3], sheetName, edge)};
            if (!platform::FitsInside(border, area))
                Refuse(sheetName, "the border of " + name + " does not fit inside the sprite");
        }
        bundle.AddSprite(picture + "/" + name, picture, area, pivot, border);
        spriteNames.insert(name);
    }
}

// The optional "parameters" of a material or shader: names to numbers. The
// names are the JSON object's own, so they outlive the result.
std::vector<platform::MaterialParameter> Parameters(const std::string& name, const json& file) {
    std::vector<platform::MaterialParameter> parameters;
    auto given = file.find("parameters");
    if (given == file.end()) return parameters;
    if (!given->is_object()) Refuse(name, "\"parameters\" must map names to numbers");
    for (auto it = given->begin(); it != given->end(); ++it)
        parameters.push_back({it.key(), Number(*it, name, "the parameter " + it.key())});
    return parameters;
}

// {"shader": "name" or {"asset": "path"}, "parameters": {"_centerX": 0.5}}; a
// shader given by reference is stored as its asset path.
void AddMaterial(platform::BundleWriter& bundle, const std::string& name, const json& material) {
    auto shader = material.is_object() ? material.find("shader") : material.end();
    if (shader == material.end() || !(shader->is_string() || (shader->is_object() && shader->contains("asset"))))
        Refuse(name, "needs a \"shader\": a name or {\"asset\": \"path\"}");
    const auto& shaderName = shader->is_string() ? *shader : (*shader)["asset"];
    if (!shaderName.is_string()) Refuse(name, "the shader's asset must be a path");
    const auto parameters = Parameters(name, material);
    bundle.AddMaterial(name, shaderName.get<std::string>(), {parameters.data(), parameters.size()});
}

// {"effect": "hollow", "parameters": {"_centerX": 0.5}}: a drawing effect of
// the back end with the defaults of its parameters.
void AddShader(platform::BundleWriter& bundle, const std::string& name, const json& shader) {
    auto effect = shader.is_object() ? shader.find("effect") : shader.end();
    if (effect == shader.end() || !effect->is_string() || effect->get<std::string>().empty())
        Refuse(name, "needs an \"effect\": the name of a drawing effect");
    const auto parameters = Parameters(name, shader);
    bundle.AddShader(name, effect->get<std::string>(), {parameters.data(), parameters.size()});
}

// The references of a template are checked against the content by the
// packer, so here they only need to be well formed.
class ReferencesChecked final : public platform::AssetResolver {
public:
    std::shared_ptr<const platform::Sprite> ResolveSprite(const std::string&, const std::string&) override {
        return nullptr;
    }
    std::shared_ptr<const platform::Texture> ResolveTexture(const std::string&) override { return nullptr; }
};

// A template as the host will read it, against the same type descriptions:
// a misspelt component or field is refused here rather than on a device.
void CheckTemplate(std::string_view text, const std::string& name) {
    ReferencesChecked references;
    try {
        platform::ObjectTemplate::Parse(text, name, &references);
    } catch (const platform::TemplateError& error) {
        throw std::runtime_error(error.what());
    }
}

// Puts the files into their bundles, then works out which bundles depend on which.
class Packer {
public:
    Packer(const ContentTree& tree, std::string_view folderTable) : mNames(BundleNames::Parse(folderTable)) {
        for (const auto& file : tree.Files()) mFiles.emplace(file.name, file.path);
        // Maps first: their tiles become sprites of pictures packed later or earlier.
        const TiledMaps::Read read = [this](const std::string& name) -> std::optional<std::string> {
            auto found = mFiles.find(name);
            if (found == mFiles.end()) return std::nullopt;
            return platform::ReadWholeFile(found->second);
        };
        for (const auto& [name, path] : mFiles) {
            if (!name.ends_with(TiledMaps::kMapExtension)) continue;
            auto map = TiledMaps::Convert(name, platform::ReadWholeFile(path), read);
            for (auto& sprite : map.sprites) mTileSprites[sprite.picture].push_back(sprite);
            mMaps.emplace(name, std::move(map));
        }
    }

    void Add(const ContentTree::File& file) {
        if (file.name.ends_with(kSheetExtension)) return CheckSheetHasPicture(file.name);
        if (file.name.ends_with(TiledMaps::kTilesetExtension)) return;  // read with the maps
        if (auto map = mMaps.find(file.name); map != mMaps.end())
            return AddTemplate(map->second.templateName, map->second.templateJson);
        auto bundleName = mNames.BundleName(file.name);
        if (!bundleName) {
            std::fprintf(stderr, "gamepack: %s is in no bundle of the folder table\n", file.name.c_str());
            return;
        }
        auto& bundle = mBundles[*bundleName];
        const std::string extension = file.path.extension().string();
        const std::string bytes = platform::ReadWholeFile(file.path);
        if (extension == ".prefab") {
            AddTemplate(file.name, bytes);
        } else if (extension == ".mat") {
            const json j = ParseJson(bytes, file.name);
            CollectReferences(j, mReferences[file.name]);
            mReferrers[file.name] = *bundleName;
            AddMaterial(bundle, file.name, j);
        } else if (extension == ".shader") {
            AddShader(bundle, file.name, ParseJson(bytes, file.name));
        } else if (IsPicture(extension)) {
            const auto [width, height] = MediaInfo::PictureSize(bytes, file.name);
            bundle.AddTexture(file.name, bytes, width, height);
            const std::string sheet = SheetOf(file.name);
            auto& sprites = mSprites[file.name];
            if (auto side = mFiles.find(sheet); side != mFiles.end())
                AddSheet(bundle, file.name, {width, height}, sheet, platform::ReadWholeFile(side->second), sprites);
            else  // the one sprite covering all of it
                bundle.AddSprite(file.name, file.name, {0, 0, static_cast<float>(width), static_cast<float>(height)},
                                 {0.5f, 0.5f});
            for (const auto& tile : mTileSprites[file.name]) {
                if (!platform::FitsInside(tile.rect, {width, height}))
                    Refuse(file.name, "the tile " + tile.name + " of a Tiled tileset lies outside the picture");
                if (sprites.insert(tile.name).second)
                    bundle.AddSprite(file.name + "/" + tile.name, file.name, tile.rect, {0, 0});
            }
        } else if (IsSound(extension)) {
            bundle.AddAudioClip(file.name, bytes, MediaInfo::SoundLength(bytes, file.name));
        } else if (extension == ".proto") {
            bundle.AddText(ProtoSchemas::AssetName(file.name), ProtoSchemas::Compile(file));
        } else if (extension == ".sproto") {  // becomes the binary schema "name.spb"
            const std::string stem = file.name.substr(0, file.name.size() - extension.size());
            bundle.AddText(stem + ".spb", CompileSprotoSchema(bytes, file.name));
        } else {
            bundle.AddText(file.name, bytes);
        }
    }

    const std::map<std::string, platform::BundleWriter>& Written() const { return mBundles; }

    // For every bundle, all the bundles it needs, directly or through others.
    platform::BundleManifest::Table Dependencies() {
        std::map<std::string, std::set<std::string>> direct;
        for (const auto& [referrer, references] : mReferences)
            for (const auto& reference : references) {
                const auto target = Target(referrer, reference);
                if (target != mReferrers[referrer]) direct[mReferrers[referrer]].insert(target);
            }
        platform::BundleManifest::Table table;
        for (const auto& [name, bundle] : mBundles) {
            std::set<std::string> all;
            std::vector<std::string> pending(direct[name].begin(), direct[name].end());
            while (!pending.empty()) {
                auto next = std::move(pending.back());
                pending.pop_back();
                if (next == name || !all.insert(next).second) continue;
                pending.insert(pending.end(), direct[next].begin(), direct[next].end());
            }
            table[name].assign(all.begin(), all.end());
        }
        return table;
    }

private:
    void AddTemplate(const std::string& name, const std::string& text) {
        auto bundleName = mNames.BundleName(name);
        if (!bundleName) {
            std::fprintf(stderr, "gamepack: %s is in no bundle of the folder table\n", name.c_str());
            return;
        }
        CollectReferences(ParseJson(text, name), mReferences[name]);
        mReferrers[name] = *bundleName;
        CheckTemplate(text, name);
        mBundles[*bundleName].AddObjectTemplate(name, text);
    }

    void CheckSheetHasPicture(const std::string& sheet) const {
        const std::string stem = sheet.substr(0, sheet.size() - kSheetExtension.size());
        for (const char* extension : {".png", ".jpg", ".jpeg"})
            if (mFiles.contains(stem + extension)) return;
        Refuse(sheet, "no picture " + stem + ".png (or .jpg, .jpeg) beside it");
    }

    // The bundle of the asset that a reference names; a reference to nothing is an error.
    std::string Target(const std::string& referrer, const Reference& reference) {
        if (!mFiles.contains(reference.path) || reference.path.ends_with(kSheetExtension))
            Refuse(referrer, "refers to " + reference.path + ", which is not in the content");
        auto bundle = mNames.BundleName(reference.path);
        if (!bundle) Refuse(referrer, "refers to " + reference.path + ", which is in no bundle of the folder table");
        if (!reference.sprite.empty()) {
            auto sprites = mSprites.find(reference.path);
            if (sprites == mSprites.end() || !sprites->second.contains(reference.sprite))
                Refuse(referrer, "refers to the sprite " + reference.sprite + " of " + reference.path +
                                     ", which has none of that name");
        }
        return *bundle;
    }

    BundleNames mNames;
    std::map<std::string, std::filesystem::path> mFiles;  // every file of the content by name
    std::map<std::string, platform::BundleWriter> mBundles;
    std::map<std::string, std::vector<Reference>> mReferences;  // by referring file
    std::map<std::string, std::string> mReferrers;              // referring file -> its bundle
    std::map<std::string, std::set<std::string>> mSprites;      // picture -> the names of its sheet's sprites
    std::map<std::string, TiledMaps::Import> mMaps;             // by the map's name
    std::map<std::string, std::vector<TiledMaps::TileSprite>> mTileSprites;  // by picture
};

}  // namespace

void Bundles::Write(const ContentTree& tree, std::string_view folderTable, const std::filesystem::path& output) {
    Packer packer(tree, folderTable);
    Progress progress("bundles");
    size_t done = 0;
    for (const auto& file : tree.Files()) {
        packer.Add(file);
        progress.Show(static_cast<double>(++done) / static_cast<double>(tree.Files().size()));
    }
    auto dependencies = packer.Dependencies();
    std::filesystem::create_directories(output);
    for (const auto& [name, bundle] : packer.Written()) OutputFile::Replace(output / name, bundle.Bytes());
    platform::BundleWriter index;
    index.AddManifest("AssetBundleManifest", platform::BundleManifest(std::move(dependencies)));
    OutputFile::Replace(output / "index.ab", index.Bytes());
    platform::BundleWriter config;
    config.AddText("AssetConfig", folderTable);
    OutputFile::Replace(output / "assetconfig.ab", config.Bytes());
}

}  // namespace host::gamepack
