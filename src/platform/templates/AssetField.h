#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/object/TypeInfo.h"
#include "platform/templates/FieldRegistry.h"

namespace host::platform {

// Frames of an animation, tiles of a map: sprites in order, each possibly
// none when its reference could not be had.
using SpriteList = std::vector<std::shared_ptr<const Sprite>>;

// What an asset field holds once its reference is resolved.
using AssetValue = std::variant<std::shared_ptr<const Sprite>, std::shared_ptr<const Texture>, SpriteList>;

// A component field that holds an asset rather than a plain value (an
// Image's sprite, a RawImage's texture, a tile map's tiles). Templates set
// it from a reference to the asset by path, or an array of sprite
// references for a list; the classes with such fields register them once:
//   const AssetField::Registrar kSprite(Image::StaticType(), "sprite", &Image::sprite);
struct AssetField : FieldRegistry<AssetField> {
    std::string name;
    std::size_t kind;  // the AssetValue alternative it takes
    std::function<void(Object&, const AssetValue&)> set;
    std::function<void(Object& to, const Object& from)> copy;


    struct Registrar {
        template <class T, class A>
        Registrar(const TypeInfo& type, std::string name, std::shared_ptr<const A> T::*member) {
            Add(type, AssetField{{}, std::move(name), AssetValue(std::shared_ptr<const A>()).index(),
                                 [member](Object& o, const AssetValue& v) {
                                     static_cast<T&>(o).*member = std::get<std::shared_ptr<const A>>(v);
                                 },
                                 [member](Object& to, const Object& from) {
                                     static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
                                 }});
        }
        template <class T>
        Registrar(const TypeInfo& type, std::string name, SpriteList T::*member) {
            Add(type, AssetField{{}, std::move(name), AssetValue(SpriteList()).index(),
                                 [member](Object& o, const AssetValue& v) {
                                     static_cast<T&>(o).*member = std::get<SpriteList>(v);
                                 },
                                 [member](Object& to, const Object& from) {
                                     static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
                                 }});
        }
    };
};

}  // namespace host::platform
