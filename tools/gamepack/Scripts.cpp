#include "Scripts.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "LuaCompiler.h"
#include "OutputFile.h"
#include "Progress.h"
#include "assets/BundleNames.h"
#include "platform/base/Files.h"
#include "platform/bundle/BundleWriter.h"
#include "script/LuaLoader.h"

namespace host::gamepack {
namespace {

struct Form {
    std::string prefix;
    bool compiled;
};

const Form kForms[] = {{"Lua64", true}, {"Lua32", false}};

// The bundle of a script. The host asks for a script as a file ("main.lua")
// when it runs one and as a module ("main") when a script requires it, so
// both must lead to the same bundle.
std::string BundleOf(BundleNames& names, const Form& form, const std::string& file, const std::string& module) {
    const auto path = form.prefix + "/" + file;
    const auto asFile = names.BundleName(path);
    const auto asModule = names.BundleName(form.prefix + "/" + module);
    if (!asFile || !asModule) throw std::runtime_error(path + " is in no bundle of the folder table");
    if (*asFile != *asModule)
        throw std::runtime_error("the folder table puts " + path + " in " + *asFile + " but " + form.prefix + "/" +
                                 module + " in " + *asModule + "; give " + form.prefix +
                                 " a mode that names one bundle for both");
    return *asFile;
}

// The files of both forms as they are collected, before any is written.
class Collection {
public:
    explicit Collection(std::string_view folderTable) : mNames(BundleNames::Parse(folderTable)) {}

    void Add(const ContentTree::File& file) {
        const std::string source = platform::ReadWholeFile(file.path);
        const std::string bytecode = mCompiler.Compile(source, file.name);
        const std::string module = file.name.substr(0, file.name.size() - 4);  // without ".lua"
        for (const auto& form : kForms) {
            const std::string& bytes = form.compiled ? bytecode : source;
            if (LuaLoader::IsLooseFile(module)) {
                const auto name = LuaLoader::LooseFileName(form.prefix, module);
                Claim(name, file.name);
                mLoose[name] = bytes;
            } else {
                const auto bundle = BundleOf(mNames, form, file.name, module);
                const auto asset = LuaLoader::TextAssetName(module);
                Claim(bundle + " " + asset, file.name);
                mBundles[bundle].AddText(asset, bytes);
            }
        }
    }

    void Write(const std::filesystem::path& output) const {
        std::filesystem::create_directories(output);
        std::string list;
        for (const auto& [name, bundle] : mBundles) {
            OutputFile::Replace(output / name, bundle.Bytes());
            if (!list.empty()) list += '\n';
            list += name;
        }
        for (const auto& [name, bytes] : mLoose) OutputFile::Replace(output / name, bytes);
        platform::BundleWriter config;
        config.AddText(LuaLoader::CONFIG_ASSET, list);
        OutputFile::Replace(output / LuaLoader::CONFIG_BUNDLE, config.Bytes());
    }

private:
    // Notes where a script lands, refusing a place that another script took.
    void Claim(const std::string& place, const std::string& file) {
        const auto [taken, fresh] = mPlaces.emplace(place, file);
        if (!fresh) throw std::runtime_error(file + " and " + taken->second + " both become " + place);
    }

    BundleNames mNames;
    LuaCompiler mCompiler;
    std::map<std::string, platform::BundleWriter> mBundles;
    std::map<std::string, std::string> mLoose;   // cache file name -> bytes
    std::map<std::string, std::string> mPlaces;  // "bundle asset" or cache file name -> script
};

}  // namespace

void Scripts::Write(const ContentTree& tree, std::string_view folderTable, const std::filesystem::path& output) {
    Collection scripts(folderTable);
    Progress progress("scripts");
    size_t done = 0;
    for (const auto& file : tree.Files()) {
        if (file.name.ends_with(".lua"))
            scripts.Add(file);
        else
            std::fprintf(stderr, "gamepack: %s is not a Lua script\n", file.name.c_str());
        progress.Show(static_cast<double>(++done) / static_cast<double>(tree.Files().size()));
    }
    scripts.Write(output);
}

}  // namespace host::gamepack
