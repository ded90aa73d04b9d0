-- The phone's native services from a script: a text goes to the clipboard,
-- a form is posted to the demo's own server, whose /echo route sends it back,
-- and the answer is logged. Native messages land in sdk_mgr.message.
sdk_mgr = {}

function sdk_mgr.message(kind, value) print("native message: " .. kind .. " = " .. value) end

local native = {}

function native.run()
    local sdk = SDKAdapter.GetInstance()
    sdk:CopyText("Copied by the demo")
    print("native: copied a text to the clipboard")
    sdk:WebRequest(Config.Get("ASSET") .. "echo", {player = "demo", level = 3}, function(ok, body)
        print("native: the form post " .. (ok and "came back: " or "failed: ") .. body)
    end)
end

return native
