/*
 * Registers the four edge widths as plain fields, so scripts write them with no setter in between.
 */
#include "widgets/RectOffset.h"

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(RectOffset) {
    type.Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

}  // namespace host
