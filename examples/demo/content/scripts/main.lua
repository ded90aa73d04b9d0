-- The demo's entry script: "main" runs once the content is current.
local beats = 0

local function OnUpdate(dt)
    beats = beats + 1
    if beats % 60 == 0 then print(string.format("update beat %d (dt %.3f s)", beats, dt)) end
end

function main()
    print("main: the scripts are running")
    UpdateBeat:Add(OnUpdate)
    StartCoroutine(function()
        WaitForSeconds(1)
        print("one second of game time later, after " .. beats .. " beats")
    end)
end

function pause() print("paused") end
function resume() print("resumed") end
