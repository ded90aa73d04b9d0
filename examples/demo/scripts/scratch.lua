-- The scratch card and a patch of fog. Place(parent, position) puts a card
-- into a UI parent (the shop screen's, or a layer) and returns it: rubbing
-- the foil shows the prize, and once 60 % of it is gone the rest of the foil
-- goes too. ShowFog(parent, position) lays fog over a corner of the map and
-- clears a winding path through it, keeping what it cleared to restore it.
local M = {}

function M.Place(parent, position)
    local card = LuaHelper.GetAssetManager():LoadAsset("ui/reveal/scratch.prefab"):Instantiate(parent)
    card.transform.anchoredPosition = position or {x = 0, y = 0}
    local foil = card.transform:Find("Foil").gameObject
    local scrape = foil:GetComponent("UIScrapeImage")
    scrape.onStart = function() Util.Log("scratch card: rubbing") end
    scrape.onFinish = function()
        print("scratch card: the prize is uncovered")
        foil:SetActive(false)
    end
    return card
end

function M.ShowFog(parent, position)
    local patch = LuaHelper.GetAssetManager():LoadAsset("ui/reveal/fog.prefab"):Instantiate(parent)
    patch.transform.anchoredPosition = position
    local fog = patch:GetComponent("UIFogImage")
    fog:Init()
    for i = 0, 6 do fog:SetPixel({x = -60 + i * 20, y = 40 * math.sin(i * 0.9) - 10}) end
    local saved = fog:GetPixels()
    fog:Init()
    fog:SetPixels(saved)
    print(string.format("fog: %d pixels kept, the path's start at alpha %.1f", #saved, fog:GetPixelAlpha({x = -60, y = -10})))
    return patch
end

return M
