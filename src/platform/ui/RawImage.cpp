#include "platform/ui/RawImage.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/templates/AssetField.h"

namespace host::platform {

HOST_DESCRIBE(RawImage) {}
static const AssetField::Registrar kRawImageTexture(RawImage::StaticType(), "texture", &RawImage::texture);

}  // namespace host::platform
