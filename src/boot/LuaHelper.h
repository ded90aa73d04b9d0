#pragma once

namespace host {

class AssetManager;
class AudioManager;
class GameManager;
class LangManager;
class LayerManager;
class NetworkManager;

// How scripts reach the registered managers.
class LuaHelper {
public:
    static LangManager* GetLangManager();
    static LayerManager* GetLayerManager();
    static AssetManager* GetAssetManager();
    static NetworkManager* GetNetManager();
    static AudioManager* GetAudioManager();
    static GameManager* GetGameManager();
};

}  // namespace host
