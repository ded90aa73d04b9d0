#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SprotoTestSchema.h"
#include "platform/sproto/SprotoWire.h"

namespace host::platform::sproto {
namespace {

using testing::HasSubstr;
using namespace test;

TEST(SprotoSchema, LoadsWhatItSaves) {
    const Schema schema = ExampleSchema();
    const Schema loaded = Schema::Load(schema.Save());
    EXPECT_EQ(loaded.Describe(), schema.Describe());
    EXPECT_EQ(loaded.Save(), schema.Save());

    const Type* kinds = loaded.FindType("Kinds");
    ASSERT_NE(kinds, nullptr);
    const Field* byName = kinds->FieldByTag(13);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(loaded.KeyOf(*byName).name, "name");
    EXPECT_EQ(kinds->FieldByTag(5)->scale, 100);
    EXPECT_TRUE(kinds->FieldByTag(3)->binary);
    EXPECT_EQ(kinds->FieldByTag(40000)->name, "far");
    EXPECT_EQ(kinds->FieldByTag(15), nullptr);
    EXPECT_EQ(loaded.FindProtocol(2)->name, "ping");
    EXPECT_TRUE(loaded.FindProtocol("ping")->confirm);
    EXPECT_EQ(loaded.FindProtocol("nothing"), nullptr);
}

TEST(SprotoSchema, DescribesItselfInTheSchemaLanguage) {
    const Schema schema({{"Item", {Scalar("id", 0, Kind::Integer), Decimal("price", 2, 1000)}},
                         {"Bag", {MapOf(StructOf("items", 1, 0), 0), ArrayOf(Binary("blobs", 2))}}},
                        {{"open", 7, 1, -1, true}});
    EXPECT_EQ(schema.Describe(),
              ".Item {\n    id 0 : integer\n    price 2 : integer(3)\n}\n"
              ".Bag {\n    items 1 : *Item(id)\n    blobs 2 : *binary\n}\n"
              "open 7 {\n    request Bag\n    response nil\n}\n");
}

TEST(SprotoSchema, RefusesInconsistentSchemas) {
    const struct {
        const char* error;
        std::function<void(std::vector<Type>&, std::vector<Protocol>&)> spoil;
    } cases[] = {
        {"two types named 'Person'", [](auto& types, auto&) { types[kData].name = "Person"; }},
        {"a type without a name", [](auto& types, auto&) { types[kData].name = ""; }},
        {"two fields of Person with the tag 1", [](auto& types, auto&) { types[kPerson].fields[2].tag = 1; }},
        {"two fields named Person.name", [](auto& types, auto&) { types[kPerson].fields[1].name = "name"; }},
        {"Person.children names the type index 9", [](auto& types, auto&) { types[kPerson].fields[3].type = 9; }},
        {"not a power of 10", [](auto& types, auto&) { types[kKinds].fields[5].scale = 15; }},
        {"Kinds.byName has the key tag 7", [](auto& types, auto&) { types[kKinds].fields[13].key = 7; }},
        {"Kinds.byName has the key children", [](auto& types, auto&) { types[kKinds].fields[13].key = 3; }},
        {"Kinds.child has a key", [](auto& types, auto&) { types[kKinds].fields[6].key = 0; }},
        {"two protocols named 'login'", [](auto&, auto& protocols) { protocols[1].name = "login"; }},
        {"two protocols with the tag 1", [](auto&, auto& protocols) { protocols[2].tag = 1; }},
        {"names the type index 9", [](auto&, auto& protocols) { protocols[0].response = 9; }},
        {"has both a response and none", [](auto&, auto& protocols) { protocols[0].confirm = true; }},
    };
    for (const auto& c : cases) {
        const Schema good = ExampleSchema();
        std::vector<Type> types = good.Types();
        std::vector<Protocol> protocols = {*good.FindProtocol(1), *good.FindProtocol(2), *good.FindProtocol(3)};
        c.spoil(types, protocols);
        try {
            Schema(std::move(types), std::move(protocols));
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const SprotoError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
}

// Every cut of a binary schema short of its end is refused, never read past.
TEST(SprotoSchema, RefusesTruncatedBinaries) {
    const std::string binary = ExampleSchema().Save();
    for (size_t size = 0; size < binary.size(); ++size) {
        EXPECT_THROW(Schema::Load(binary.substr(0, size)), SprotoError) << size << " bytes";
    }
}

TEST(SprotoSchema, RefusesMalformedBinaries) {
    auto field = [](std::function<void(StructWriter&)> write) {
        StructWriter f;
        write(f);
        std::string fields, type;
        AppendBlock(fields, f.Finish());
        StructWriter t;
        t.Data(0, "T");
        t.Data(1, fields);
        AppendBlock(type, t.Finish());
        StructWriter group;
        group.Data(0, type);
        return group.Finish();
    };
    const struct {
        std::string binary;
        const char* error;
    } cases[] = {
        {field([](StructWriter& f) { f.Data(0, "x"); }), "the field 'x' has no tag"},
        {field([](StructWriter& f) {
             f.Data(0, "x");
             f.Integer(3, 1);
         }),
         "the field 'x' has no type"},
        {field([](StructWriter& f) {
             f.Data(0, "x");
             f.Integer(1, 4);
             f.Integer(3, 1);
         }),
         "out of range"},
        {field([](StructWriter& f) {
             f.Data(0, "x");
             f.Integer(1, 0);
             f.Integer(3, 70000);
         }),
         "out of range"},
        {field([](StructWriter& f) {
             f.Small(0, 1);
             f.Integer(1, 0);
             f.Integer(3, 1);
         }),
         "a name is a small value"},
        {field([](StructWriter& f) {
             f.Data(0, "x");
             f.Integer(1, 0);
             f.Integer(3, 1);
             f.Data(4, "y");
         }),
         "a flag in the data part"},
        {field([](StructWriter& f) {
             f.Data(0, "x");
             f.Integer(1, 0);
             f.Data(3, "abc");
         }),
         "an integer of 3 bytes"},
    };
    for (const auto& c : cases) {
        try {
            Schema::Load(c.binary);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const SprotoError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
}

}  // namespace
}  // namespace host::platform::sproto
