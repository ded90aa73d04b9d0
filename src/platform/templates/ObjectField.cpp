#include "platform/templates/ObjectField.h"

#include <algorithm>
#include <map>
#include <vector>

namespace host::platform {
namespace {

std::map<const TypeInfo*, std::vector<ObjectField>>& Fields() {
    static std::map<const TypeInfo*, std::vector<ObjectField>> fields;
    return fields;
}

}  // namespace

void ObjectField::Add(const TypeInfo& type, ObjectField field) { Fields()[&type].push_back(std::move(field)); }

const ObjectField* ObjectField::Find(const TypeInfo& type, std::string_view name) {
    for (const TypeInfo* t = &type; t; t = t->base) {
        auto it = Fields().find(t);
        if (it == Fields().end()) continue;
        for (const auto& field : it->second)
            if (field.name == name) return &field;
    }
    return nullptr;
}

std::vector<const ObjectField*> ObjectField::All(const TypeInfo& type) {
    std::vector<const ObjectField*> all;
    for (const TypeInfo* t = &type; t; t = t->base)
        if (auto it = Fields().find(t); it != Fields().end())
            for (const auto& field : it->second) all.push_back(&field);
    return all;
}

SceneObject* ObjectField::Follow(SceneObject& from, std::string_view path) {
    SceneObject* at = &from;
    // Up first, then down by names.
    while (at && (path == ".." || path.starts_with("../"))) {
        at = at->Parent();
        path.remove_prefix(std::min<size_t>(path.size(), 3));
    }
    return at ? at->Find(path) : nullptr;
}

}  // namespace host::platform
