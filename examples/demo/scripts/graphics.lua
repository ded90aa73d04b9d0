-- The badge's coin is a radial fill from the top: this turns it once around
-- every two seconds, so that the screen shows the fill moving.
local M = {}

function M.TurnCoin(badge)
    local coin = badge.transform:Find("Coin").gameObject:GetComponent("Image")
    UpdateBeat:Add(function()
        if IsNull(coin) then return end
        coin.fillAmount = (Time.time % 2) / 2
    end)
end

return M
