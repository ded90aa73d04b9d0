#include "audio/AudioManager.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "assets/AssetManager.h"
#include "core/AppFacade.h"
#include "core/HostLog.h"
#include "platform/base/Strings.h"
#include "platform/io/PersistentStore.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace host {

using platform::AudioClip;
using platform::AudioSource;

HOST_DESCRIBE(AudioManager) {
    type.Method<&AudioManager::PlayMusic>("PlayMusic")
        .Method<&AudioManager::PlayMusicSet>("PlayMusicSet")
        .Method<&AudioManager::PauseMusic>("PauseMusic")
        .Method<&AudioManager::StopMusic>("StopMusic")
        .Method<&AudioManager::BackMusic>("BackMusic")
        .Method<&AudioManager::PlaySound>("PlaySound")
        .Method<&AudioManager::PlayLoopSound>("PlayLoopSound")
        .Method<&AudioManager::StopLoopSound>("StopLoopSound")
        .Property("SEnable", &AudioManager::SEnable, &AudioManager::SetSEnable)
        .Property("MEnable", &AudioManager::MEnable, &AudioManager::SetMEnable)
        .Property("audio", &AudioManager::Audio)
        .Property("music", &AudioManager::Music)
        .Property("backup", &AudioManager::Backup)
        .Constant("CLICK_SOUND", AudioManager::CLICK_SOUND)
        .Constant("MUSIC_SET", AudioManager::MUSIC_SET)
        .Constant("SOUND_SET", AudioManager::SOUND_SET);
}

// The tracks of the set being played and where it is in them.
struct AudioManager::MusicRun {
    std::string set;
    std::vector<std::string> tracks;
    size_t index = 0;
};

void AudioManager::Awake() {
    const auto& store = GetEngine().Store();
    menable = store.GetInt(MUSIC_SET, 1) == 1;
    senable = store.GetInt(SOUND_SET, 1) == 1;
}

AudioSource& AudioManager::MusicPlayer() {
    if (!audio) audio = Owner().AddComponent<AudioSource>();
    return *audio;
}

std::shared_ptr<AudioClip> AudioManager::Load(const std::string& path) {
    const std::string name(platform::FileStem(path));
    if (auto found = dict.find(name); found != dict.end()) return found->second;
    auto* assets = facade->GetManager<AssetManager>();
    auto clip = assets ? assets->LoadAudioClip(path) : nullptr;
    if (clip) dict.emplace(name, clip);
    return clip;
}

AudioSource& AudioManager::TakePlayer() {
    while (!queue.empty()) {
        auto player = queue.front();
        queue.pop_front();
        if (player) return *player;
    }
    return *GetEngine().CreateObject("AudioPlayer", &Owner()).AddComponent<AudioSource>();
}

void AudioManager::ReturnPlayer(AudioSource& player) {
    if (player.IsPlaying()) player.Stop();
    player.SetLoop(false);
    queue.emplace_back(&player);
}

platform::Task AudioManager::Play(AudioSource& player, std::shared_ptr<AudioClip> clip,
                                  std::function<void()> onComplete) {
    if (clip) {
        player.SetClip(clip);
        player.Play();
        co_await platform::Wait::Seconds(clip->Length() / player.Pitch());
    }
    if (onComplete) onComplete();
}

void AudioManager::PlayMusicSet(std::string set) {
    backup = std::exchange(music, set);
    if (!menable) return;
    StopTask(mMusicTask);
    auto run = std::make_shared<MusicRun>();
    run->set = set;
    for (size_t start = 0;;) {
        const size_t bar = set.find('|', start);
        run->tracks.push_back(set.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    PlayTrack(run);
}

// A track that does not load ends at once and the next one starts; a set of
// which no track loads stops the music instead of going round for ever.
void AudioManager::PlayTrack(const std::shared_ptr<MusicRun>& run) {
    for (size_t tried = 0; tried < run->tracks.size(); ++tried) {
        if (auto clip = Load(run->tracks[run->index])) {
            mMusicTask = StartTask(Play(MusicPlayer(), std::move(clip), [this, run] {
                run->index = (run->index + 1) % run->tracks.size();
                PlayTrack(run);
            }));
            return;
        }
        run->index = (run->index + 1) % run->tracks.size();
    }
    LogWarning("No track of the music set " + run->set + " can be loaded; the music stops");
    StopMusic();
}

void AudioManager::PauseMusic() {
    StopTask(mMusicTask);
    mMusicTask = {};
    MusicPlayer().Pause();
}

void AudioManager::StopMusic() {
    StopTask(mMusicTask);
    mMusicTask = {};
    MusicPlayer().Stop();
}

void AudioManager::BackMusic() {
    if (backup) PlayMusicSet(*backup);
}

void AudioManager::PlaySound(const std::string& path, float volume) {
    if (!isInit || !senable) return;
    if (!std::isfinite(volume)) throw std::invalid_argument("AudioManager.PlaySound: the volume must be a number");
    AudioSource& player = TakePlayer();
    player.SetVolume(volume);
    StartTask(Play(player, Load(path), [this, ref = platform::Ref<AudioSource>(&player)] {
        if (ref) ReturnPlayer(*ref);
    }));
}

void AudioManager::PlayLoopSound(const std::string& key, const std::string& path) {
    auto found = loops.find(key);
    if (found == loops.end() || !found->second) {
        AudioSource& player = TakePlayer();
        player.SetLoop(true);
        player.SetVolume(senable ? 1 : 0);
        found = loops.insert_or_assign(key, &player).first;
    }
    AudioSource& player = *found->second;
    auto clip = Load(path);
    if (!clip) {
        loops.erase(found);
        ReturnPlayer(player);
        return;
    }
    StartTask(Play(player, std::move(clip), nullptr));
}

void AudioManager::StopLoopSound(const std::string& key) {
    auto found = loops.find(key);
    if (found == loops.end()) return;
    if (found->second) ReturnPlayer(*found->second);
    loops.erase(found);
}

void AudioManager::SetSEnable(bool value) {
    if (value != senable)
        for (auto& [key, player] : loops)
            if (player) player->SetVolume(value ? 1 : 0);
    senable = value;
    GetEngine().Store().SetInt(SOUND_SET, value ? 1 : 0);
}

void AudioManager::SetMEnable(bool value) {
    menable = value;
    GetEngine().Store().SetInt(MUSIC_SET, value ? 1 : 0);
    if (!value)
        StopMusic();
    else if (music)
        PlayMusicSet(*music);
}

}  // namespace host
