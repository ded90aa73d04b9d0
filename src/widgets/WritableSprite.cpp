/*
 * Builds a new texture from the source's name, size and pixels, and a sprite that shares its
 * ownership with the returned struct; without a source texture both pointers are null.
 */
#include "widgets/WritableSprite.h"

namespace host {

WritableSprite WritableSprite::CopyOf(const platform::Sprite& source) {
    if (!source.texture) return {};
    const platform::Texture& from = *source.texture;
    auto texture = std::make_shared<platform::Texture>(from.Name(), from.Width(), from.Height(), from.Pixels());
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->name = source.name;
    sprite->rect = source.rect;
    sprite->pivot = source.pivot;
    sprite->texture = texture;
    return {std::move(texture), std::move(sprite)};
}

}  // namespace host
