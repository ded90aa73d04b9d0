#include "platform/lua/ScriptApiReference.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/lua/ClassBinder.h"
#include "platform/lua/LuaCall.h"

namespace host::platform::lua {
namespace {

using Lines = std::vector<std::string>;

std::string Variable(const std::string& name, std::string (*scriptType)(), bool writable) {
    return "- `" + name + "`: " + (scriptType ? scriptType() : "any") + (writable ? "" : " (read-only)") + "\n";
}

// One line a form: "- `obj:Name(integer, string): SceneObject`".
std::string Forms(const MethodInfo& method, const std::string& call) {
    std::string text;
    std::istringstream forms(method.forms ? method.forms() : method.form);
    for (std::string form; std::getline(forms, form);) text += "- `" + call + method.name + form + "`\n";
    return text;
}

// Lines in name order, under a heading; nothing when there are none.
void Section(std::string& out, const char* heading, Lines lines) {
    if (lines.empty()) return;
    std::sort(lines.begin(), lines.end());
    out += "\n" + std::string(heading) + "\n\n";
    for (auto& line : lines) out += line;
}

}  // namespace

std::string detail::FormText(const Form* forms, int count) {
    std::string text;
    for (const Form* form = forms; form != forms + count; ++form) {
        if (!text.empty()) text += "\n";
        text += "(";
        for (int i = 0; i < form->count; ++i) text += (i ? ", " : "") + form->arguments[i]();
        text += ")";
        if (form->result) text += ": " + form->result();
    }
    return text;
}

std::string ScriptApiReference() {
    std::string out =
        "# Script API reference\n\n"
        "What scripts see of the host: one global table a class. Fields and properties are read and written\n"
        "as `obj.name`, methods are called as `obj:Name(...)` and are inherited, static members are reached as\n"
        "`Class.Name`. `IsNull(value)` is true for nil and for a reference to a destroyed object.\n\n"
        "`require(name)` gives the native modules the host preloads (`socket.core`, `mime.core`) and the\n"
        "scripts the host's script loader reads for the name with its dots turned into `/`, and nothing\n"
        "else: `package.path` and `package.cpath` are not searched. A missing module's error says what the\n"
        "loader looked for.\n\n"
        "The native library `struct` packs binary data as the struct library defines it:\n"
        "`struct.pack(fmt, ...)`, `struct.unpack(fmt, s [, i])`, `struct.size(fmt)`; integers take 1 to 32\n"
        "bytes (`i32`), `c0` unpacks as many bytes as the number unpacked just before it and replaces that\n"
        "number among the results, and `!n` alignment counts from the start of the data.\n\n"
        "Written by `gamehost --print-api` from the classes' descriptions; a test fails when this file differs.\n";
    for (const TypeInfo* type : BoundClasses()) {
        out += "\n## " + type->name + "\n";
        if (type->base) out += "\nBase: " + type->base->name + "\n";
        Lines fields, methods, functions, statics;
        for (auto& field : type->fields) fields.push_back(Variable(field.name, field.scriptType, bool(field.assign)));
        for (auto& method : type->methods)
            (method.isStatic ? functions : methods).push_back(Forms(method, method.isStatic ? type->name + "." : "obj:"));
        for (auto& field : type->statics) statics.push_back(Variable(field.name, field.scriptType, bool(field.assign)));
        Section(out, "Fields and properties:", std::move(fields));
        Section(out, "Methods:", std::move(methods));
        Section(out, "Static functions:", std::move(functions));
        Section(out, "Static fields and properties:", std::move(statics));
    }
    return out;
}

}  // namespace host::platform::lua
