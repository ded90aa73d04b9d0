#include "platform/templates/SceneDump.h"

#include <cstdio>
#include <initializer_list>
#include <variant>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host::platform {
namespace {

void AppendNumber(std::string& out, double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    out.append(text);
}

void AppendTuple(std::string& out, const char* open, std::initializer_list<float> values) {
    out.append(open);
    const char* separator = "";
    for (float v : values) {
        out.append(separator);
        AppendNumber(out, v);
        separator = ", ";
    }
    out.append(")");
}

void AppendValue(std::string& out, const Value& value) {
    struct Visitor {
        std::string& out;
        void operator()(bool b) const { out.append(b ? "true" : "false"); }
        void operator()(std::int64_t i) const { out.append(std::to_string(i)); }
        void operator()(double d) const { AppendNumber(out, d); }
        void operator()(const std::string& s) const { out.append("\"").append(s).append("\""); }
        void operator()(Vec2 v) const { AppendTuple(out, "(", {v.x, v.y}); }
        void operator()(Vec3 v) const { AppendTuple(out, "(", {v.x, v.y, v.z}); }
        void operator()(Color c) const { AppendTuple(out, "rgba(", {c.r, c.g, c.b, c.a}); }
        void operator()(RectOffset o) const {
            AppendTuple(out, "(", {static_cast<float>(o.left), static_cast<float>(o.right),
                                   static_cast<float>(o.top), static_cast<float>(o.bottom)});
        }
    };
    std::visit(Visitor{out}, value);
}

void Fields(std::string& out, const Object& object, const TypeInfo& type, bool& first) {
    if (type.base) Fields(out, object, *type.base, first);
    for (auto& field : type.fields) {
        if (!field.get) continue;  // script functions and objects have no printable value
        out += first ? "" : ", ";
        out.append(field.name).append("=");
        AppendValue(out, field.get(object));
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
