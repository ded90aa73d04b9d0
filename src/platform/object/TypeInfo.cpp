#include "platform/object/TypeInfo.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace host::platform {

std::string_view KindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Bool: return "boolean";
        case ValueKind::Int: return "integer";
        case ValueKind::Float: return "number";
        case ValueKind::String: return "string";
        case ValueKind::Vec2: return "2D vector";
        case ValueKind::Vec3: return "3D vector";
        case ValueKind::Color: return "colour";
        case ValueKind::RectOffset: return "rectangle offset [left, right, top, bottom]";
        case ValueKind::ScriptOnly: return "script value";
    }
    return "value";
}

namespace {

std::string Expecting(ValueKind kind) {
    const std::string name(KindName(kind));
    const bool vowel = std::string_view("aeiou").find(name.front()) != std::string_view::npos;
    return (vowel ? "expects an " : "expects a ") + name;
}

}  // namespace

FieldTypeError::FieldTypeError(ValueKind expected) : std::runtime_error(Expecting(expected)) {}

bool FieldTraits<bool>::From(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    throw FieldTypeError(ValueKind::Bool);
}

std::string FieldTraits<std::string>::From(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    throw FieldTypeError(ValueKind::String);
}

std::int64_t IntegerOf(const Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        // Script numbers arrive as doubles; only whole ones fit an integer field.
        if (std::trunc(*d) == *d && std::abs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
        throw FieldTypeError(ValueKind::Int);
    }
    throw FieldTypeError(ValueKind::Int);
}

double NumberOf(const Value& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    throw FieldTypeError(ValueKind::Float);
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& field : t->fields)
            if (field.name == fieldName) return &field;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, const TypeInfo*, std::less<>> types;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void TypeRegistry::Add(const TypeInfo& type) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.types[type.name] = &type;
}

void TypeRegistry::Remove(const TypeInfo& type) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.types.find(type.name);
    if (it != r.types.end() && it->second == &type) r.types.erase(it);
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<const TypeInfo*> all;
    for (auto& [name, type] : r.types) all.push_back(type);
    return all;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.types.find(name);
    return it == r.types.end() ? nullptr : it->second;
}

ScopedTypeRegistration::ScopedTypeRegistration(Types types) {
    for (const TypeInfo& type : types) {
        mEntries.push_back({&type, TypeRegistry::Find(type.name)});
        TypeRegistry::Add(type);
    }
}

ScopedTypeRegistration::~ScopedTypeRegistration() {
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
        if (it->hidden)
            TypeRegistry::Add(*it->hidden);
        else
            TypeRegistry::Remove(*it->type);
    }
}

const TypeInfo& Object::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Object";
        return t;
    }();
    return info;
}

}  // namespace host::platform
