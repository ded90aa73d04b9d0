#include "platform/pb/PbSchema.h"

#include <climits>
#include <mutex>
#include <utility>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/wire_format_lite.h>

#include "platform/base/Log.h"

namespace host::platform::pb {
namespace {

thread_local LogCapture* gCapture = nullptr;

// libprotobuf's own messages (a parse refused for bad UTF-8, a database
// refusing a clashing file) go to the innermost capture, else to the log.
void RouteLog(gpb::LogLevel level, const char*, int, const std::string& message) {
    if (gCapture) {
        if (!gCapture->text.empty()) gCapture->text += "; ";
        gCapture->text += message;
        return;
    }
    const LogLevel ours = level >= gpb::LOGLEVEL_ERROR     ? LogLevel::Error
                          : level == gpb::LOGLEVEL_WARNING ? LogLevel::Warning
                                                           : LogLevel::Info;
    Log::Write(ours, "libprotobuf: " + message);
}

std::string_view WithoutDot(std::string_view name) { return name.starts_with('.') ? name.substr(1) : name; }

// Calls visit with the full name of every message (map entries too) and enum of a file.
template <class Visit>
void ForEachType(const gpb::Descriptor* message, const Visit& visit) {
    visit(message->full_name());
    for (int i = 0; i < message->nested_type_count(); ++i) ForEachType(message->nested_type(i), visit);
    for (int i = 0; i < message->enum_type_count(); ++i) visit(message->enum_type(i)->full_name());
}

template <class Visit>
void ForEachType(const gpb::FileDescriptor* file, const Visit& visit) {
    for (int i = 0; i < file->message_type_count(); ++i) ForEachType(file->message_type(i), visit);
    for (int i = 0; i < file->enum_type_count(); ++i) visit(file->enum_type(i)->full_name());
}

bool NameTaken(const gpb::DescriptorProto& message, const std::string& name) {
    for (const auto& field : message.field())
        if (field.name() == name) return true;
    for (const auto& oneof : message.oneof_decl())
        if (oneof.name() == name) return true;
    for (const auto& nested : message.nested_type())
        if (nested.name() == name) return true;
    for (const auto& enumType : message.enum_type()) {
        if (enumType.name() == name) return true;
        for (const auto& value : enumType.value())
            if (value.name() == name) return true;
    }
    return false;
}

// libprotobuf's reflection tells whether a proto3 field without presence is
// set by comparing its value with zero, for every field each time it
// serializes; declared "optional" it has a bit to test instead. The encoder
// leaves such a field unset when its value is zero, so the bytes stay those
// of the schema as written. Adds the fields' full names to `given`.
void GivePresence(gpb::DescriptorProto& message, const std::string& scope, std::vector<std::string>& given) {
    if (message.options().map_entry()) return;
    const std::string name = scope + message.name();
    for (auto& nested : *message.mutable_nested_type()) GivePresence(nested, name + ".", given);
    for (auto& field : *message.mutable_field()) {
        using Field = gpb::FieldDescriptorProto;
        if (field.label() != Field::LABEL_OPTIONAL || field.has_oneof_index() || field.proto3_optional() ||
            !field.has_type() || field.type() == Field::TYPE_MESSAGE || field.type() == Field::TYPE_GROUP)
            continue;
        // The oneof protoc makes for an "optional" field, named as protoc names it.
        std::string oneof = "_" + field.name();
        while (NameTaken(message, oneof)) oneof = "X" + oneof;
        field.set_oneof_index(message.oneof_decl_size());
        field.set_proto3_optional(true);
        message.add_oneof_decl()->set_name(oneof);
        given.push_back(name + "." + field.name());
    }
}

}  // namespace

void RouteLibprotobufLog() {
    static std::once_flag installed;
    std::call_once(installed, [] { gpb::SetLogHandler(&RouteLog); });
}

LogCapture::LogCapture() : mOuter(gCapture) {
    RouteLibprotobufLog();
    gCapture = this;
}

LogCapture::~LogCapture() { gCapture = mOuter; }

void Schema::BuildErrors::AddError(const std::string& filename, const std::string& element, const gpb::Message*,
                                   ErrorLocation, const std::string& message) {
    if (!text.empty()) text += "; ";
    text += filename + ": " + (element.empty() ? "" : element + ": ") + message;
}

Schema::Schema(lua_State* L) { Rebuild(L, {}, std::make_unique<gpb::SimpleDescriptorDatabase>()); }

Schema::~Schema() = default;

Schema::LoadResult Schema::Load(lua_State* L, std::string_view data) {
    if (data.size() > INT_MAX) return {false, 0, "descriptor set too large"};
    LogCapture capture;
    auto files = mFiles;
    std::vector<std::pair<std::string, size_t>> loaded;  // the set's files, where each starts
    bool changed = false;
    gpb::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
    for (;;) {
        const auto at = static_cast<size_t>(in.CurrentPosition());
        const uint32_t tag = in.ReadTag();
        if (tag == 0) {
            if (at != data.size()) return {false, at, "malformed descriptor set"};
            break;
        }
        using gpb::internal::WireFormatLite;
        if (tag != WireFormatLite::MakeTag(1, WireFormatLite::WIRETYPE_LENGTH_DELIMITED)) {
            if (!WireFormatLite::SkipField(&in, tag)) return {false, at, "malformed descriptor set"};
            continue;
        }
        File file;
        uint32_t length = 0;
        if (!in.ReadVarint32(&length) || !in.ReadString(&file.bytes, static_cast<int>(length)))
            return {false, at, "truncated file descriptor"};
        if (!file.proto.ParseFromString(file.bytes))
            return {false, at, "malformed file descriptor" + (capture.text.empty() ? "" : ": " + capture.text)};
        if (file.proto.syntax() == "proto3") {
            const std::string scope = file.proto.package().empty() ? "" : file.proto.package() + ".";
            for (auto& message : *file.proto.mutable_message_type()) GivePresence(message, scope, file.givenPresence);
        }
        const std::string name = file.proto.name();
        loaded.emplace_back(name, at);
        auto old = files.find(name);
        if (old != files.end() && old->second.bytes == file.bytes) continue;
        files.insert_or_assign(name, std::move(file));
        changed = true;
    }
    if (changed) {
        // A fresh database and pool over the old files and the new ones: a
        // pool cannot take back a file, and one that fails leaves the
        // schema as it was.
        auto database = std::make_unique<gpb::SimpleDescriptorDatabase>();
        for (const auto& [name, file] : files) {
            if (database->Add(file.proto)) continue;
            size_t at = 0;
            for (const auto& [loadedName, position] : loaded)
                if (loadedName == name) at = position;
            return {false, at, capture.text.empty() ? name + ": cannot be added" : capture.text};
        }
        mErrors.text.clear();
        {
            gpb::DescriptorPool pool(database.get(), &mErrors);
            for (const auto& [name, at] : loaded)
                if (!pool.FindFileByName(name)) return {false, at, mErrors.text};
        }
        Rebuild(L, std::move(files), std::move(database));
    }
    for (const auto& [name, at] : loaded)
        if (const gpb::FileDescriptor* file = mPool->FindFileByName(name))
            ForEachType(file, [this](const std::string& type) { mHidden.erase(type); });
    return {true, data.size(), ""};
}

void Schema::Clear(lua_State* L) {
    mHidden.clear();
    Rebuild(L, {}, std::make_unique<gpb::SimpleDescriptorDatabase>());
}

void Schema::Hide(lua_State* L, std::string_view name) {
    const std::string full(WithoutDot(name));
    mHidden.insert(full);
    PushSession(L);
    for (const std::string& key : {full, "." + full}) {
        lua_pushlstring(L, key.data(), key.size());
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void Schema::Rebuild(lua_State* L, std::map<std::string, File> files,
                     std::unique_ptr<gpb::SimpleDescriptorDatabase> database) {
    mTypes.clear();
    mEnums.clear();
    mFactory.reset();
    mPool.reset();
    mDatabase = std::move(database);
    mPool = std::make_unique<gpb::DescriptorPool>(mDatabase.get(), &mErrors);
    mFactory = std::make_unique<gpb::DynamicMessageFactory>(mPool.get());
    mFiles = std::move(files);
    mGivenPresence.clear();
    for (const auto& [name, file] : mFiles) mGivenPresence.insert(file.givenPresence.begin(), file.givenPresence.end());
    luaL_unref(L, LUA_REGISTRYINDEX, mSession);
    lua_newtable(L);
    mSession = luaL_ref(L, LUA_REGISTRYINDEX);
    mNextSlot = 1;
}

TypeInfo* Schema::FindType(lua_State* L, int session, int index) {
    lua_pushvalue(L, index);
    lua_rawget(L, session);
    void* cached = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (cached) return static_cast<TypeInfo*>(cached);
    if (lua_type(L, index) != LUA_TSTRING) return nullptr;
    size_t length = 0;
    const char* name = lua_tolstring(L, index, &length);
    const gpb::Descriptor* descriptor = FindMessage({name, length});
    if (!descriptor) return nullptr;
    TypeInfo* type = Type(L, descriptor);
    lua_pushvalue(L, index);
    lua_pushlightuserdata(L, type);
    lua_rawset(L, session);
    return type;
}

const gpb::Descriptor* Schema::FindMessage(std::string_view name) const {
    const std::string full(WithoutDot(name));
    return mHidden.contains(full) ? nullptr : mPool->FindMessageTypeByName(full);
}

const gpb::EnumDescriptor* Schema::FindEnum(std::string_view name) const {
    const std::string full(WithoutDot(name));
    return mHidden.contains(full) ? nullptr : mPool->FindEnumTypeByName(full);
}

std::vector<std::string> Schema::TypeNames() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : mFiles)
        if (const gpb::FileDescriptor* descriptor = mPool->FindFileByName(name))
            ForEachType(descriptor, [&](const std::string& type) {
                if (!mHidden.contains(type)) names.push_back(type);
            });
    return names;
}

TypeInfo* Schema::Type(lua_State* L, const gpb::Descriptor* descriptor) {
    auto& entry = mTypes[descriptor];
    if (entry) return entry.get();
    entry = std::make_unique<TypeInfo>();
    // Entered before its fields, so that a type that contains itself finds itself.
    TypeInfo* type = entry.get();
    type->descriptor = descriptor;
    type->prototype = mFactory->GetPrototype(descriptor);
    type->proto3 = descriptor->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3;
    type->fields.reserve(static_cast<size_t>(descriptor->field_count()));
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const gpb::FieldDescriptor* field = descriptor->field(i);
        FieldInfo info{field, field->cpp_type(), field->is_repeated(), field->is_map(), StoreString(L, field->name())};
        if (info.kind == gpb::FieldDescriptor::CPPTYPE_MESSAGE) info.message = Type(L, field->message_type());
        if (info.kind == gpb::FieldDescriptor::CPPTYPE_ENUM) info.enumInfo = Enum(L, field->enum_type());
        info.defaulted = !info.repeated && !info.message && !field->real_containing_oneof();
        info.zeroUnset = mGivenPresence.contains(field->full_name());
        type->fields.push_back(info);
    }
    for (int i = 0; i < descriptor->real_oneof_decl_count(); ++i) {
        const gpb::OneofDescriptor* oneof = descriptor->oneof_decl(i);  // the real ones come first
        type->oneofs.push_back({oneof, StoreString(L, oneof->name())});
    }
    return type;
}

EnumInfo* Schema::Enum(lua_State* L, const gpb::EnumDescriptor* descriptor) {
    auto& entry = mEnums[descriptor];
    if (entry) return entry.get();
    entry = std::make_unique<EnumInfo>(EnumInfo{descriptor, mNextSlot, 0});
    EnumInfo* info = entry.get();
    for (int i = 0; i < descriptor->value_count(); ++i) StoreString(L, descriptor->value(i)->name());
    lua_createtable(L, 0, descriptor->value_count());
    for (int i = 0; i < descriptor->value_count(); ++i) {
        const std::string& name = descriptor->value(i)->name();
        lua_pushlstring(L, name.data(), name.size());
        lua_pushnumber(L, descriptor->value(i)->number());
        lua_rawset(L, -3);
    }
    info->byName = Store(L);
    return info;
}

int Schema::StoreString(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return Store(L);
}

int Schema::Store(lua_State* L) {
    const int slot = mNextSlot++;
    PushSession(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
    return slot;
}

}  // namespace host::platform::pb
