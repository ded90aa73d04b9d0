-- The upper half of the shop screen: a banner, a ticker and a number roll.
-- The banner (ui/banner/banner.prefab) pages through four offers with
-- UIScrollPage beside its scroll view: a swipe turns a page, the dots below
-- follow and a line is logged. The ticker runs on with UIInfiniteScroller,
-- its text twice on a strip that wraps by one copy's width. The roll is
-- three UIScrollNumber digits (ui/banner/roller.prefab, a vertical list one
-- row high): soon after the shop first opens they roll to 7 7 7, the right
-- one stopping last, and a tap on the button rolls them to random digits.
local M = {}

local DOT = {r = 0.35, g = 0.40, b = 0.50, a = 1}
local DOT_ON = {r = 1, g = 0.84, b = 0.3, a = 1}
local LIGHT = {r = 0.92, g = 0.93, b = 0.95, a = 1}
local TICKER = "New offers every day  *  Swipe the banner  *  Roll for a prize  *  "
local TICKER_WIDTH = 760  -- of one copy of the text, a little wider than it

local Box = require("ui").Box

local function Label(parent, text, size, alignment)
    local label = parent:AddComponent("Text")
    label.text = text
    label.fontSize = size
    label.alignment = alignment
    label.color = LIGHT
    label.raycastTarget = false
    return label
end

local function BuildBanner(parent, assets, y)
    local banner = assets:LoadAsset("ui/banner/banner.prefab"):Instantiate(parent)
    banner.transform.anchoredPosition = {x = 0, y = y}
    local pages = banner:GetComponent("UIScrollPage")
    local dots = {}
    for i = 1, 4 do
        dots[i] = Box("Dot" .. i, parent, 16, 16, (i - 2.5) * 30, y - 128, DOT):GetComponent("Image")
    end
    local function Show(page)
        for i, dot in ipairs(dots) do dot.color = i == page and DOT_ON or DOT end
    end
    pages.onFinish = function(page)
        Show(page)
        print("banner: page " .. page)
    end
    Show(pages.currentPage)
end

local function BuildTicker(parent, y)
    local band = Box("Ticker", parent, 600, 40, 0, y, {r = 0.09, g = 0.10, b = 0.14, a = 1})
    band:AddComponent("RectMask")
    local strip = SceneObject.NewUI("Strip", band.transform)
    strip.transform.anchorMin = {x = 0, y = 0.5}
    strip.transform.anchorMax = {x = 0, y = 0.5}
    strip.transform.pivot = {x = 0, y = 0.5}
    strip.transform.sizeDelta = {x = TICKER_WIDTH, y = 40}
    for i = 0, 1 do  -- the second copy fills the gap while the first wraps
        local copy = SceneObject.NewUI("Copy" .. i, strip.transform)
        copy.transform.anchorMin = {x = 0, y = 0.5}
        copy.transform.anchorMax = {x = 0, y = 0.5}
        copy.transform.pivot = {x = 0, y = 0.5}
        copy.transform.sizeDelta = {x = TICKER_WIDTH, y = 40}
        copy.transform.anchoredPosition = {x = i * TICKER_WIDTH, y = 0}
        Label(copy, TICKER, 24, 3)
    end
    strip:AddComponent("UIInfiniteScroller").speed = {x = 120, y = 0}
end

local function BuildRoll(parent, assets, y)
    local rollers = {}
    for i = 1, 3 do
        rollers[i] = assets:LoadAsset("ui/banner/roller.prefab"):Instantiate(parent)
        rollers[i].transform.anchoredPosition = {x = (i - 4) * 100, y = y}
        rollers[i] = rollers[i]:GetComponent("UIScrollNumber")
        rollers[i].count = 14 + 6 * i
        rollers[i].time = 0.6 + 0.4 * i
    end
    local button = Box("RollButton", parent, 150, 70, 25, y, {r = 0.85, g = 0.42, b = 0.18, a = 1})
    button:AddComponent("Button")
    local caption = SceneObject.NewUI("Label", button.transform)
    caption.transform.sizeDelta = {x = 150, y = 70}
    Label(caption, "Roll", 32, 4)
    local rolling = 0
    local function Roll(digits)
        if rolling > 0 then return end
        rolling = #rollers
        for i, roller in ipairs(rollers) do
            roller:Play(digits[i], function()
                rolling = rolling - 1
                if rolling == 0 then print("number roll: " .. table.concat(digits)) end
            end)
        end
    end
    LuaListener.Get(button).onClick = function()
        Roll({tostring(Util.RandomInt(0, 10)), tostring(Util.RandomInt(0, 10)), tostring(Util.RandomInt(0, 10))})
    end
    -- The digits start with the screen: roll once it has been open a moment.
    local screen = parent.gameObject
    StartCoroutine(function()
        repeat Yield(nil) until screen.activeInHierarchy
        WaitForSeconds(0.3)
        Roll({"7", "7", "7"})
    end)
end

-- Builds all three into parent, the banner's centre `y` units above its centre.
function M.Show(parent, y)
    local assets = LuaHelper.GetAssetManager()
    BuildBanner(parent, assets, y)
    BuildTicker(parent, y - 165)
    BuildRoll(parent, assets, y - 260)
end

return M
