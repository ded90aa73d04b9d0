/*
 * Cuts the flat sprite list into rows on the first lookup and serves later lookups from that map,
 * so once rows exist, changes to the sheet or the counts have no effect.
 */
#include "world/CharacterData.h"

#include <stdexcept>
#include <string>

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE(CharacterData) {
    type.Field("hCount", &CharacterData::hCount)
        .Field("vCount", &CharacterData::vCount);
}

namespace {
const platform::AssetField::Registrar kSprites{CharacterData::StaticType(), "sprites", &CharacterData::sprites};
}

const platform::SpriteList& CharacterData::GetSprites(int dir) {
    if (m_Dict.empty()) {
        for (int r = 0; r < vCount; ++r) {
            auto& row = m_Dict[r];
            for (int i = 0; i < hCount; ++i) {
                // Row 2, frame 1 with hCount 4 is sprite 9; past the sheet's end a null fills the
                // place, keeping each row hCount long.
                const auto k = static_cast<std::size_t>(r * hCount + i);
                row.push_back(k < sprites.size() ? sprites[k] : nullptr);
            }
        }
    }
    const auto row = m_Dict.find(dir);
    if (row == m_Dict.end()) throw std::out_of_range("CharacterData has no row " + std::to_string(dir));
    return row->second;
}

}  // namespace host
