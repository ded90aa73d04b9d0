#include "platform/RawImage.h"

#include "platform/AssetField.h"

namespace host::platform {

HOST_DESCRIBE(RawImage) {}
static const AssetField::Registrar kRawImageTexture(RawImage::StaticType(), "texture", &RawImage::texture);

}  // namespace host::platform
