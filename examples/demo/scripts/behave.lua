-- Widget behaviours: two lines on the debug console at the top left of the
-- screen, a grey square that a delayed call turns gold a second after the
-- start (a second of real time: it comes even while the game is paused),
-- and a postcard from the package's own files shown by a stream image at
-- its size. Neither takes the pointer: a tap on them goes to the town.
local M = {}

function M.Show(layer)
    Util.LogUI("behave.lua: the debug console keeps the latest 21 lines")
    UIDebug.Log({"UIDebug.Log", "a list", 3})

    local square = SceneObject.NewUI("DelayedSquare", layer)
    square.transform.sizeDelta = {x = 60, y = 60}
    square.transform.anchoredPosition = {x = -320, y = -70}
    local image = square:AddComponent("Image")
    image.color = {r = 0.45, g = 0.45, b = 0.45, a = 1}
    image.raycastTarget = false  -- only to look at: taps go on to the town below
    local call = UIDelayCall.Get(square)
    call.delayTime = 1
    call.data = {r = 1, g = 0.78, b = 0.15, a = 1}
    call.onFinish = function(gold)
        image.color = gold
        Util.LogUI("a second later: the square turned gold")
    end

    local postcard = SceneObject.NewUI("Postcard", layer)
    postcard.transform.anchoredPosition = {x = -270, y = 25}
    postcard:AddComponent("RawImage").raycastTarget = false
    postcard:AddComponent("UIStreamImage"):LoadStream("pictures/postcard.png")
end

return M
