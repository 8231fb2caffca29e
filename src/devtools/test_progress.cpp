/*
 * Polls keys and pointer once per update and turns them into growth changes by two separate paths.
 * The keys send a bus message and work without a runner; a swipe changes Progress and calls the
 * body directly, so it needs the LevelBehaviour found at creation. The letter keys are reserved at
 * creation and given back at destruction.
 */
#include "devtools/test_progress.h"

#include <algorithm>

#include "core/extend.h"
#include "core/message/message_manager.h"
#include "flow/enums.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"

namespace Quorvel::Devtools {

using Platform::Input;
using Platform::KeyCode;
using Util::Tools::Extend;

void TestProgress::OnFieldsLoaded() { point = std::clamp(point, 0, kMaxPoint); }

void TestProgress::OnCreate() {
  Input::Current().ReserveLetterKeys();
  reservedLetters_ = true;
  Platform::GameObject* runner = gameObject().scene().FindWithTag("Player");
  behaviour = runner ? runner->GetComponent<Behaviour::LevelBehaviour>() : nullptr;
}

void TestProgress::OnDestroy() {
  // Gives back only a reservation made by this object, and only once.
  if (!reservedLetters_) return;
  reservedLetters_ = false;
  if (Platform::Engine* engine = Platform::Engine::CurrentOrNull())
    if (Input* input = engine->Find<Input>()) input->ReleaseLetterKeys();
}

void TestProgress::OnUpdate() {
  const Input& input = Input::Current();
  Message::MessageManager& bus = Message::MessageManager::Instance();
  if (input.GetKeyDown(KeyCode::A)) bus.SendMsg(Enum::MessageType::GetItem, -point);
  if (input.GetKeyDown(KeyCode::D)) bus.SendMsg(Enum::MessageType::GetItem, point);

  Behaviour::LevelBehaviour* body = behaviour.get();
  if (!body) return;

  // The zero vector stands for "no press yet", which is why the release below resets to it.
  if (input.GetPointerDown() && touchFirst == glm::vec2(0.0f)) touchFirst = input.pointerPosition();

  if (input.GetPointer() && !once) {
    Extend::Log("我进来了");
    touchSecond = input.pointerPosition();
    // No movement yet: once stays false, so the next frame tries again.
    if (touchSecond == touchFirst) return;
    if (touchFirst.x > touchSecond.x) {
      Extend::Log("左滑");
      Progress -= point;
      body->Transformation(Progress);
    }
    if (touchFirst.x < touchSecond.x) {
      Extend::Log("右滑");
      Progress += point;
      body->Transformation(Progress);
    }
    // Allows one step per press, however far the pointer travels. With point 10, a swipe to the
    // right takes Progress from 0 to 10, and a purely vertical one uses up the press without a
    // step.
    once = true;
  }

  if (input.GetPointerUp()) {
    touchFirst = glm::vec2(0.0f);
    touchSecond = glm::vec2(0.0f);
    once = false;
  }
}

}  // namespace Quorvel::Devtools
