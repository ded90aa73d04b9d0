#include "ProtoSchemas.h"

#include <set>
#include <stdexcept>

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/descriptor.pb.h>

namespace host::gamepack {
namespace {

namespace gpb = google::protobuf;

class Errors final : public gpb::compiler::MultiFileErrorCollector {
public:
    // The parser counts lines and columns from 0; people and protoc from 1.
    void AddError(const std::string& file, int line, int column, const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += line < 0 ? file + ": " + message
                         : file + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
    }
    std::string text;
};

// Dependencies before the files that import them, each once.
void Add(const gpb::FileDescriptor* file, std::set<std::string>& added, gpb::FileDescriptorSet& set) {
    if (!added.insert(file->name()).second) return;
    for (int i = 0; i < file->dependency_count(); ++i) Add(file->dependency(i), added, set);
    file->CopyTo(set.add_file());
}

}  // namespace

std::string ProtoSchemas::Compile(const ContentTree::File& file) {
    // The content folder: the file's path without the parts of its name.
    std::filesystem::path root = file.path;
    for (const auto& part : std::filesystem::path(file.name)) {
        static_cast<void>(part);
        root = root.parent_path();
    }
    // The Importer is the parser and checker that Debian's protoc runs, so a
    // schema compiles here exactly as it would there, with no child process.
    gpb::compiler::DiskSourceTree sources;
    sources.MapPath("", root.string());
    Errors errors;
    gpb::compiler::Importer importer(&sources, &errors);
    const gpb::FileDescriptor* compiled = importer.Import(file.name);
    if (!compiled) throw std::runtime_error(errors.text.empty() ? file.name + ": cannot be compiled" : errors.text);
    gpb::FileDescriptorSet set;
    std::set<std::string> added;
    Add(compiled, added, set);
    return set.SerializeAsString();
}

std::string ProtoSchemas::AssetName(const std::string& name) {
    return name.substr(0, name.size() - std::string_view(".proto").size()) + ".pb";
}

}  // namespace host::gamepack
