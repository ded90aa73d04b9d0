-- Building blocks the demo's screens share.
local M = {}

-- A UI object of a size at a place in its parent, drawn in a colour when given.
function M.Box(name, parent, width, height, x, y, color)
    local object = SceneObject.NewUI(name, parent)
    object.transform.sizeDelta = {x = width, y = height}
    object.transform.anchoredPosition = {x = x or 0, y = y or 0}
    if color then object:AddComponent("Image").color = color end
    return object
end

return M
