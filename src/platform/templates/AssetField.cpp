#include "platform/templates/AssetField.h"

#include <map>
#include <vector>

namespace host::platform {
namespace {

std::map<const TypeInfo*, std::vector<AssetField>>& Fields() {
    static std::map<const TypeInfo*, std::vector<AssetField>> fields;
    return fields;
}

}  // namespace

void AssetField::Add(const TypeInfo& type, AssetField field) { Fields()[&type].push_back(std::move(field)); }

const AssetField* AssetField::Find(const TypeInfo& type, std::string_view name) {
    for (const TypeInfo* t = &type; t; t = t->base) {
        auto it = Fields().find(t);
        if (it == Fields().end()) continue;
        for (const auto& field : it->second)
            if (field.name == name) return &field;
    }
    return nullptr;
}

std::vector<const AssetField*> AssetField::All(const TypeInfo& type) {
    std::vector<const AssetField*> all;
    for (const TypeInfo* t = &type; t; t = t->base)
        if (auto it = Fields().find(t); it != Fields().end())
            for (const auto& field : it->second) all.push_back(&field);
    return all;
}

}  // namespace host::platform
