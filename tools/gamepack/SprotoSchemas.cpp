#include "SprotoSchemas.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/sproto/SprotoSchema.h"
#include "platform/sproto/SprotoWire.h"

namespace host::gamepack {
namespace {

namespace sproto = platform::sproto;

constexpr int kMaxDecimals = 18;  // 10^18 still fits 64 bits

struct Token {
    std::string text;  // a word (letters, digits, "_" and inner dots) or one punctuation character
    int line = 0;
};

struct FieldText {
    std::string name, typeName, key;
    int tag = 0;
    bool array = false, map = false;
    int decimals = 0;
    int line = 0;
};

struct TypeText {
    std::string name;
    std::vector<FieldText> fields;
};

struct ProtocolText {
    std::string name;
    int tag = 0;
    std::string request, response;  // type names, empty for none
    bool confirm = false;
    int line = 0;
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Parser {
public:
    Parser(std::string_view text, const std::string& name) : mName(name) { Tokenize(text); }

    std::string Compile() {
        while (!AtEnd()) {
            if (Peek() == ".")
                TypeDefinition("");
            else
                ProtocolDefinition();
        }
        return Build().Save();
    }

private:
    [[noreturn]] void Fail(int line, const std::string& why) const {
        throw std::runtime_error(mName + ":" + std::to_string(line) + ": " + why);
    }

    void Tokenize(std::string_view text) {
        int line = 1;
        for (size_t at = 0; at < text.size();) {
            const char c = text[at];
            if (c == '\n') ++line;
            if (c == '#') {
                at = std::min(text.find('\n', at), text.size());
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at;
            } else if (IsWordChar(c)) {
                size_t end = at;
                while (end < text.size() && (IsWordChar(text[end]) ||
                                             (text[end] == '.' && end + 1 < text.size() && IsWordChar(text[end + 1]))))
                    ++end;
                mTokens.push_back({std::string(text.substr(at, end - at)), line});
                at = end;
            } else if (std::string_view("{}:*().").find(c) != std::string_view::npos) {
                mTokens.push_back({std::string(1, c), line});
                ++at;
            } else {
                Fail(line, std::string("unexpected character '") + c + "'");
            }
        }
        mEndLine = line;
    }

    bool AtEnd() const { return mNext == mTokens.size(); }
    const std::string& Peek() const {
        static const std::string end;
        return AtEnd() ? end : mTokens[mNext].text;
    }
    int Line() const { return AtEnd() ? mEndLine : mTokens[mNext].line; }
    const Token& Take(const char* what) {
        if (AtEnd()) Fail(mEndLine, std::string("the schema ends where ") + what + " belongs");
        return mTokens[mNext++];
    }
    void Expect(const char* text) {
        const std::string quoted = std::string("'").append(text).append("'");
        const Token& token = Take(quoted.c_str());
        if (token.text != text) Fail(token.line, quoted + " expected, not '" + token.text + "'");
    }
    std::string Name(const char* what) {
        const Token& token = Take(what);
        const bool valid = std::isalpha(static_cast<unsigned char>(token.text[0])) || token.text[0] == '_';
        if (!valid || token.text.find('.') != std::string::npos)
            Fail(token.line, std::string(what) + " expected, not '" + token.text + "'");
        return token.text;
    }
    int Number(const char* what, int max) {
        const Token& token = Take(what);
        const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        if (!std::all_of(token.text.begin(), token.text.end(), isDigit) || token.text.size() > 10 ||
            std::stoll(token.text) > max)
            Fail(token.line,
                 std::string(what) + " from 0 to " + std::to_string(max) + " expected, not '" + token.text + "'");
        return std::stoi(token.text);
    }

    // ".Name { fields and types }" inside the type `outer` ("" at the top).
    void TypeDefinition(const std::string& outer) {
        Expect(".");
        const int line = Line();
        const std::string own = Name("a type name");
        if (IsBuiltin(own)) Fail(line, own + " is a built-in type");
        Block((outer.empty() ? "" : outer + ".") + own, line);
    }

    // "{ fields and types }" of the type `name`.
    void Block(const std::string& name, int line) {
        if (!mTypes.emplace(name, TypeText{name, {}}).second) Fail(line, "the type " + name + " is defined twice");
        Expect("{");
        while (Peek() != "}") {
            if (Peek() == ".")
                TypeDefinition(name);
            else
                FieldDefinition(name);
        }
        Expect("}");
    }

    void FieldDefinition(const std::string& type) {
        FieldText field;
        field.line = Line();
        field.name = Name("a field name");
        field.tag = Number("a tag", sproto::kMaxTag);
        Expect(":");
        if (Peek() == "*") {
            Take("*");
            field.array = true;
        }
        const Token& typeName = Take("a type");
        field.typeName = typeName.text;
        if (Peek() == "(") {
            Take("(");
            if (field.typeName == "integer") {
                field.decimals = Number("a number of decimals", kMaxDecimals);
                if (field.decimals == 0) Fail(field.line, "integer(0) is integer");
            } else if (!field.array || IsBuiltin(field.typeName)) {
                Fail(field.line, "only integer(n) and *Type(key) take parentheses");
            } else {
                field.map = true;
                field.key = Name("the key field of a map");
            }
            Expect(")");
        }
        auto& fields = mTypes[type].fields;
        for (const auto& other : fields) {
            if (other.name == field.name)
                Fail(field.line, "the field " + type + "." + field.name + " is defined twice");
            if (other.tag == field.tag)
                Fail(field.line, "the fields " + type + "." + other.name + " and " + field.name + " share the tag " +
                                     std::to_string(field.tag));
        }
        fields.push_back(field);
    }

    void ProtocolDefinition() {
        ProtocolText protocol;
        protocol.line = Line();
        protocol.name = Name("a type (\".Name\") or a protocol name");
        protocol.tag = Number("a protocol tag", std::numeric_limits<int>::max());
        Expect("{");
        while (Peek() != "}") {
            const int line = Line();
            const std::string part = Name("request or response");
            if (part != "request" && part != "response") Fail(line, "request or response expected, not '" + part + "'");
            std::string& type = part == "request" ? protocol.request : protocol.response;
            if (!type.empty() || (part == "response" && protocol.confirm))
                Fail(line, "the protocol " + protocol.name + " has two " + part + "s");
            if (Peek() == "{") {
                type = protocol.name + "." + part;
                Block(type, line);
            } else if (part == "response" && Peek() == "nil") {
                Take("nil");
                protocol.confirm = true;
            } else {
                type = Take("a type").text;
                mTypeRefs.push_back({type, line});
            }
        }
        Expect("}");
        for (const auto& other : mProtocols) {
            if (other.name == protocol.name) Fail(protocol.line, "the protocol " + protocol.name + " is defined twice");
            if (other.tag == protocol.tag)
                Fail(protocol.line, "the protocols " + other.name + " and " + protocol.name + " share the tag " +
                                        std::to_string(protocol.tag));
        }
        mProtocols.push_back(protocol);
    }

    static bool IsBuiltin(const std::string& name) {
        return name == "integer" || name == "boolean" || name == "string" || name == "binary" || name == "double";
    }

    // The type a field of `scope` names: Scope.Name, then each enclosing scope's, then Name.
    std::optional<std::string> Resolve(std::string scope, const std::string& name) const {
        for (;;) {
            const std::string full = scope.empty() ? name : scope + "." + name;
            if (mTypes.contains(full)) return full;
            if (scope.empty()) return std::nullopt;
            const size_t dot = scope.rfind('.');
            scope = dot == std::string::npos ? "" : scope.substr(0, dot);
        }
    }

    sproto::Field MakeField(const TypeText& type, const FieldText& text, const std::map<std::string, int>& index) {
        sproto::Field field;
        field.name = text.name;
        field.tag = text.tag;
        field.array = text.array;
        if (text.decimals > 0 && text.typeName != "integer") Fail(text.line, "only integers take decimals");
        if (text.typeName == "integer") {
            field.kind = sproto::Kind::Integer;
            for (int i = 0; i < text.decimals; ++i) field.scale = (field.scale ? field.scale : 1) * 10;
        } else if (text.typeName == "boolean") {
            field.kind = sproto::Kind::Boolean;
        } else if (text.typeName == "string" || text.typeName == "binary") {
            field.kind = sproto::Kind::String;
            field.binary = text.typeName == "binary";
        } else if (text.typeName == "double") {
            field.kind = sproto::Kind::Double;
        } else {
            const auto resolved = Resolve(type.name, text.typeName);
            if (!resolved)
                Fail(text.line, "the field " + type.name + "." + text.name + " has the unknown type " + text.typeName);
            field.kind = sproto::Kind::Struct;
            field.type = index.at(*resolved);
            if (text.map) field.key = KeyTag(type, text, mTypes.at(*resolved));
        }
        return field;
    }

    int KeyTag(const TypeText& type, const FieldText& map, const TypeText& element) const {
        for (const auto& key : element.fields) {
            if (key.name != map.key) continue;
            const bool valid = !key.array && (key.typeName == "integer" || key.typeName == "string" ||
                                              key.typeName == "binary" || key.typeName == "boolean");
            if (!valid)
                Fail(map.line, "the map " + type.name + "." + map.name + " has the key " + map.key +
                                   ", which is no integer, string or boolean");
            return key.tag;
        }
        Fail(map.line, "the map " + type.name + "." + map.name + " has the key " + map.key + ", which " + element.name +
                           " lacks");
    }

    sproto::Schema Build() {
        std::map<std::string, int> index;  // the binary lists the types in name order
        for (const auto& [name, type] : mTypes) index.emplace(name, static_cast<int>(index.size()));
        for (const auto& [name, line] : mTypeRefs)
            if (!mTypes.contains(name)) Fail(line, "the unknown type " + name);
        std::vector<sproto::Type> types;
        for (const auto& [name, text] : mTypes) {
            sproto::Type type{name, {}};
            for (const auto& field : text.fields) type.fields.push_back(MakeField(text, field, index));
            types.push_back(std::move(type));
        }
        std::vector<sproto::Protocol> protocols;
        for (const auto& text : mProtocols) {
            auto indexOf = [&](const std::string& type) { return type.empty() ? -1 : index.at(type); };
            protocols.push_back({text.name, text.tag, indexOf(text.request), indexOf(text.response), text.confirm});
        }
        std::sort(protocols.begin(), protocols.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
        try {
            return sproto::Schema(std::move(types), std::move(protocols));
        } catch (const sproto::SprotoError& e) {
            Fail(mEndLine, e.what());
        }
    }

    std::string mName;
    std::vector<Token> mTokens;
    size_t mNext = 0;
    int mEndLine = 1;
    std::map<std::string, TypeText> mTypes;
    std::vector<std::pair<std::string, int>> mTypeRefs;  // the types protocols name, with their lines
    std::vector<ProtocolText> mProtocols;
};

}  // namespace

std::string CompileSprotoSchema(std::string_view text, const std::string& name) { return Parser(text, name).Compile(); }

}  // namespace host::gamepack
