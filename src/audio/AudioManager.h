#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/Manager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Task.h"

namespace host {

// Music sets played in turn with a one-step return, one-shot sounds on pooled
// players, looping sounds under keys, and the user's music and sound
// switches, kept in the persistent store. Clips come through the asset
// manager and stay in the clip table once loaded.
//
// A music set is one or more clip paths separated by "|", played in order
// and then from the start again. Pool players are children "AudioPlayer" of
// the host object; they are never destroyed here. The manager holds its
// players by Ref: one that a script destroyed is replaced by a new one.
class AudioManager : public Manager {
    HOST_OBJECT(AudioManager, Manager)

public:
    static constexpr const char* CLICK_SOUND = "Audio/Sound/UI_dianji.mp3";
    static constexpr const char* MUSIC_SET = "MUSIC";
    static constexpr const char* SOUND_SET = "SOUND";

    // The switches are read as the manager is attached and the music player
    // added on its first frame, or at the first call that needs it before.
    void Awake() override;
    void Start() override { MusicPlayer(); }

    void PlayMusic(const std::string& path) { PlayMusicSet(path); }
    // Makes `set` the music; plays it from its first track when music is on.
    // By value: callers pass the manager's own sets, which this replaces.
    void PlayMusicSet(std::string set);
    // Pause and Stop end the music task; nothing resumes it but a new request.
    void PauseMusic();
    void StopMusic();
    // Plays the set requested before the current one again, when there is one.
    void BackMusic();
    // Once, at `volume`, when the manager is initialised and sound is on;
    // std::invalid_argument for a volume that is not a number.
    void PlaySound(const std::string& path, float volume);
    // Starts, or restarts with the new clip, the looping sound under `key`.
    void PlayLoopSound(const std::string& key, const std::string& path);
    void StopLoopSound(const std::string& key);

    bool SEnable() const { return senable; }
    // Looping sounds go silent, or loud again, without stopping.
    void SetSEnable(bool value);
    bool MEnable() const { return menable; }
    void SetMEnable(bool value);

    // The music player (none before the first frame), the set now requested
    // and the one before it.
    platform::AudioSource* Audio() const { return audio.Get(); }
    const std::optional<std::string>& Music() const { return music; }
    const std::optional<std::string>& Backup() const { return backup; }

private:
    struct MusicRun;

    // The clip of a path from the clip table, or loaded into it; none when it
    // does not load.
    std::shared_ptr<platform::AudioClip> Load(const std::string& path);
    platform::AudioSource& MusicPlayer();
    platform::AudioSource& TakePlayer();
    void ReturnPlayer(platform::AudioSource& player);
    platform::Task Play(platform::AudioSource& player, std::shared_ptr<platform::AudioClip> clip,
                        std::function<void()> onComplete);
    // Starts the run's current track, or the first after it that loads.
    void PlayTrack(const std::shared_ptr<MusicRun>& run);

    platform::Ref<platform::AudioSource> audio;
    std::map<std::string, std::shared_ptr<platform::AudioClip>> dict;
    std::map<std::string, platform::Ref<platform::AudioSource>> loops;
    std::deque<platform::Ref<platform::AudioSource>> queue;
    platform::TaskHandle mMusicTask;
    bool menable = true;
    bool senable = true;
    std::optional<std::string> music;
    std::optional<std::string> backup;
};

}  // namespace host
