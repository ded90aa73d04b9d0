-- The example's characters: a townsperson of maps/character.prefab walks
-- round a rectangle in the town that world.lua shows, turning to face each
-- side as it goes, and blinks whenever it is back at its first corner.
local Characters = {}

local SPEED = 1.5 -- cells a second
local CORNERS = {{x = 2, y = 2, z = 0}, {x = 7, y = 2, z = 0}, {x = 7, y = 5, z = 0}, {x = 2, y = 5, z = 0}}

function Characters.Show(town)
    local go = LuaHelper.GetAssetManager():LoadAsset("maps/character.prefab"):Instantiate(town.transform)
    go.name = "Townsperson"
    local walker = go:GetComponent("CharacterAnimation")
    walker.Position = CORNERS[1]
    local corner = 1
    local function Next()
        corner = corner % #CORNERS + 1
        walker:MoveTo(CORNERS[corner], SPEED)
    end
    walker.onFinish = function()
        if corner == 1 then walker:Fade() end
        Next()
    end
    Next()
    print(string.format("characters: %s walks round the town, facing %d", go.name, walker.Direction))
end

return Characters
