#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "platform/object/TypeInfo.h"

namespace host::platform {

// The fields of a kind F that classes register by type beside their
// descriptions (asset fields, object fields), found by name through a
// type's bases. F has a `name`; a kind derives from FieldRegistry<F>.
template <class F>
class FieldRegistry {
public:
    // The field of that name of the type or of one of its bases, or null.
    static const F* Find(const TypeInfo& type, std::string_view name) {
        for (const TypeInfo* t = &type; t; t = t->base)
            if (auto it = Fields().find(t); it != Fields().end())
                for (const F& field : it->second)
                    if (field.name == name) return &field;
        return nullptr;
    }
    // Every field of the type and its bases.
    static std::vector<const F*> All(const TypeInfo& type) {
        std::vector<const F*> all;
        for (const TypeInfo* t = &type; t; t = t->base)
            if (auto it = Fields().find(t); it != Fields().end())
                for (const F& field : it->second) all.push_back(&field);
        return all;
    }

protected:
    static void Add(const TypeInfo& type, F field) { Fields()[&type].push_back(std::move(field)); }

private:
    static std::map<const TypeInfo*, std::vector<F>>& Fields() {
        static std::map<const TypeInfo*, std::vector<F>> fields;
        return fields;
    }
};

}  // namespace host::platform
