-- A frame animation: the icon sheet's sprites cycling beside the badge. It
-- speeds up after three seconds, so that a later screenshot shows it faster.
local M = {}

function M.Show(layer)
    local icon = LuaHelper.GetAssetManager():LoadAsset("icons/cycle.prefab"):Instantiate(layer)
    icon.transform.anchoredPosition = {x = 160, y = -255}
    local anim = icon:GetComponent("UISpriteAnimation")
    StartCoroutine(function()
        WaitForSeconds(3)
        if IsNull(anim) then return end
        anim.fps = 6
        Util.Log(string.format("icon cycle: %d frames a second, %.2f s a run", anim.fps, anim.Length))
    end)
end

return M
