#include "TiledMaps.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace host::gamepack {
namespace {

using json = nlohmann::ordered_json;

// Tiled keeps a tile's flips in the top bits of its global id.
constexpr std::uint32_t kFlipBits = 0xF0000000u;

class Importer {
public:
    Importer(const std::string& mapName, const TiledMaps::Read& read) : mName(mapName), mRead(read) {}

    TiledMaps::Import Run(const std::string& text) {
        const json map = Parse(text, mName);
        if (!map.is_object()) Fail(mName, "a Tiled map must be a JSON object");
        if (Text(map, "orientation", mName, "orthogonal") != "orthogonal")
            Fail(mName, "only orthogonal maps can be imported, not " + map["orientation"].get<std::string>());
        if (map.value("infinite", false)) Fail(mName, "infinite maps cannot be imported; make the map finite");
        mWidth = Positive(map, "width", mName);
        mHeight = Positive(map, "height", mName);
        mTileWidth = Positive(map, "tilewidth", mName);
        mTileHeight = Positive(map, "tileheight", mName);
        for (const auto& tileset : Array(map, "tilesets", mName)) AddTileset(tileset);

        const std::string stem = Stem(mName);
        json root = {{"name", stem},
                     {"components", json::array({{{"type", "BoxCollider2D"},
                                                  {"size", {mWidth, mHeight}},
                                                  {"offset", {mWidth / 2.0, mHeight / 2.0}}}})},
                     {"children", json::array()}};
        int order = 0;
        for (const auto& layer : Array(map, "layers", mName)) {
            if (!layer.is_object()) Fail(mName, "a layer must be a JSON object");
            const std::string type = Text(layer, "type", mName, "");
            const std::string name = Text(layer, "name", mName, "layer");
            if (type == "tilelayer")
                root["children"].push_back(TileLayer(layer, name, order++));
            else if (type == "objectgroup")
                root["children"].push_back(ObjectLayer(layer, name));
            else
                Fail(mName,
                     "the layer " + name + " is a " + type + "; only tile layers and object layers are imported");
        }
        TiledMaps::Import result{TiledMaps::TemplateName(mName), root.dump(1, ' '), {}};
        for (auto& [key, sprite] : mUsed) result.sprites.push_back(sprite);
        return result;
    }

private:
    struct Tileset {
        std::uint32_t firstGid;
        std::string source;  // the file it was read from, for messages
        std::string picture;
        int columns, count, tileWidth, tileHeight, margin, spacing, imageHeight;
    };

    [[noreturn]] static void Fail(const std::string& file, const std::string& why) {
        throw std::runtime_error(file + ": " + why);
    }

    static json Parse(const std::string& text, const std::string& file) {
        try {
            return json::parse(text);
        } catch (const json::exception& e) {
            Fail(file, e.what());
        }
    }

    static std::string Text(const json& j, const char* key, const std::string& file, const char* otherwise) {
        auto it = j.find(key);
        if (it == j.end()) return otherwise;
        if (!it->is_string()) Fail(file, std::string("\"") + key + "\" must be a string");
        return it->get<std::string>();
    }

    static int Integer(const json& j, const char* key, const std::string& file, int otherwise) {
        auto it = j.find(key);
        if (it == j.end()) return otherwise;
        if (!it->is_number_integer()) Fail(file, std::string("\"") + key + "\" must be a whole number");
        return it->get<int>();
    }

    static int Positive(const json& j, const char* key, const std::string& file) {
        const int value = Integer(j, key, file, 0);
        if (value <= 0 || value > 65536)
            Fail(file, std::string("\"") + key + "\" must be a whole number from 1 to 65536");
        return value;
    }

    static double Number(const json& j, const char* key, const std::string& file) {
        auto it = j.find(key);
        if (it == j.end()) return 0;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            Fail(file, std::string("\"") + key + "\" must be a number");
        return it->get<double>();
    }

    static const json& Array(const json& j, const char* key, const std::string& file) {
        static const json empty = json::array();
        auto it = j.find(key);
        if (it == j.end()) return empty;
        if (!it->is_array()) Fail(file, std::string("\"") + key + "\" must be an array");
        return *it;
    }

    static std::string Stem(const std::string& name) {
        const auto slash = name.rfind('/');
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        return file.substr(0, file.rfind('.'));
    }

