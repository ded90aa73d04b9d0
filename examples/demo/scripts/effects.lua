-- Effects: a tutorial highlight that dims the screen but for the controls
-- panel's button, its hole shrinking onto the button from the whole screen,
-- and a title drawn with letter spacing and a gold gradient. The dimming is
-- light and lets every press through, so the demo stays readable and playable.
local M = {}

local function Stretch(rect)
    rect.anchorMin = {x = 0, y = 0}
    rect.anchorMax = {x = 1, y = 1}
    rect.sizeDelta = {x = 0, y = 0}
end

local function ShowTitle(layer)
    local title = SceneObject.NewUI("EffectsTitle", layer)
    title.transform.sizeDelta = {x = 700, y = 70}
    title.transform.anchoredPosition = {x = 0, y = 560}
    local text = title:AddComponent("Text")
    text.text = "GAMEHOST"
    text.fontSize = 56
    text.alignment = 4
    text.raycastTarget = false
    title:AddComponent("UISpacingText").Spacing = 14
    local gradient = title:AddComponent("UIGradientText")
    gradient.topColor = {r = 1, g = 0.93, b = 0.45, a = 1}
    gradient.bottomColor = {r = 0.93, g = 0.42, b = 0.08, a = 1}
end

local function Highlight(layer, target)
    local overlay = SceneObject.NewUI("TutorialMask", layer)
    Stretch(overlay.transform)
    local image = overlay:AddComponent("Image")
    image.color = {r = 0, g = 0, b = 0, a = 0.45}
    image.raycastTarget = false
    local mask = overlay:AddComponent("UIHollowMask")
    StartCoroutine(function()
        WaitForSeconds(1)  -- once lang.lua has slid the panel into place
        if IsNull(mask) or IsNull(target) then return end
        mask:Set(target, 0)
        mask:Play()
        Util.Log(string.format("tutorial highlight over %s in %.2f s", target.gameObject.name, UIHollowMask.ANIM_TIME))
    end)
end

function M.Show(layers)
    ShowTitle(layers.UIModule)
    if DemoControls then Highlight(layers.UIEffect, DemoControls.button.transform) end
end

return M
