-- The controls screen: a panel at the bottom of the UI's module layer with a
-- button that counts its clicks, a toggle, a slider, a text field and a
-- scroll view of a few rows, each built from script. The controls report to
-- scripts through LuaListener (clicks) and UIListener (value changes);
-- DemoControls keeps them for other scripts (sounds on the button, say).
local M = {}

local PANEL = {r = 0.16, g = 0.19, b = 0.25, a = 1}
local ACCENT = {r = 0.27, g = 0.63, b = 0.95, a = 1}
local DARK = {r = 0.09, g = 0.10, b = 0.14, a = 1}
local LIGHT = {r = 0.92, g = 0.93, b = 0.95, a = 1}
local MUTED = {r = 0.55, g = 0.62, b = 0.72, a = 1}
local ROW_HEIGHT = 40
local ROWS = 8

local Box = require("ui").Box

-- A text over the whole of its parent, less a margin at each side.
local function Label(name, parent, text, size, alignment, color, margin)
    local object = SceneObject.NewUI(name, parent)
    object.transform.anchorMin = {x = 0, y = 0}
    object.transform.anchorMax = {x = 1, y = 1}
    object.transform.sizeDelta = {x = -2 * (margin or 0), y = 0}
    local label = object:AddComponent("Text")
    label.text = text
    label.fontSize = size
    label.alignment = alignment
    label.color = color
    label.raycastTarget = false
    return label
end

local function BuildButton(panel)
    local object = Box("Button", panel, 170, 56, -250, 65, ACCENT)
    local button = object:AddComponent("Button")
    local label = Label("Label", object.transform, "Clicks: 0", 28, 4, LIGHT)
    local clicks = 0
    LuaListener.Get(object).onClick = function()
        clicks = clicks + 1
        label.text = "Clicks: " .. clicks
        print("button clicked " .. clicks .. " times")
        DemoAudio.Click()
    end
    return button
end

local function BuildToggle(panel)
    local box = Box("Toggle", panel, 44, 44, -130, 65, LIGHT)
    local toggle = box:AddComponent("Toggle")
    toggle.graphic = Box("Check", box.transform, 28, 28, 0, 0, ACCENT):GetComponent("Image")
    local caption = Box("Caption", panel, 125, 44, -32, 65)
    local label = Label("Label", caption.transform, "off", 26, 3, LIGHT)
    UIListener.Get(box).onChange = function(on) label.text = on and "on" or "off" end
    return toggle
end

local function BuildSlider(panel)
    local track = Box("Slider", panel, 220, 14, -215, 0, DARK)
    local slider = track:AddComponent("Slider")
    local fill = Box("Fill", track.transform, 0, 0, 0, 0, ACCENT)
    fill.transform.anchorMin = {x = 0, y = 0}
    fill.transform.anchorMax = {x = 0, y = 1}
    local handle = Box("Handle", track.transform, 20, 36, 0, 0, LIGHT)
    slider.fillRect = fill.transform
    slider.handleRect = handle.transform
    local shown = Label("Value", Box("ValueLabel", panel, 90, 40, -50, 0).transform, "", 26, 3, MUTED)
    UIListener.Get(track).onChange = function(value) shown.text = string.format("%.2f", value) end
    slider.value = 0.5
    shown.text = string.format("%.2f", slider.value)
    return slider
end

local function BuildTextField(panel)
    local object = Box("TextField", panel, 320, 54, -175, -65, LIGHT)
    local field = object:AddComponent("InputField")
    field.textComponent = Label("Text", object.transform, "", 26, 3, DARK, 12)
    field.placeholder = Label("Placeholder", object.transform, "Type here", 26, 3, MUTED, 12)
    field.characterLimit = 18
    UIListener.Get(object).onSubmit = function(text) print("text field: " .. text) end
    return field
end

-- A list of rows that scrolls inside its view; the view's mask clips it.
local function BuildScrollView(panel)
    local view = Box("ScrollView", panel, 300, 190, 190, 0, DARK)
    local scroll = view:AddComponent("ScrollView")
    scroll.horizontal = false
    local content = SceneObject.NewUI("Content", view.transform)
    content.transform.anchorMin = {x = 0.5, y = 1}
    content.transform.anchorMax = {x = 0.5, y = 1}
    content.transform.pivot = {x = 0.5, y = 1}
    content.transform.sizeDelta = {x = 300, y = ROWS * ROW_HEIGHT}
    for i = 1, ROWS do
        local row = Box("Row" .. i, content.transform, 288, ROW_HEIGHT - 4, 0, -(i - 0.5) * ROW_HEIGHT,
            i % 2 == 0 and PANEL or {r = 0.2, g = 0.24, b = 0.31, a = 1})
        row.transform.anchorMin = {x = 0.5, y = 1}
        row.transform.anchorMax = {x = 0.5, y = 1}
        Label("Label", row.transform, "Row " .. i, 24, 3, LIGHT, 12)
    end
    scroll.content = content.transform
    view:AddComponent("RectMask")  -- rows show, and take presses, only inside the view
    return scroll
end

function M.Build(layer)
    local panel = Box("DemoControls", layer, 700, 210, 0, -530, PANEL).transform
    DemoControls = {
        button = BuildButton(panel),
        toggle = BuildToggle(panel),
        slider = BuildSlider(panel),
        textField = BuildTextField(panel),
        scrollView = BuildScrollView(panel),
    }
    return DemoControls
end

return M
