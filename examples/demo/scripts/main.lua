-- The demo's entry script: "main" runs once the content is current. It puts
-- a small panel into the UI's module layer, logs from the update beat and
-- changes the panel's text after a second in a coroutine. Below the panel it
-- shows content from the bundles, loaded through the asset manager: the badge
-- template (a sliced frame with a coin that graphics.lua fills round and
-- round), the sprites of the icon sheet, the click sound and a text; and it
-- sends itself one protobuf and one sproto message, with schemas from the
-- bundles, and shows what came back. Its music and click are audio.lua's;
-- controls.lua adds a panel of controls at the bottom, which lang.lua titles
-- in the player's language and slides in; native.lua uses the native services;
-- scratch.lua puts a patch of fog over the town and a scratch card on the shop.
local beats = 0

local function OnUpdate(dt)
    beats = beats + 1
    if beats % 60 == 0 then print(string.format("update beat %d (dt %.3f s)", beats, dt)) end
end

local function Stretch(rect)
    rect.anchorMin = {x = 0, y = 0}
    rect.anchorMax = {x = 1, y = 1}
    rect.sizeDelta = {x = 0, y = 0}
end

local function BuildPanel()
    local layer = LuaHelper.GetLayerManager().UIModule
    local panel = SceneObject.NewUI("DemoPanel", layer)
    panel.transform.sizeDelta = {x = 560, y = 200}
    panel.transform.anchoredPosition = {x = 0, y = 300}
    panel:AddComponent("Image").color = {r = 0.12, g = 0.38, b = 0.72, a = 1}

    local label = SceneObject.NewUI("Label", panel.transform)
    Stretch(label.transform)
    local text = label:AddComponent("Text")
    text.fontSize = 40
    text.alignment = 4
    text.text = "Hello from main.lua"
    return text
end

-- Encodes a greeting and decodes the bytes again, as a message to the game
-- server and its answer would go; the line says what made the round trip.
local function ExchangeMessages(assets)
    local pb = require "pb"
    local greeting = {text = "hello", beats = 60, tags = {"demo", "pb"}}
    assert(pb.load(assets:LoadText("proto/greeting.pb").text))
    local bytes = pb.encode("demo.Greeting", greeting)
    local fromPb = pb.decode("demo.Greeting", bytes)

    local sproto = require "sproto.core"
    local schema = sproto.newproto(assets:LoadText("proto/greeting.spb").text)
    local greetingType = sproto.querytype(schema, "Greeting")
    local packed = sproto.pack(sproto.encode(greetingType, {text = "hi", beats = 30, tags = {"demo", "sproto"}}))
    local fromSproto = sproto.decode(greetingType, sproto.unpack(packed))

    return string.format("pb: %s, %d beats (%d bytes)\nsproto: %s, %d beats (%d bytes)", fromPb.text,
        fromPb.beats, #bytes, fromSproto.text, fromSproto.beats, #packed)
end

local function ShowContent()
    local layer = LuaHelper.GetLayerManager().UIModule
    local assets = LuaHelper.GetAssetManager()
    local badge = assets:LoadAsset("ui/home/badge.prefab"):Instantiate(layer)
    badge.transform.anchoredPosition = {x = 0, y = -255}
    require("graphics").TurnCoin(badge)
    require("anim").Show(layer)
    require("uichar").Show(layer)

    local sprites = {}
    for _, sprite in ipairs(assets:LoadSprites("icons/sheet.png")) do sprites[#sprites + 1] = sprite.name end
    local click = assets:LoadAudioClip("sound/click.wav")
    local welcome = assets:LoadText("ui/home/welcome.txt")
    local lines = {
        "loaded " .. badge.name .. " from its bundle",
        "sprites: " .. table.concat(sprites, ", "),
        "sound: " .. click.name,
        (welcome.text:gsub("%s+$", "")),
        ExchangeMessages(assets),
    }
    local label = SceneObject.NewUI("ContentLabel", layer)
    label.transform.sizeDelta = {x = 680, y = 300}
    label.transform.anchoredPosition = {x = 0, y = -320}
    local text = label:AddComponent("Text")
    text.fontSize = 26
    text.alignment = 4
    text.color = {0.75, 0.8, 0.9, 1}
    text.text = table.concat(lines, "\n")
    print(table.concat(lines, " | "))
end

function main()
    print("main: the scripts are running")
    local text = BuildPanel()
    ShowContent()
    local town = require("world").Show()
    require("characters").Show(town)
    require("audio").Start()
    require("controls").Build(LuaHelper.GetLayerManager().UIModule)
    require("lang").Show(LuaHelper.GetLayerManager().UIModule)
    require("scratch").ShowFog(LuaHelper.GetLayerManager().UIModule, {x = 270, y = -255})  -- under the shop's grid once it opens
    require("shop").Build(LuaHelper.GetLayerManager().UIModule)
    require("effects").Show(LuaHelper.GetLayerManager())
    require("net").Start()
    require("native").run()
    require("behave").Show(LuaHelper.GetLayerManager().UIModule)
    UpdateBeat:Add(OnUpdate)
    StartCoroutine(function()
        WaitForSeconds(1)
        text.text = "One second later: " .. beats .. " beats"
        print("one second of game time later, after " .. beats .. " beats")
    end)
end

function pause() print("paused") end
function resume() print("resumed") end
