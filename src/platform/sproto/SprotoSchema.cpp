#include "platform/sproto/SprotoSchema.h"

#include <algorithm>
#include <limits>

#include "platform/sproto/SprotoWire.h"

namespace host::platform::sproto {
namespace {

constexpr const char* kBuiltinNames[] = {"integer", "boolean", "string", "double"};

[[noreturn]] void Malformed(const std::string& why) { throw SprotoError("malformed schema: " + why); }

// Calls f with each field of the struct in `bytes`.
template <class F>
void ForEachField(std::string_view bytes, F&& f) {
    StructReader reader(bytes);
    WireField field;
    while (reader.Next(field)) f(field);
}

// Calls f with the bytes of each struct of an array of structs.
template <class F>
void ForEachElement(const WireField& field, F&& f) {
    if (!field.inData) Malformed("an array is a small value");
    std::string_view rest = field.data;
    while (!rest.empty()) f(TakeBlock(rest));
}

std::string_view Text(const WireField& field) {
    if (!field.inData) Malformed("a name is a small value");
    return field.data;
}

int64_t Number(const WireField& field, int64_t max) {
    const int64_t value = ReadInteger(field);
    if (value < 0 || value > max) Malformed("the number " + std::to_string(value) + " is out of range");
    return value;
}

int Index(const WireField& field) { return static_cast<int>(Number(field, std::numeric_limits<int>::max())); }

bool Flag(const WireField& field) {
    if (field.inData) Malformed("a flag in the data part");
    return field.value != 0;
}

Field LoadField(std::string_view bytes) {
    Field field;
    int64_t builtin = -1, type = -1, tag = -1;
    ForEachField(bytes, [&](const WireField& f) {
        switch (f.tag) {
            case 0: field.name = Text(f); break;
            case 1: builtin = Number(f, std::size(kBuiltinNames) - 1); break;
            case 2: type = Index(f); break;
            case 3: tag = Number(f, kMaxTag); break;
            case 4: field.array = Flag(f); break;
            case 5: field.key = static_cast<int>(Number(f, kMaxTag)); break;
            default: break;  // a later addition to the format
        }
    });
    if (tag < 0) Malformed("the field '" + field.name + "' has no tag");
    field.tag = static_cast<int>(tag);
    if (builtin < 0) {
        if (type < 0) Malformed("the field '" + field.name + "' has no type");
        field.kind = Kind::Struct;
        field.type = static_cast<int>(type);
    } else {
        field.kind = static_cast<Kind>(builtin);
        if (field.kind == Kind::Integer && type > 0) field.scale = type;
        if (field.kind == Kind::String) field.binary = type == 1;
    }
    return field;
}

Type LoadType(std::string_view bytes) {
    Type type;
    ForEachField(bytes, [&](const WireField& f) {
        if (f.tag == 0) type.name = Text(f);
        if (f.tag == 1) ForEachElement(f, [&](std::string_view field) { type.fields.push_back(LoadField(field)); });
    });
    return type;
}

Protocol LoadProtocol(std::string_view bytes) {
    Protocol protocol;
    int64_t tag = -1;
    ForEachField(bytes, [&](const WireField& f) {
        switch (f.tag) {
            case 0: protocol.name = Text(f); break;
            case 1: tag = Index(f); break;
            case 2: protocol.request = Index(f); break;
            case 3: protocol.response = Index(f); break;
            case 4: protocol.confirm = Flag(f); break;
            default: break;
        }
    });
    if (tag < 0) Malformed("the protocol '" + protocol.name + "' has no tag");
    protocol.tag = static_cast<int>(tag);
    return protocol;
}

std::string SaveField(const Field& field) {
    StructWriter writer;
    writer.Data(0, field.name);
    if (field.kind == Kind::Struct) {
        writer.Integer(2, field.type);
    } else {
        writer.Integer(1, static_cast<int64_t>(field.kind));
        if (field.scale > 0) writer.Integer(2, field.scale);
        if (field.binary) writer.Integer(2, 1);
    }
    writer.Integer(3, field.tag);
    if (field.array) writer.Small(4, 1);
    if (field.key >= 0) writer.Integer(5, field.key);
    return writer.Finish();
}

std::string SaveType(const Type& type) {
    StructWriter writer;
    writer.Data(0, type.name);
    std::string fields;
    for (const auto& field : type.fields) AppendBlock(fields, SaveField(field));
    if (!type.fields.empty()) writer.Data(1, fields);
    return writer.Finish();
}

std::string SaveProtocol(const Protocol& protocol) {
    StructWriter writer;
    writer.Data(0, protocol.name);
    writer.Integer(1, protocol.tag);
    if (protocol.request >= 0) writer.Integer(2, protocol.request);
    if (protocol.response >= 0) writer.Integer(3, protocol.response);
    if (protocol.confirm) writer.Small(4, 1);
    return writer.Finish();
}

// The n of integer(n) for a scale of 10^n; 0 when the scale is no such power.
int Decimals(int64_t scale) {
    int n = 0;
    for (; scale > 1 && scale % 10 == 0; scale /= 10) ++n;
    return scale == 1 ? n : 0;
}

}  // namespace

const Field* Type::FieldByTag(int64_t tag) const {
    auto at = std::lower_bound(fields.begin(), fields.end(), tag, [](const Field& f, int64_t t) { return f.tag < t; });
    return at != fields.end() && at->tag == tag ? &*at : nullptr;
}

Schema::Schema(std::vector<Type> types, std::vector<Protocol> protocols)
    : mTypes(std::move(types)), mProtocols(std::move(protocols)) {
    Check();
}

Schema Schema::Load(std::string_view binary) {
    std::vector<Type> types;
    std::vector<Protocol> protocols;
    ForEachField(binary, [&](const WireField& f) {
        if (f.tag == 0) ForEachElement(f, [&](std::string_view type) { types.push_back(LoadType(type)); });
        if (f.tag == 1) ForEachElement(f, [&](std::string_view p) { protocols.push_back(LoadProtocol(p)); });
    });
    return Schema(std::move(types), std::move(protocols));
}

void Schema::Check() {
    const int typeCount = static_cast<int>(mTypes.size());
    for (int i = 0; i < typeCount; ++i) {
        auto& type = mTypes[static_cast<size_t>(i)];
        if (type.name.empty()) Malformed("a type without a name");
        if (!mTypeIndex.emplace(type.name, i).second) Malformed("two types named '" + type.name + "'");
        std::stable_sort(type.fields.begin(), type.fields.end(),
                         [](const Field& a, const Field& b) { return a.tag < b.tag; });
        for (size_t f = 0; f < type.fields.size(); ++f) {
            const Field& field = type.fields[f];
            const std::string where = type.name + "." + field.name;
            if (field.name.empty()) Malformed("a field of " + type.name + " without a name");
            if (f > 0 && type.fields[f - 1].tag == field.tag)
                Malformed("two fields of " + type.name + " with the tag " + std::to_string(field.tag));
            for (size_t g = 0; g < f; ++g)
                if (type.fields[g].name == field.name) Malformed("two fields named " + where);
            if (field.kind == Kind::Struct && (field.type < 0 || field.type >= typeCount))
                Malformed(where + " names the type index " + std::to_string(field.type) + ", which does not exist");
            if (field.scale > 0 && Decimals(field.scale) == 0)
                Malformed(where + " has the decimal scale " + std::to_string(field.scale) + ", not a power of 10");
        }
    }
    // Keys name fields of other types, all known by now.
    for (const auto& type : mTypes)
        for (const auto& field : type.fields) {
            if (field.key < 0) continue;
            const std::string where = type.name + "." + field.name;
            if (field.kind != Kind::Struct || !field.array) Malformed(where + " has a key but is no array of structs");
            const Field* key = mTypes[static_cast<size_t>(field.type)].FieldByTag(field.key);
            if (!key) Malformed(where + " has the key tag " + std::to_string(field.key) + ", which its type lacks");
            if (key->array || (key->kind != Kind::Integer && key->kind != Kind::String && key->kind != Kind::Boolean))
                Malformed(where + " has the key " + key->name + ", which is no integer, string or boolean");
        }
    for (int i = 0; i < static_cast<int>(mProtocols.size()); ++i) {
        const auto& protocol = mProtocols[static_cast<size_t>(i)];
        if (protocol.name.empty()) Malformed("a protocol without a name");
        if (!mProtocolByName.emplace(protocol.name, i).second) Malformed("two protocols named '" + protocol.name + "'");
        if (!mProtocolByTag.emplace(protocol.tag, i).second)
            Malformed("two protocols with the tag " + std::to_string(protocol.tag));
        for (int type : {protocol.request, protocol.response})
            if (type < -1 || type >= typeCount)
                Malformed("the protocol " + protocol.name + " names the type index " + std::to_string(type) +
                          ", which does not exist");
        if (protocol.confirm && protocol.response >= 0)
            Malformed("the protocol " + protocol.name + " has both a response and none");
    }
}

std::string Schema::Save() const {
    std::string types, protocols;
    for (const auto& type : mTypes) AppendBlock(types, SaveType(type));
    for (const auto& protocol : mProtocols) AppendBlock(protocols, SaveProtocol(protocol));
    StructWriter group;
    if (!mTypes.empty()) group.Data(0, types);
    if (!mProtocols.empty()) group.Data(1, protocols);
    return group.Finish();
}

std::string Schema::Describe() const {
    std::string out;
    for (const auto& type : mTypes) {
        out += "." + type.name + " {\n";
        for (const auto& field : type.fields) {
            out += "    " + field.name + " " + std::to_string(field.tag) + " : " + (field.array ? "*" : "");
            if (field.kind == Kind::Struct) {
                out += mTypes[static_cast<size_t>(field.type)].name;
                if (field.key >= 0) out += "(" + KeyOf(field).name + ")";
            } else {
                out += field.binary ? "binary" : kBuiltinNames[static_cast<int>(field.kind)];
                if (field.scale > 0) out += "(" + std::to_string(Decimals(field.scale)) + ")";
            }
            out += "\n";
        }
        out += "}\n";
    }
    for (const auto& protocol : mProtocols) {
        out += protocol.name + " " + std::to_string(protocol.tag) + " {\n";
        if (protocol.request >= 0) out += "    request " + mTypes[static_cast<size_t>(protocol.request)].name + "\n";
        if (protocol.response >= 0) out += "    response " + mTypes[static_cast<size_t>(protocol.response)].name + "\n";
        if (protocol.confirm) out += "    response nil\n";
        out += "}\n";
    }
    return out;
}

const Type* Schema::FindType(std::string_view name) const {
    auto at = mTypeIndex.find(name);
    return at == mTypeIndex.end() ? nullptr : &mTypes[static_cast<size_t>(at->second)];
}

const Protocol* Schema::FindProtocol(std::string_view name) const {
    auto at = mProtocolByName.find(name);
    return at == mProtocolByName.end() ? nullptr : &mProtocols[static_cast<size_t>(at->second)];
}

const Protocol* Schema::FindProtocol(int64_t tag) const {
    auto at = mProtocolByTag.find(tag);
    return at == mProtocolByTag.end() ? nullptr : &mProtocols[static_cast<size_t>(at->second)];
}

}  // namespace host::platform::sproto
