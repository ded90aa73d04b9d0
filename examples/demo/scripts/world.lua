-- The demo's tile world, drawn under the UI: the town of the Tiled map
-- assets/maps/town.tmj (packed by gamepack into the template
-- maps/town.prefab) under a SceneController whose walk grid is the map's
-- hidden Block layer. The hero walks to the tapped cell along the found
-- path with a companion trailing him, a second townsperson paces by the
-- house, the scripts log the hero's crossings of the door zone door_1, and
-- the camera rig follows the hero inside the map.
local World = {}

local SPEED = 2 -- cells a second
local HERO_AT = {x = 7.5, y = 3, z = 0}

-- A townsperson of maps/character.prefab, in the town at `at`.
local function Townsperson(town, name, at)
    local go = LuaHelper.GetAssetManager():LoadAsset("maps/character.prefab"):Instantiate(town.transform)
    go.name = name
    local walker = go:GetComponent("CharacterAnimation")
    walker.Position = at
    return go, walker
end

-- Walks to and fro between two points for ever.
local function Pace(walker, a, b)
    local there = b
    walker.onFinish = function()
        there = there == a and b or a
        walker:MoveTo(there, 1)
    end
    walker:MoveTo(there, 1)
end

function World.Show()
    local assets = LuaHelper.GetAssetManager()
    local town = assets:LoadAsset("maps/town.prefab"):Instantiate(nil)
    -- The controller makes its walk grid when it wakes: it joins the town
    -- while the town sleeps, and wakes with its size and blocking layer.
    town:SetActive(false)
    local scene = town:AddComponent("SceneController")
    scene.size = {x = 10, y = 8}
    scene.block = town.transform:Find("Block").gameObject:GetComponent("TileMap")
    local hero = assets:LoadAsset("maps/main-character.prefab"):Instantiate(town.transform)
    hero.name = "Hero"
    local walker = hero:GetComponent("MainCharacterAnimation")
    local companion = Townsperson(town, "Companion", {x = 8.5, y = 3, z = 0})
    local follower = companion:AddComponent("CharacterFollower")
    follower.speed = SPEED
    local neighbour, pacer = Townsperson(town, "Neighbour", {x = 1, y = 6, z = 0})
    town:SetActive(true)

    local camera = SceneObject.New("Main Camera", nil)
    camera.tag = "MainCamera"
    camera.transform.position = {x = 5, y = 4, z = -10}
    camera:AddComponent("Camera")
    local rig = SceneObject.New("Camera Rig", nil)
    rig.tag = "VirtualCamera"
    rig:AddComponent("VirtualCamera").orthographicSize = 4

    walker.Position = HERO_AT
    walker.onEnterTrigger = function(kind, id) print("town: the hero enters " .. kind .. " " .. id) end
    walker.onExitTrigger = function(kind, id) print("town: the hero leaves " .. kind .. " " .. id) end
    walker.onStopStep = function(_, at) print(string.format("town: the hero stops at (%g, %g)", at.x, at.y)) end
    scene.mainCharacter = walker
    scene.speed = SPEED
    scene.onReady = function()
        follower.leader = walker
        for _, chr in ipairs({hero, companion, neighbour}) do scene:AddChr(chr.transform) end
        Pace(pacer, {x = 1, y = 6, z = 0}, {x = 4, y = 6, z = 0})
        print("town: ready, the camera follows " .. hero.name)
    end
    scene.onClickScene = function(x, y)
        local path = scene:FindPath(x, y)
        print(string.format("town: tap on cell (%d, %d), a path of %d points", x, y, #path))
        scene:MovePath(path)
    end

    -- The home screen's backdrop would hide the world and take its taps: it
    -- keeps its texts only.
    local backdrop = SceneObject.Find("Home"):GetComponent("Image")
    backdrop.color = {0.11, 0.13, 0.18, 0}
    backdrop.raycastTarget = false
    return town
end

return World
