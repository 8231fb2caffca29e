#pragma once
// SoundCtrl: the game's sound. It listens to the codes the game already sends and plays the
// matching effect; it sends nothing and changes nothing of the run.
//
//   2 GetItem    a pickup agreeing with the run's way: the pickup blip, pitched up by the
//                runner's stage; a gate (±10 points) agreeing with it: the gate whoosh;
//                anything against the way, or worth 0: the wrong-pickup sound
//   1 ChooseWay  the gate whoosh
//   4 GetCoin    the coin chime
//   801, 802     the launch whoosh (the fly finale, and the swim dive a little lower)
//   107 Success  the board hit, the fanfare right after it
//   106 Fail     the fail sound
// and a quiet music loop from the start on. It registers at its start step, after every
// listener registered at creation, so on code 2 the runner's growth value is already updated.
//
// Fields: "musicVolume", "effectsVolume" (0..1), "player" (the runner's growth; found in the
// scene on the first pickup when not set).

#include "core/message/msg.h"
#include "platform/audio/audio_backend.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/ref.h"
#include "runner/player_behaviour.h"

namespace Quorvel::Behaviour {

class SoundCtrl final : public Platform::Component {
  QUORVEL_COMPONENT(SoundCtrl)

 public:
  float musicVolume = 0.35f;
  float effectsVolume = 1.0f;
  Platform::Ref<PlayerBehaviour> player;

  // The pickup blip's pitch at a stage: three semitones up per stage away from 0.
  static float PickupPitch(int stage);

  void GetItem(const Message::Msg& msg);
  void ChooseWay(const Message::Msg& msg);
  void GetCoin(const Message::Msg& msg);
  void AnimationFly(const Message::Msg& msg);
  void AnimationSwim(const Message::Msg& msg);
  void Success(const Message::Msg& msg);
  void Fail(const Message::Msg& msg);

  void Fields(Platform::FieldVisitor& v) override {
    v("musicVolume", musicVolume);
    v("effectsVolume", effectsVolume);
    v("player", player);
  }

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  int RunnerStage();
  void Effect(const std::shared_ptr<const Platform::AudioClip>& clip, float pitch = 1,
              float delay = 0, float volume = 1);

  Platform::VoiceId music_ = 0;
};

}  // namespace Quorvel::Behaviour
