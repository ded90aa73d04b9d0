-- The demo's sound, through the audio manager: the music set loops from the
-- start, and the click plays once the welcome text shows. The demo's button
-- plays the click through DemoAudio.Click(). Without a sound device the game
-- runs on silently, the clips ending on time all the same.
DemoAudio = {}

local MUSIC = "sound/music.ogg"
local CLICK = "sound/click.wav"

function DemoAudio.Click()
    LuaHelper.GetAudioManager():PlaySound(CLICK, 1)
end

-- The manager plays one-shot sounds once it is initialised, which the
-- start-up does just after "main": the click waits for the next frame.
function DemoAudio.Start()
    LuaHelper.GetAudioManager():PlayMusicSet(MUSIC)
    StartCoroutine(function()
        Yield()
        DemoAudio.Click()
        print("audio: " .. MUSIC .. " playing, click played")
    end)
end

return DemoAudio
