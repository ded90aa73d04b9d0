-- The demo's tile world, drawn under the UI: the town of the Tiled map
-- assets/maps/town.tmj (packed by gamepack into the template
-- maps/town.prefab), a walker going to and fro along its middle path, and a
-- camera rig that follows the walker and keeps the view inside the map.
local World = {}

local SPEED = 2 -- cells a second

function World.Show()
    local assets = LuaHelper.GetAssetManager()
    local town = assets:LoadAsset("maps/town.prefab"):Instantiate(nil)
    local hero = assets:LoadAsset("maps/hero.prefab"):Instantiate(town.transform)
    hero.transform.localPosition = {x = 1.5, y = 3.5, z = 0}

    local camera = SceneObject.New("Main Camera", nil)
    camera.tag = "MainCamera"
    camera.transform.position = {x = 5, y = 4, z = -10}
    camera:AddComponent("Camera")

    local rig = SceneObject.New("Camera Rig", nil)
    rig.tag = "VirtualCamera"
    local follow = rig:AddComponent("VirtualCamera")
    follow.orthographicSize = 4
    follow.follow = hero.transform
    rig:AddComponent("CameraConfiner").boundingShape = town:GetComponent("BoxCollider2D")

    local direction = 1
    UpdateBeat:Add(function(dt)
        local at = hero.transform.localPosition
        local x = at.x + direction * SPEED * dt
        if x > 8.5 or x < 1.5 then direction = -direction end
        hero.transform.localPosition = {x = math.max(1.5, math.min(8.5, x)), y = at.y, z = 0}
        hero:GetComponent("SpriteRenderer").flipX = direction < 0
    end)
    -- The home screen's backdrop would hide the world: it keeps its texts only.
    local backdrop = SceneObject.Find("Home"):GetComponent("Image")
    backdrop.color = {0.11, 0.13, 0.18, 0}
    print("world: the town's map is shown, the camera follows " .. hero.name)
end

return World
