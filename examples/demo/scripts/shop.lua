-- The shop screen: a "Shop" tab beside the controls panel's title opens a
-- panel at the top of the UI (banner, ticker, number roll and a scratch card)
-- and, below the town's middle band where the hero stands, a grid of 300
-- wares, each an icon and a price. The grid is a recycling layout: it makes
-- only the cells its view shows plus a spare line and fills them again as
-- they scroll by.
local M = {}

local PANEL = {r = 0.13, g = 0.15, b = 0.21, a = 1}
local CELL = {r = 0.2, g = 0.24, b = 0.31, a = 1}
local TAB = {r = 0.16, g = 0.19, b = 0.25, a = 1}
local DARK = {r = 0.09, g = 0.10, b = 0.14, a = 1}
local GOLD = {r = 0.98, g = 0.8, b = 0.3, a = 1}
local MUTED = {r = 0.55, g = 0.62, b = 0.72, a = 1}
local WARES = 300
local COLUMNS = 4

local Box = require("ui").Box

local function Label(parent, text, size, color)
    local label = parent:AddComponent("Text")
    label.text = text
    label.fontSize = size
    label.alignment = 4
    label.color = color
    label.raycastTarget = false
    return label
end

-- A text in the player's language, English until the language manager answers.
local function Localized(parent, english, size, color)
    local object = SceneObject.NewUI("Label", parent)
    object.transform.anchorMin = {x = 0, y = 0}
    object.transform.anchorMax = {x = 1, y = 1}
    object.transform.sizeDelta = {x = 0, y = 0}
    Label(object, english, size, color)
    local localized = object:AddComponent("UILanguageSelector")
    localized.module = "shop"
    localized.index = 1
end

local function Price(row) return 50 + (row * 37) % 950 end

-- The cell every item is copied from: kept inactive, outside the grid.
local function BuildCell(screen, width, height)
    local cell = Box("Ware", screen, width, height, 0, 0, CELL)
    cell:SetActive(false)
    local icon = Box("Icon", cell.transform, 56, 56, -38, 8)
    icon:AddComponent("Image").raycastTarget = false
    local anim = icon:AddComponent("UISpriteAnimation")
    anim.isPlay = false
    anim.isSnap = false
    Label(Box("Price", cell.transform, 80, 40, 34, 8), "", 26, GOLD)
    Label(Box("Number", cell.transform, 140, 28, 0, -38), "", 18, MUTED)
    cell:AddComponent("UIItemRenderer")
    return cell
end

-- The grid and a count of the cells it has made.
local function BuildGrid(screen, sprites)
    local view = Box("Grid", screen, 660, 220, 0, -637, DARK)  -- just above the controls panel
    local scroll = view:AddComponent("UIScrollRect")
    view:AddComponent("RectMask")
    local content = SceneObject.NewUI("Content", view.transform)
    scroll.content = content.transform
    local grid = content:AddComponent("UILayoutVerticalTiled")
    grid.columnLimit = COLUMNS
    grid.cellWidth = 152
    grid.cellHeight = 110
    grid.spacing = {x = 10, y = 10}
    grid.padding = {left = 11, right = 0, top = 10, bottom = 10}
    local made = 0
    grid.onCreate = function(go)
        made = made + 1
        local icon = Util.Get(go, "Icon", "UISpriteAnimation")
        local price = Util.Get(go, "Price", "Text")
        local number = Util.Get(go, "Number", "Text")
        go:GetComponent("UIItemRenderer").onCommit = function(_, row)
            icon:SetSprites({sprites[row % #sprites + 1]})
            price.text = tostring(Price(row))
            number.text = "No. " .. row
        end
    end
    grid.onUpdate = function(go, row) go:GetComponent("UIItemRenderer").Data = row end
    grid.ItemRenderer = BuildCell(screen, grid.cellWidth, grid.cellHeight)
    grid:SetDataCount(WARES)
    return grid, function() return made end
end

function M.Build(layer)
    local sprites = LuaHelper.GetAssetManager():LoadSprites("icons/sheet.png")
    local screen = Box("ShopScreen", layer, 700, 540, 0, 370, PANEL)  -- the top of the screen, over the town
    local title = Box("Title", screen.transform, 120, 40, -285, 190, TAB)  -- left of the game's title
    Localized(title.transform, "Shop", 28, GOLD)
    local grid, cells = BuildGrid(screen.transform, sprites)
    require("banner").Show(screen.transform, 35)
    require("scratch").Place(screen.transform, {x = 230, y = -225})  -- beside the number roll
    screen:SetActive(false)  -- the grid starts, and makes its cells, when the screen first opens

    -- The tab beside the controls panel's title opens and closes the screen.
    local panel = layer:Find("DemoControls")
    local tab = Box("ShopTab", panel, 150, 36, -115, 123, TAB)
    Localized(tab.transform, "Shop", 24, MUTED)
    local content = layer:Find("ContentLabel").gameObject  -- the grid takes the place of the content lines
    local open = false
    LuaListener.Get(tab).onClick = function()
        open = not open
        screen:SetActive(open)
        content:SetActive(not open)
        if not open then return print("shop closed") end
        StartCoroutine(function()
            WaitForSeconds(0.1)  -- the grid starts on the frame after the screen opens
            print(string.format("shop open: %d wares in %d cells", grid.DataCount, cells()))
        end)
    end
    DemoShop = {screen = screen, grid = grid}
    return DemoShop
end

return M
