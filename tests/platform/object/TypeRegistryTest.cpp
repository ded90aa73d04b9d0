#include "platform/object/TypeInfo.h"

#include <gtest/gtest.h>

namespace host::platform {
namespace {

TypeInfo Named(const char* name) {
    TypeInfo type;
    type.name = name;
    return type;
}

TEST(TypeRegistryTest, AScopedRegistrationHoldsItsClassesForItsLifetime) {
    const TypeInfo first = Named("ScopedFirst");
    const TypeInfo second = Named("ScopedSecond");
    {
        const ScopedTypeRegistration registration{first, second};
        EXPECT_EQ(TypeRegistry::Find("ScopedFirst"), &first);
        EXPECT_EQ(TypeRegistry::Find("ScopedSecond"), &second);
    }
    EXPECT_EQ(TypeRegistry::Find("ScopedFirst"), nullptr);
    EXPECT_EQ(TypeRegistry::Find("ScopedSecond"), nullptr);
}

TEST(TypeRegistryTest, ANestedRegistrationGivesTheNameBackToTheClassBefore) {
    const TypeInfo outer = Named("ScopedShared");
    const TypeInfo inner = Named("ScopedShared");
    const ScopedTypeRegistration registration{outer};
    {
        const ScopedTypeRegistration again{outer};
        const ScopedTypeRegistration shadow{inner};
        EXPECT_EQ(TypeRegistry::Find("ScopedShared"), &inner);
    }
    EXPECT_EQ(TypeRegistry::Find("ScopedShared"), &outer);
}

TEST(TypeRegistryTest, RemovingAClassLeavesItsNameToAnotherThatTookIt) {
    const TypeInfo kept = Named("ScopedKept");
    const TypeInfo other = Named("ScopedKept");
    const ScopedTypeRegistration registration{kept};
    TypeRegistry::Remove(other);
    EXPECT_EQ(TypeRegistry::Find("ScopedKept"), &kept);
}

}  // namespace
}  // namespace host::platform
