#include "platform/templates/ObjectTemplate.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/templates/AssetResolver.h"

namespace host::platform {
namespace {

// Keys keep the order written: fields are set in that order, and some build
// on others (offsets on the anchors, pivot and size).
using json = nlohmann::ordered_json;

class Parser {
public:
    Parser(const std::string& source, AssetResolver* assets) : mSource(source), mAssets(assets) {}

    json ParseText(std::string_view text) const {
        try {
            return json::parse(text, nullptr, true, /*ignore_comments=*/true);
        } catch (const json::parse_error& e) {
            // Drop the library's "[json.exception.parse_error.101] " prefix.
            std::string message = e.what();
            if (auto end = message.find("] "); message.starts_with("[json") && end != std::string::npos)
                message.erase(0, end + 2);
            throw TemplateError(mSource + ": " + message);
        }
    }

    ObjectTemplate::Node Object(const json& j, const std::string& parentPath) const {
        if (!j.is_object()) Fail(parentPath, "an object must be a JSON object");
        ObjectTemplate::Node node;
        node.name = String(j, "name", parentPath);
        const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
        for (auto& [key, value] : j.items()) {
            if (key == "name") continue;
            if (key == "tag") {
                node.tag = String(j, "tag", path);
            } else if (key == "active") {
                if (!value.is_boolean()) Fail(path, "'active' must be true or false");
                node.active = value.get<bool>();
            } else if (key == "components") {
                if (!value.is_array()) Fail(path, "'components' must be an array");
                for (auto& c : value) Add(node, Component(c, path), path);
            } else if (key == "children") {
                if (!value.is_array()) Fail(path, "'children' must be an array");
                for (auto& child : value) node.children.push_back(Object(child, path));
            } else {
                Fail(path, "unknown key '" + key + "'");
            }
        }
        if (!node.transform.type) node.transform.type = &Transform::StaticType();
        return node;
    }

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw TemplateError(mSource + ": object '" + path + "': " + what);
    }

private:
    std::string String(const json& j, const char* key, const std::string& path) const {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) Fail(path, std::string("'") + key + "' must be a string");
        return it->get<std::string>();
    }

    void Add(ObjectTemplate::Node& node, ObjectTemplate::ComponentSpec entry, const std::string& path) const {
        if (!entry.type->IsA(Transform::StaticType())) {
            node.components.push_back(std::move(entry));
            return;
        }
        if (node.transform.type) Fail(path, "more than one transform");
        node.transform = std::move(entry);
    }