    // A path written in a file, as the content name it refers to.
    static std::string Resolve(const std::string& from, const std::string& path) {
        if (path.empty() || path.front() == '/') Fail(from, "\"" + path + "\" must be a path relative to the file");
        std::vector<std::string> parts;
        const auto slash = from.rfind('/');
        std::string joined = (slash == std::string::npos ? "" : from.substr(0, slash + 1)) + path;
        size_t start = 0;
        while (start <= joined.size()) {
            const size_t end = std::min(joined.find('/', start), joined.size());
            const std::string part = joined.substr(start, end - start);
            if (part == "..") {
                if (parts.empty()) Fail(from, "\"" + path + "\" lies outside the content");
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        std::string name;
        for (const auto& part : parts) name += (name.empty() ? "" : "/") + part;
        return name;
    }

    void AddTileset(const json& entry) {
        if (!entry.is_object()) Fail(mName, "a tileset must be a JSON object");
        const int firstGid = Integer(entry, "firstgid", mName, 0);
        if (firstGid <= 0) Fail(mName, "a tileset needs a \"firstgid\" of 1 or more");
        std::string file = mName;
        json external;
        const json* tileset = &entry;
        if (entry.contains("source")) {
            file = Resolve(mName, Text(entry, "source", mName, ""));
            if (!file.ends_with(TiledMaps::kTilesetExtension))
                Fail(mName, "the tileset " + file + " must be a JSON tileset (.tsj)");
            const auto text = mRead(file);
            if (!text) Fail(mName, "the tileset " + file + " is not in the content");
            external = Parse(*text, file);
            if (!external.is_object()) Fail(file, "a tileset must be a JSON object");
            tileset = &external;
        }
        if (!tileset->contains("image"))
            Fail(file, "only tilesets of one picture can be imported, not collections of pictures");
        Tileset t{static_cast<std::uint32_t>(firstGid),
                  file,
                  Resolve(file, Text(*tileset, "image", file, "")),
                  Positive(*tileset, "columns", file),
                  Positive(*tileset, "tilecount", file),
                  Positive(*tileset, "tilewidth", file),
                  Positive(*tileset, "tileheight", file),
                  Integer(*tileset, "margin", file, 0),
                  Integer(*tileset, "spacing", file, 0),
                  Positive(*tileset, "imageheight", file)};
        if (!mRead(t.picture)) Fail(file, "the picture " + t.picture + " is not in the content");
        mTilesets[t.firstGid] = std::move(t);
    }

    // The sprite of a global tile id, as a reference of the template.
    json Reference(std::uint32_t gid, const std::string& layer) {
        if (gid & kFlipBits)
            Fail(mName, "the layer " + layer + " has a flipped or rotated tile; these are not imported");
        auto it = mTilesets.upper_bound(gid);
        if (it == mTilesets.begin()) Fail(mName, "the tile " + std::to_string(gid) + " belongs to no tileset");
        const Tileset& t = std::prev(it)->second;
        const int id = static_cast<int>(gid - t.firstGid);
        if (id >= t.count)
            Fail(mName, "the tile " + std::to_string(gid) + " lies beyond the " + std::to_string(t.count) +
                            " tiles of " + t.source);
        const int column = id % t.columns, row = id / t.columns;
        const float top = static_cast<float>(t.margin + row * (t.tileHeight + t.spacing));
        TiledMaps::TileSprite sprite{t.picture,
                                     "tile_" + std::to_string(id),
                                     {static_cast<float>(t.margin + column * (t.tileWidth + t.spacing)),
                                      static_cast<float>(t.imageHeight) - top - static_cast<float>(t.tileHeight),
                                      static_cast<float>(t.tileWidth), static_cast<float>(t.tileHeight)}};
        if (sprite.rect.y < 0) Fail(t.source, "the tile " + std::to_string(id) + " lies outside the picture");
        mUsed.emplace(sprite.picture + "#" + sprite.name, sprite);
        return {{"asset", sprite.picture}, {"sprite", sprite.name}};
    }

    json TileLayer(const json& layer, const std::string& name, int order) {
        if (layer.contains("encoding") && Text(layer, "encoding", mName, "csv") != "csv")
            Fail(mName, "the layer " + name + " is encoded; save the map with the tile layer format CSV");
        const json& data = Array(layer, "data", mName);
        const int width = Integer(layer, "width", mName, mWidth), height = Integer(layer, "height", mName, mHeight);
        if (width != mWidth || height != mHeight ||
            data.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            Fail(mName, "the layer " + name + " must have a tile for each of the map's " + std::to_string(mWidth) +
                            " x " + std::to_string(mHeight) + " cells");
        // The layer's own tiles, numbered from 1 in the order first met.
        std::map<std::uint32_t, int> numbers;
        json tiles = json::array();
        std::string cells;
        for (size_t i = 0; i < data.size(); ++i) {
            if (!data[i].is_number_unsigned() || data[i].get<std::uint64_t>() > 0xFFFFFFFFu)
                Fail(mName, "the layer " + name + " has a tile that is not a tile id");
            const auto gid = data[i].get<std::uint32_t>();
            int number = 0;
            if (gid != 0) {
                auto [it, added] = numbers.emplace(gid, static_cast<int>(numbers.size()) + 1);
                if (added) tiles.push_back(Reference(gid, name));
                number = it->second;
            }
            cells += (i == 0 ? "" : i % static_cast<size_t>(width) == 0 ? ",\n" : ",") + std::to_string(number);
        }
        const double opacity = layer.contains("opacity") ? Number(layer, "opacity", mName) : 1.0;
        double z = 1;  // behind what stands on the map, whose depth runs from 0
        for (const auto& property : Array(layer, "properties", mName))
            if (property.is_object() && property.value("name", "") == "z") z = Number(property, "value", mName);
        const double dx = Number(layer, "offsetx", mName) / mTileWidth,
                     dy = -Number(layer, "offsety", mName) / mTileHeight;
        return {{"name", name},
                {"active", layer.value("visible", true)},
                {"components", json::array({{{"type", "Transform"}, {"localPosition", {dx, dy, z}}},
                                            {{"type", "TileMap"},
                                             {"width", width},
                                             {"height", height},
                                             {"sortingOrder", order},
                                             {"color", {1, 1, 1, opacity}},
                                             {"tiles", tiles},
                                             {"cells", cells}}})}};
    }

    json ObjectLayer(const json& layer, const std::string& name) {
        json children = json::array();
        for (const auto& object : Array(layer, "objects", mName)) {
            if (!object.is_object()) Fail(mName, "an object of the layer " + name + " must be a JSON object");
            const std::string objectName = Text(object, "name", mName, "");
            const std::string what = "the object " + std::to_string(Integer(object, "id", mName, 0)) +
                                     (objectName.empty() ? "" : " (" + objectName + ")") + " of the layer " + name;
            if (object.value("ellipse", false) || object.value("point", false) || object.contains("gid") ||
                object.contains("polyline") || object.contains("text"))
                Fail(mName, what + " is not a rectangle or a polygon; only those become trigger zones");
            // Tiled measures in pixels from the top-left, y down; cells are units, y up.
            const double x = Number(object, "x", mName) / mTileWidth;
            const double y = mHeight - Number(object, "y", mName) / mTileHeight;
            json collider;
            if (object.contains("polygon")) {
                std::string points;
                for (const auto& p : Array(object, "polygon", mName)) {
                    if (!p.is_object()) Fail(mName, what + " has a point that is not {x, y}");
                    char text[64];
                    std::snprintf(text, sizeof text, "%s%g,%g", points.empty() ? "" : " ",
                                  Number(p, "x", mName) / mTileWidth, -Number(p, "y", mName) / mTileHeight);
                    points += text;
                }
                collider = {{"type", "PolygonCollider2D"}, {"isTrigger", true}, {"points", points}};
            } else {
                const double w = Number(object, "width", mName) / mTileWidth;
                const double h = Number(object, "height", mName) / mTileHeight;
                if (w <= 0 || h <= 0) Fail(mName, what + " has no area");
                collider = {
                    {"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {w, h}}, {"offset", {w / 2, -h / 2}}};
            }
            children.push_back({{"name", objectName.empty() ? "object" : objectName},
                                {"active", object.value("visible", true)},
                                {"components", json::array({{{"type", "Transform"},
                                                             {"localPosition", {x, y, 0}},
                                                             {"localRotation", -Number(object, "rotation", mName)}},
                                                            collider})}});
        }
        return {{"name", name}, {"active", layer.value("visible", true)}, {"children", children}};
    }

    const std::string& mName;
    const TiledMaps::Read& mRead;
    int mWidth = 0, mHeight = 0, mTileWidth = 0, mTileHeight = 0;
    std::map<std::uint32_t, Tileset> mTilesets;  // by first global id
    std::map<std::string, TiledMaps::TileSprite> mUsed;
};

}  // namespace

TiledMaps::Import TiledMaps::Convert(const std::string& mapName, const std::string& text, const Read& read) {
    return Importer(mapName, read).Run(text);
}

std::string TiledMaps::TemplateName(const std::string& mapName) {
    return mapName.substr(0, mapName.size() - std::string_view(kMapExtension).size()) + ".prefab";
}

}  // namespace host::gamepack
