-- A character walking round a square on a small panel of the UI: each
-- arrival starts the next side from onFinish, and the time the arrival
-- overshot goes into the first frame of the next side, so the corners take
-- no pause.
local M = {}

local SIDE = 36 -- half a side of the square, in UI units
local SPEED = 80 -- UI units a second
local CORNERS = {{x = -SIDE, y = -SIDE}, {x = SIDE, y = -SIDE}, {x = SIDE, y = SIDE}, {x = -SIDE, y = SIDE}}

function M.Show(layer)
    local panel = SceneObject.NewUI("WalkPanel", layer)
    panel.transform.sizeDelta = {x = 130, y = 130}
    panel.transform.anchoredPosition = {x = -200, y = -60}
    panel:AddComponent("Image").color = {r = 0.16, g = 0.19, b = 0.25, a = 0.85}

    local walker = LuaHelper.GetAssetManager():LoadAsset("maps/ui-walker.prefab"):Instantiate(panel.transform)
    walker.transform.sizeDelta = {x = 48, y = 48}
    walker.transform.localPosition = CORNERS[1]
    local character = walker:GetComponent("UICharacter")
    local corner, laps = 2, 0
    character.onFinish = function()
        if corner == 1 then
            laps = laps + 1
            Util.Log(string.format("ui walker: lap %d", laps))
        end
        corner = corner % #CORNERS + 1
        character:MoveTo(CORNERS[corner], SPEED)
    end
    character:MoveTo(CORNERS[corner], SPEED)
end

return M
