#pragma once

#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>

namespace host::platform::pb {

namespace gpb = google::protobuf;

// A script error raised once the C++ frames that found it have unwound.
class PbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends what libprotobuf logs to the host's log from now on (once a process).
void RouteLibprotobufLog();

// What libprotobuf logs while one of these is alive goes into `text` instead
// of the host's log: the reasons of a parse or build failure become part of
// the script error rather than lines on standard error.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text;

private:
    LogCapture* mOuter;
};

struct TypeInfo;

// The names of an enum's values as Lua strings, by value index, from slot
// firstName of the session table; byName holds {name = number}.
struct EnumInfo {
    const gpb::EnumDescriptor* descriptor;
    int firstName;
    int byName;
};

struct FieldInfo {
    const gpb::FieldDescriptor* descriptor;
    gpb::FieldDescriptor::CppType kind;
    bool repeated;
    bool map;
    int name;                     // slot of the field's name in the session table
    TypeInfo* message = nullptr;  // the message or map entry type
    EnumInfo* enumInfo = nullptr;
    bool defaulted = false;  // a decode with defaults gives it when absent: singular, no message, no oneof
    bool zeroUnset = false;  // a proto3 field without presence in the schema as written: 0 is not set
};

struct OneofInfo {
    const gpb::OneofDescriptor* descriptor;
    int name;
};

// A message type resolved once: its fields with their names as Lua strings.
struct TypeInfo {
    const gpb::Descriptor* descriptor;
    const gpb::Message* prototype;
    std::vector<FieldInfo> fields;
    std::vector<OneofInfo> oneofs;
    bool proto3;
};

// The loaded files and what is cached of their types. The cached Lua values
// (names, enum tables, the type lookup by name) live in one session table
// in the registry, dropped whenever the pool is rebuilt.
class Schema {
public:
    struct LoadResult {
        bool ok;
        size_t position;
        std::string why;
    };

    explicit Schema(lua_State* L);
    ~Schema();
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    LoadResult Load(lua_State* L, std::string_view data);
    void Clear(lua_State* L);
    void Hide(lua_State* L, std::string_view name);

    // Pushes the session table.
    void PushSession(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, mSession); }
    // The message type named by the string at `index`, through the session
    // table at `session`; nullptr when there is none.
    TypeInfo* FindType(lua_State* L, int session, int index);
    const gpb::Descriptor* FindMessage(std::string_view name) const;
    const gpb::EnumDescriptor* FindEnum(std::string_view name) const;
    // Every loaded message, map entry and enum type, by full name.
    std::vector<std::string> TypeNames() const;
    gpb::MessageFactory& Factory() { return *mFactory; }

private:
    struct File {
        std::string bytes;               // as loaded
        gpb::FileDescriptorProto proto;  // as built: proto3 scalars with presence
        std::vector<std::string> givenPresence;  // the full names of those fields
    };

    // Collects what the pool finds wrong while it builds files; every pool
    // reports into it, also when it builds a file on demand.
    class BuildErrors final : public gpb::DescriptorPool::ErrorCollector {
    public:
        void AddError(const std::string& filename, const std::string& element, const gpb::Message* descriptor,
                      ErrorLocation location, const std::string& message) override;
        std::string text;
    };

    TypeInfo* Type(lua_State* L, const gpb::Descriptor* descriptor);
    EnumInfo* Enum(lua_State* L, const gpb::EnumDescriptor* descriptor);
    int StoreString(lua_State* L, const std::string& text);
    int Store(lua_State* L);  // pops a value into the next free slot of the session table
    // Drops the caches and the session table and starts a pool over the database.
    void Rebuild(lua_State* L, std::map<std::string, File> files, std::unique_ptr<gpb::SimpleDescriptorDatabase> database);

    BuildErrors mErrors;
    std::map<std::string, File> mFiles;
    std::set<std::string> mHidden;
    std::set<std::string> mGivenPresence;  // of every loaded file
    // Destroyed from the bottom up: the caches before the factory of their
    // prototypes, the factory before the pool, the pool before its database.
    std::unique_ptr<gpb::SimpleDescriptorDatabase> mDatabase;
    std::unique_ptr<gpb::DescriptorPool> mPool;
    std::unique_ptr<gpb::DynamicMessageFactory> mFactory;
    std::unordered_map<const gpb::Descriptor*, std::unique_ptr<TypeInfo>> mTypes;
    std::unordered_map<const gpb::EnumDescriptor*, std::unique_ptr<EnumInfo>> mEnums;
    int mSession = LUA_NOREF;
    int mNextSlot = 1;
};

}  // namespace host::platform::pb
