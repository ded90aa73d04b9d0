#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object/TypeInfo.h"
#include "platform/templates/AssetField.h"
#include "platform/templates/ObjectField.h"

namespace host::platform {

class AssetResolver;
class Engine;
class SceneObject;

// A template that cannot be read: the message names the file and the
// offending object, component or field.
class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object tree read from JSON and checked against the type descriptions:
//   {"name": "Bar", "tag": "UIRoot", "active": true,
//    "components": [{"type": "UIRect", "sizeDelta": [100, 20]},
//                   {"type": "Image", "fillAmount": 0.5}],
//    "children": [ ...objects... ]}
// A "Transform" or "UIRect" entry sets up the object's transform (a plain
// Transform when there is none). An asset field takes a reference to an
// asset, {"asset": "ui/icons/coin.png"} (see AssetResolver), resolved while
// parsing; one that cannot be had leaves the field empty. An object field
// takes a path to another object of the tree, {"object": "../Group"} (see
// ObjectField), followed when the tree is built; one that leads nowhere
// leaves the field empty, with a warning. Once parsed, building never fails.
class ObjectTemplate {
public:
    struct ComponentSpec {
        const TypeInfo* type = nullptr;
        std::vector<std::pair<const FieldInfo*, Value>> fields;
        std::vector<std::pair<const AssetField*, AssetValue>> assets;
        std::vector<std::pair<const ObjectField*, std::string>> objects;  // with their paths
    };
    struct Node {
        std::string name;
        std::string tag = "Untagged";
        bool active = true;
        ComponentSpec transform;
        std::vector<ComponentSpec> components;
        std::vector<Node> children;
    };

    // Both throw TemplateError; `source` names the text in messages. Asset
    // references need a resolver: without one they are refused.
    static ObjectTemplate Parse(std::string_view json, const std::string& source, AssetResolver* assets = nullptr);
    // A scene file: {"objects": [ ...objects... ]}.
    static std::vector<ObjectTemplate> ParseScene(std::string_view json, const std::string& source);

    const Node& Root() const { return mRoot; }
    const std::string& Source() const { return mSource; }

    // A copy of the object tree under parent (or at the top), brought into
    // the scene once it is whole, so that its hooks see every part of it.
    SceneObject& Instantiate(Engine& engine, SceneObject* parent = nullptr) const;
    // A copy of a live object and its subtree under parent, the way a
    // template's tree is made: each component with the values of its
    // template fields, asset fields and object fields (those pointing into
    // the subtree point into the copy), brought into the scene once whole.
    // What only scripts can set is not copied.
    static SceneObject& Copy(const SceneObject& source, SceneObject* parent);

private:
    // An object field of a built component, set once the tree is whole.
    struct Link {
        Object* component;
        SceneObject* object;
        const ObjectField* field;
        const std::string* path;
    };
    static SceneObject& BuildNode(Engine& engine, const Node& node, SceneObject* parent, std::vector<Link>& links);
    struct Copied;
    static SceneObject& CopyNode(const SceneObject& source, SceneObject* parent, Copied& copied);
    ObjectTemplate(Node root, std::string source) : mRoot(std::move(root)), mSource(std::move(source)) {}

    Node mRoot;
    std::string mSource;
};

}  // namespace host::platform