    ObjectTemplate::ComponentSpec Component(const json& j, const std::string& path) const {
        if (!j.is_object()) Fail(path, "a component must be a JSON object");
        auto typeName = j.find("type");
        if (typeName == j.end() || !typeName->is_string()) Fail(path, "a component needs a 'type'");
        const std::string name = typeName->get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(name);
        const bool isTransform = type && type->IsA(Transform::StaticType());
        if (!type || (!type->create && !isTransform)) Fail(path, "unknown component type '" + name + "'");
        ObjectTemplate::ComponentSpec entry{type, {}, {}, {}};
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            if (value.is_object() && value.contains("object")) {
                entry.objects.emplace_back(ObjectReference(*type, key, value, path));
                continue;
            }
            if (value.is_object()) {
                entry.assets.emplace_back(Reference(*type, key, value, path));
                continue;
            }
            if (const AssetField* list = AssetField::Find(*type, key); list && value.is_array()) {
                entry.assets.emplace_back(References(*type, *list, value, path));
                continue;
            }
            const FieldInfo* field = type->FindField(key);
            if (!field || !field->set) Fail(path, "component '" + name + "' has no field '" + key + "'");
            try {
                entry.fields.emplace_back(field, ValueOf(value, field->kind));
            } catch (const FieldTypeError& e) {
                Fail(path, "field '" + key + "' of '" + name + "' " + e.what());
            }
        }
        return entry;
    }

    // [{"asset": "path", "sprite": "name"}, ...] for a list of sprites.
    std::pair<const AssetField*, AssetValue> References(const TypeInfo& type, const AssetField& field, const json& j,
                                                        const std::string& path) const {
        if (field.kind != AssetValue(SpriteList()).index())
            Fail(path, "field '" + field.name + "' of '" + type.name + "' takes one reference, not an array");
        SpriteList sprites;
        for (const auto& item : j) {
            if (!item.is_object()) Fail(path, "field '" + field.name + "' of '" + type.name + "' expects sprite references");
            sprites.push_back(std::get<std::shared_ptr<const Sprite>>(Resolve(type, field, item, path, true)));
        }
        return {&field, std::move(sprites)};
    }

    // {"asset": "path"}, or {"asset": "path", "sprite": "name"} for a sprite of a sheet.
    std::pair<const AssetField*, AssetValue> Reference(const TypeInfo& type, const std::string& key, const json& j,
                                                       const std::string& path) const {
        const AssetField* field = AssetField::Find(type, key);
        if (!field) Fail(path, "component '" + type.name + "' has no asset field '" + key + "'");
        if (field->kind == AssetValue(SpriteList()).index())
            Fail(path, "field '" + key + "' of '" + type.name + "' takes an array of sprite references");
        return {field, Resolve(type, *field, j, path,
                               field->kind == AssetValue(std::shared_ptr<const Sprite>()).index())};
    }

    AssetValue Resolve(const TypeInfo& type, const AssetField& field, const json& j, const std::string& path,
                       bool isSprite) const {
        const std::string& key = field.name;
        const auto asset = j.find("asset");
        const auto sprite = j.find("sprite");
        const bool hasSprite = sprite != j.end();
        const bool wellFormed = asset != j.end() && asset->is_string() && j.size() == (hasSprite ? 2u : 1u) &&
                                (!hasSprite || (isSprite && sprite->is_string()));
        if (!wellFormed)
            Fail(path, "field '" + key + "' of '" + type.name + "' expects a reference {\"asset\": \"path\"}" +
                           (isSprite ? " with an optional \"sprite\" name" : ""));
        if (!mAssets) Fail(path, "field '" + key + "' of '" + type.name + "' refers to an asset outside a bundle");
        const auto assetPath = asset->get<std::string>();
        if (isSprite) return mAssets->ResolveSprite(assetPath, hasSprite ? sprite->get<std::string>() : "");
        return mAssets->ResolveTexture(assetPath);
    }

    // {"object": "relative/path"}
    std::pair<const ObjectField*, std::string> ObjectReference(const TypeInfo& type, const std::string& key,
                                                               const json& j, const std::string& path) const {
        const ObjectField* field = ObjectField::Find(type, key);
        if (!field) Fail(path, "component '" + type.name + "' has no object field '" + key + "'");
        const auto target = j.find("object");
        if (j.size() != 1 || !target->is_string())
            Fail(path, "field '" + key + "' of '" + type.name + "' expects a reference {\"object\": \"path\"}");
        return {field, target->get<std::string>()};
    }

    static Value ValueOf(const json& j, ValueKind kind) {
        auto expect = [kind](bool ok) {
            if (!ok) throw FieldTypeError(kind);
        };
        auto numbers = [&](size_t min, size_t max) {
            expect(j.is_array() && j.size() >= min && j.size() <= max);
            std::vector<float> v;
            for (auto& n : j) {
                expect(n.is_number());
                v.push_back(n.get<float>());
            }
            return v;
        };
        switch (kind) {
            case ValueKind::Bool: expect(j.is_boolean()); return j.get<bool>();
            case ValueKind::Int:
                expect(j.is_number_integer());
                return j.get<std::int64_t>();
            case ValueKind::Float: expect(j.is_number()); return j.get<double>();
            case ValueKind::String: expect(j.is_string()); return j.get<std::string>();
            case ValueKind::Vec2: {
                auto v = numbers(2, 2);
                return Vec2{v[0], v[1]};
            }
            case ValueKind::Vec3: {
                auto v = numbers(3, 3);
                return Vec3{v[0], v[1], v[2]};
            }
            case ValueKind::Color: {
                auto v = numbers(3, 4);
                return Color{v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
            }
            case ValueKind::RectOffset: {
                expect(j.is_array() && j.size() == 4);
                int sides[4];
                for (std::size_t k = 0; k < 4; ++k) {
                    expect(j[k].is_number_integer() && std::abs(j[k].get<std::int64_t>()) <= 1'000'000'000);
                    sides[k] = static_cast<int>(j[k].get<std::int64_t>());
                }
                return RectOffset{sides[0], sides[1], sides[2], sides[3]};
            }
            case ValueKind::ScriptOnly: break;  // such fields have no setter for templates
        }
        throw FieldTypeError("has an unsupported kind");
    }

    const std::string& mSource;
    AssetResolver* mAssets;
};

// The values a template could have given: described fields of every kind
// but script-only, and asset fields.
void CopyValues(Object& to, const Object& from, const TypeInfo& type) {
    for (const TypeInfo* t = &type; t; t = t->base) {
        if (t == &Transform::StaticType()) break;  // a transform's own kind says where it is
        for (const FieldInfo& field : t->fields)
            if (field.get && field.set) field.set(to, field.get(from));
    }
    for (const AssetField* field : AssetField::All(type)) field->copy(to, from);
}

void Apply(Object& target, const ObjectTemplate::ComponentSpec& entry) {
    for (auto& [field, value] : entry.fields) field->set(target, value);
    for (auto& [field, value] : entry.assets) field->set(target, value);
}

}  // namespace

