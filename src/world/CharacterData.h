#pragma once

#include <map>

#include "platform/scene/Component.h"
#include "platform/templates/AssetField.h"

namespace host {

// A character's frames by direction: one flat sheet, row after row, in the
// direction order down, left, right, up.
class CharacterData : public platform::Component {
    HOST_OBJECT(CharacterData, platform::Component)

public:
    int hCount = 4;  // frames per direction
    int vCount = 4;  // directions
    platform::SpriteList sprites;

    // The frames of row `dir`, cut from the sheet on first use. A row the
    // sheet does not have is an error.
    const platform::SpriteList& GetSprites(int dir);

private:
    std::map<int, platform::SpriteList> m_Dict;
};

}  // namespace host
