#include "platform/templates/ObjectField.h"

#include <algorithm>

namespace host::platform {

SceneObject* ObjectField::Follow(SceneObject& from, std::string_view path) {
    SceneObject* at = &from;
    // Up first, then down by names.
    while (at && (path == ".." || path.starts_with("../"))) {
        at = at->Parent();
        path.remove_prefix(std::min<size_t>(path.size(), 3));
    }
    return at ? at->Find(path) : nullptr;
}

}  // namespace host::platform
