#include "platform/SceneDump.h"

#include <cstdio>
#include <variant>

#include "platform/Engine.h"
#include "platform/SceneObject.h"

namespace host::platform {
namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Text(const Value& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return Number(d); }
        std::string operator()(const std::string& s) const { return '"' + s + '"'; }
        std::string operator()(Vec2 v) const { return "(" + Number(v.x) + ", " + Number(v.y) + ")"; }
        std::string operator()(Vec3 v) const {
            return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")";
        }
        std::string operator()(Color c) const {
            return "rgba(" + Number(c.r) + ", " + Number(c.g) + ", " + Number(c.b) + ", " + Number(c.a) + ")";
        }
    };
    return std::visit(Visitor{}, value);
}

void Fields(std::string& out, const Object& object, const TypeInfo& type, bool& first) {
    if (type.base) Fields(out, object, *type.base, first);
    for (auto& field : type.fields) {
        out += first ? "" : ", ";
        out += field.name + "=" + Text(field.get(object));
        first = false;
    }
}

}  // namespace

std::string SceneDump::Subtree(const SceneObject& object, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    std::string out = indent + object.Name();
    if (object.Tag() != "Untagged") out += " #" + object.Tag();
    if (!object.ActiveSelf()) out += " (inactive)";
    out += "\n";
    for (auto& c : object.Components()) {
        out += indent + "  - " + c->Type().name + " {";
        bool first = true;
        Fields(out, *c, c->Type(), first);
        out += "}\n";
    }
    for (auto& child : object.Children()) out += Subtree(*child, depth + 1);
    return out;
}

std::string SceneDump::Tree(const Engine& engine) {
    std::string out;
    for (auto& root : engine.Roots()) out += Subtree(*root);
    return out;
}

}  // namespace host::platform
