-- The demo's connection to a game server: the config names its address
-- ("PEER#127.0.0.1:9100"; `make demo` runs `gamepack peer` there). Once
-- connected it sends a greeting, and shows the answer of the echoing peer in
-- a small line near the top of the screen, or "no peer" when there is none.
local net = {}

function net.Start()
    local line = SceneObject.NewUI("NetLine", LuaHelper.GetLayerManager().UIModule)
    line.transform.sizeDelta = {x = 340, y = 40}
    line.transform.anchoredPosition = {x = 170, y = 615}  -- right of the debug console
    local text = line:AddComponent("Text")
    text.raycastTarget = false  -- a line to read, not to press
    text.fontSize = 22
    text.alignment = 4
    text.color = {0.7, 0.9, 0.75, 1}
    local function Show(words)
        text.text = words
        print("net: " .. words)
    end

    local address = Config.Get("PEER", "")
    local host, port = address:match("^(.+):(%d+)$")
    if not host then return Show("no peer") end
    local manager = LuaHelper.GetNetManager()
    Network = {
        OnConnected = function()
            local greeting = ByteBuffer.New()
            greeting:WriteString("hello from the demo")
            manager:SendMessage(greeting)
        end,
        OnMessage = function(bytes) Show("peer: " .. ByteBuffer.New(bytes):ReadString()) end,
        OnConnectFailed = function() Show("no peer") end,
        OnDisconnected = function() Show("the peer left") end,
        OnException = function() Show("the connection broke") end,
    }
    Show("connecting to " .. address)
    manager:Connect(host, tonumber(port))
end

return net
