/*
 * Answers bus messages with one-shot effects over a looping music voice. OnStart registers the
 * handlers and starts the loop, and OnDestroy stops it through the voice id kept in music_. The
 * handlers play through Effect, which applies the shared effects volume; pickups that agree with
 * the way also take their pitch from the runner's growth.
 */
#include "runner/sound_ctrl.h"

#include <cmath>
#include <cstdlib>

#include "core/message/message_manager.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "flow/game_manager.h"
#include "flow/sound_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "runner/game_sounds.h"
#include "runner/player_behaviour.h"

namespace Quorvel::Behaviour {

using Enum::AniamtionMsg;
using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Message::MessageManager;
using Message::MsgDeletege;
using Platform::AudioSystem;
using Platform::Engine;

namespace {
// The fanfare follows the board's thud.
constexpr float kFanfareDelay = 0.35f;
}  // namespace

// Twelve semitones double the frequency: stage 0 gives 1, stage 2 about 1.41 and stage 4 exactly
// 2. The absolute value makes swim stages rise in pitch as well.
float SoundCtrl::PickupPitch(int stage) {
  return std::pow(2.0f, 3.0f * static_cast<float>(std::abs(stage)) / 12.0f);
}

void SoundCtrl::OnStart() {
  const GameSounds& sounds = GameSounds::Get();
  Manager::SoundManager::Apply();
  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(MessageType::GetItem, MsgDeletege(this, &SoundCtrl::GetItem));
  bus.RegisterListener(MessageType::ChooseWay, MsgDeletege(this, &SoundCtrl::ChooseWay));
  bus.RegisterListener(MessageType::GetCoin, MsgDeletege(this, &SoundCtrl::GetCoin));
  bus.RegisterListener(AniamtionMsg::AnimationFly, MsgDeletege(this, &SoundCtrl::AnimationFly));
  bus.RegisterListener(AniamtionMsg::AnimationSwim, MsgDeletege(this, &SoundCtrl::AnimationSwim));
  bus.RegisterListener(PlayState::Success, MsgDeletege(this, &SoundCtrl::Success));
  bus.RegisterListener(PlayState::Fail, MsgDeletege(this, &SoundCtrl::Fail));
  music_ = Engine::Current().Get<AudioSystem>().Play(
      sounds.music, {.volume = musicVolume, .pitch = 1, .delay = 0, .loop = true});
  RunnerStage();  // finds the runner now, not at the first pickup in play
}

void SoundCtrl::OnDestroy() {
  // The engine or its audio system may already be gone at teardown, so both are looked up in forms
  // that can return null.
  if (Engine* engine = Engine::CurrentOrNull())
    if (auto* audio = engine->Find<AudioSystem>()) audio->Stop(music_);
  music_ = 0;
}

// Searches the scene only while the reference is empty. Without a runner the stage is 0, which
// leaves the pickup at its normal pitch. The division matches the one PlayerBehaviour uses for its
// level.
int SoundCtrl::RunnerStage() {
  if (!player) {
    if (PlayerBehaviour* found = gameObject().scene().FindObjectOfType<PlayerBehaviour>())
      player = Platform::Ref<PlayerBehaviour>(found);
  }
  const PlayerBehaviour* runner = player.get();
  return runner ? runner->Progress / Data::Config::ProgressSpace : 0;
}

void SoundCtrl::Effect(const std::shared_ptr<const Platform::AudioClip>& clip, float pitch,
                       float delay, float volume) {
  Engine::Current().Get<AudioSystem>().Play(
      clip, {.volume = volume * effectsVolume, .pitch = pitch, .delay = delay, .loop = false});
}

void SoundCtrl::GetItem(const Message::Msg& msg) {
  const GameSounds& sounds = GameSounds::Get();
  const int points = msg.Data().As<int>();
  const Way way = Manager::GameManager::Instance().way;
  // The same test as in PlayerBehaviour::AddPoints, so sound and visual effect agree; 0 points
  // fail both halves and count as wrong. Change the two together.
  const bool agrees = (points > 0 && way == Way::Fly) || (points < 0 && way == Way::Swim);
  if (!agrees)
    Effect(sounds.wrongPickup);
  else if (std::abs(points) == PlayerBehaviour::kGatePoints)
    Effect(sounds.gate);
  else
    Effect(sounds.pickup, PickupPitch(RunnerStage()));
}

void SoundCtrl::ChooseWay(const Message::Msg&) { Effect(GameSounds::Get().gate); }
void SoundCtrl::GetCoin(const Message::Msg&) { Effect(GameSounds::Get().coin); }
void SoundCtrl::AnimationFly(const Message::Msg&) { Effect(GameSounds::Get().launch); }
void SoundCtrl::AnimationSwim(const Message::Msg&) { Effect(GameSounds::Get().launch, 0.8f); }

void SoundCtrl::Success(const Message::Msg&) {
  const GameSounds& sounds = GameSounds::Get();
  // Both clips are handed over at once; the delay is passed to the audio system, so no timer is
  // needed here.
  Effect(sounds.boardHit);
  Effect(sounds.success, 1, kFanfareDelay);
}

void SoundCtrl::Fail(const Message::Msg&) { Effect(GameSounds::Get().fail); }

}  // namespace Quorvel::Behaviour