ObjectTemplate ObjectTemplate::Parse(std::string_view text, const std::string& source, AssetResolver* assets) {
    Parser parser(source, assets);
    return ObjectTemplate(parser.Object(parser.ParseText(text), ""), source);
}

std::vector<ObjectTemplate> ObjectTemplate::ParseScene(std::string_view text, const std::string& source) {
    Parser parser(source, nullptr);
    const json j = parser.ParseText(text);
    auto objects = j.find("objects");
    if (!j.is_object() || objects == j.end() || !objects->is_array())
        throw TemplateError(source + ": a scene needs an 'objects' array");
    std::vector<ObjectTemplate> scene;
    for (auto& object : *objects) scene.push_back(ObjectTemplate(parser.Object(object, ""), source));
    return scene;
}

SceneObject& ObjectTemplate::Instantiate(Engine& engine, SceneObject* parent) const {
    std::vector<Link> links;
    SceneObject& root = BuildNode(engine, mRoot, parent, links);
    for (const Link& link : links) {
        SceneObject* target = ObjectField::Follow(*link.object, *link.path);
        if (!target || !link.field->set(*link.component, *target))
            Log::Warning(mSource + ": object '" + link.object->Path() + "': field '" + link.field->name +
                         "' refers to '" + *link.path + "', which " + (target ? "lacks what it holds" : "is not there"));
    }
    return engine.EnterScene(root);
}

struct ObjectTemplate::Copied {
    std::map<const SceneObject*, SceneObject*> objects;
    std::vector<std::pair<const Component*, Component*>> components;
};

SceneObject& ObjectTemplate::Copy(const SceneObject& source, SceneObject* parent) {
    Copied copied;
    SceneObject& root = CopyNode(source, parent, copied);
    for (auto& [from, to] : copied.components)
        for (const ObjectField* field : ObjectField::All(from->Type()))
            if (SceneObject* target = field->target(*from)) {
                auto inCopy = copied.objects.find(target);
                field->set(*to, inCopy != copied.objects.end() ? *inCopy->second : *target);
            }
    return source.GetEngine().EnterScene(root);
}

SceneObject& ObjectTemplate::CopyNode(const SceneObject& source, SceneObject* parent, Copied& copied) {
    const Transform& fromTransform = source.GetTransform();
    auto made = fromTransform.Type().create();
    SceneObject& object = source.GetEngine().NewObject(
        source.Name(), std::unique_ptr<Transform>(static_cast<Transform*>(made.release())), parent);
    object.mTag = source.Tag();
    object.mActiveSelf = source.ActiveSelf();
    Transform& transform = object.GetTransform();
    if (&fromTransform.Type() == &Transform::StaticType()) transform.SetLocalPosition(fromTransform.LocalPosition());
    transform.SetLocalScale(fromTransform.Transform::LocalScale());
    transform.SetLocalRotation(fromTransform.LocalRotation());
    CopyValues(transform, fromTransform, fromTransform.Type());
    copied.objects[&source] = &object;
    for (auto& component : source.Components()) {
        if (component.get() == &fromTransform || !component->Type().create) continue;
        Component* copy = object.AddComponent(component->Type().create());
        CopyValues(*copy, *component, component->Type());
        copy->SetEnabled(component->Enabled());
        copied.components.emplace_back(component.get(), copy);
    }
    for (auto& child : source.Children()) CopyNode(*child, &object, copied);
    return object;
}

SceneObject& ObjectTemplate::BuildNode(Engine& engine, const Node& node, SceneObject* parent,
                                       std::vector<Link>& links) {
    auto transform = node.transform.type->create();
    SceneObject& object =
        engine.NewObject(node.name, std::unique_ptr<Transform>(static_cast<Transform*>(transform.release())), parent);
    object.mTag = node.tag;
    object.mActiveSelf = node.active;
    // The transform first, now that the parent is known: a UIRect places
    // itself within its parent's rectangle.
    Apply(object.GetTransform(), node.transform);
    for (auto& entry : node.components) {
        Component* component = object.AddComponent(entry.type->create());
        Apply(*component, entry);
        for (auto& [field, path] : entry.objects) links.push_back({component, &object, field, &path});
    }
    for (auto& child : node.children) BuildNode(engine, child, &object, links);
    return object;
}

}  // namespace host::platform
