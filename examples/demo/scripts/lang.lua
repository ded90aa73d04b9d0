-- Localized texts and eased movement: the controls panel gets a title that a
-- UILanguageSelector fetches from lang_mgr.get_one in the current language,
-- and slides up into place from below the screen along an eased curve.
local M = {}

-- The strings of each language by module, index 1 first; a language without
-- a table speaks English.
local STRINGS = {
    en = {demo = {"Controls"}, shop = {"Shop"}},
    zh = {demo = {"控件"}, shop = {"商店"}},
    th = {demo = {"ตัวควบคุม"}, shop = {"ร้านค้า"}},
}

lang_mgr = lang_mgr or {}
function lang_mgr.get_one(module, index)
    local lang = LuaHelper.GetLangManager()
    local strings = STRINGS[lang and lang:Current()] or STRINGS.en
    return strings[module] and strings[module][index]
end

local SLIDE = 420  -- how far below its place the panel starts
local SLIDE_TIME = 0.6

function M.Show(layer)
    local panel = layer:Find("DemoControls")
    -- A tab on the panel's upper-left corner, clear of the texts above it.
    local tab = SceneObject.NewUI("Title", panel)
    tab.transform.sizeDelta = {x = 150, y = 36}
    tab.transform.anchoredPosition = {x = -275, y = 123}
    tab:AddComponent("Image").color = {r = 0.16, g = 0.19, b = 0.25, a = 1}
    local title = SceneObject.NewUI("Label", tab.transform)
    title.transform.anchorMin = {x = 0, y = 0}
    title.transform.anchorMax = {x = 1, y = 1}
    title.transform.sizeDelta = {x = 0, y = 0}
    local text = title:AddComponent("Text")
    text.text = "Controls (not localized)"
    text.fontSize = 24
    text.alignment = 4
    text.color = {r = 0.55, g = 0.62, b = 0.72, a = 1}
    text.raycastTarget = false
    local localized = title:AddComponent("UILanguageSelector")
    localized.module = "demo"
    localized.index = 1

    local y = panel.anchoredPosition.y
    panel.anchoredPosition = {x = panel.anchoredPosition.x, y = y - SLIDE}
    UITween.MoveY(panel, y, SLIDE_TIME, UITween.OutBack, false, function()
        print("controls panel in place: " .. text.text)
    end)
end

return M
