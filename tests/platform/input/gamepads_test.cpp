#include "platform/input/gamepads.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/haptics/sdl_rumble_haptics.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/input/sdl_input.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Game controllers on SDL's virtual joystick driver: plugged in, moved and pulled by the test.
class VirtualPadTest : public Testing::EngineTest {
 protected:
  struct Pad {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    int rumbles = 0;  // rumble requests that reached it
  };

  void SetUp() override {
    EngineTest::SetUp();
    if (SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
      GTEST_SKIP() << "no SDL joystick support here: " << SDL_GetError();
    sdlReady_ = true;
  }
  void TearDown() override {
    Input::Current().SetSource(std::make_unique<ScriptedInput>());
    while (!pads_.empty()) Unplug();
    if (sdlReady_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    EngineTest::TearDown();
  }

  // Plugs a pad in; false (with the reason in `why`) when SDL has no virtual joysticks.
  bool Plug(std::string& why) {
    Pad& pad = pads_.emplace_back();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    desc.userdata = &pad;
    desc.Rumble = [](void* user, Uint16, Uint16) {
      ++static_cast<Pad*>(user)->rumbles;
      return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
      pads_.pop_back();
      why = std::string("SDL cannot attach a virtual joystick: ") + SDL_GetError();
      return false;
    }
    pad.joystick = SDL_JoystickOpen(index);
    if (!pad.joystick || !SDL_IsGameController(index)) {
      why = "the virtual joystick is not seen as a game controller";
      return false;
    }
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    return true;
  }
  // Pulls the pad plugged in last.
  void Unplug() {
    Pad& pad = pads_.back();
    int index = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) index = i;
    if (pad.joystick) SDL_JoystickClose(pad.joystick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    pads_.pop_back();
    SDL_JoystickUpdate();
  }
  void Button(SDL_GameControllerButton b, bool down, std::size_t pad = 0) {
    SDL_JoystickSetVirtualButton(pads_[pad].joystick, b, down ? 1 : 0);
    SDL_JoystickUpdate();
  }
  void Stick(Sint16 x) {
    SDL_JoystickSetVirtualAxis(pads_[0].joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
    SDL_JoystickUpdate();
  }

  std::deque<Pad> pads_;  // stable addresses: SDL holds them as user data
  bool sdlReady_ = false;
};

#define PLUG_OR_SKIP()                   \
  do {                                   \
    std::string why;                     \
    if (!Plug(why)) GTEST_SKIP() << why; \
  } while (false)

TEST_F(VirtualPadTest, ButtonsAndTheStickBecomePadKeysAndThePadThatPlayedIsKept) {
  Gamepads pads;
  InputState state;
  pads.Sample(state);
  const std::size_t before = pads.count();
  PLUG_OR_SKIP();
  pads.Sample(state);
  ASSERT_EQ(pads.count(), before + 1) << "opened when plugged in";

  struct Case {
    const char* what;
    SDL_GameControllerButton button;  // or SDL_CONTROLLER_BUTTON_INVALID for the stick
    Sint16 stick;
    KeyCode key;  // the one pad key held; kCount for none
  } cases[] = {
      {"A", SDL_CONTROLLER_BUTTON_A, 0, KeyCode::PadA},
      {"Start", SDL_CONTROLLER_BUTTON_START, 0, KeyCode::PadStart},
      {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, KeyCode::PadLeft},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, KeyCode::PadRight},
      {"stick left", SDL_CONTROLLER_BUTTON_INVALID, -30000, KeyCode::PadLeft},
      {"stick right", SDL_CONTROLLER_BUTTON_INVALID, 30000, KeyCode::PadRight},
      {"stick in the dead zone", SDL_CONTROLLER_BUTTON_INVALID, 6000, KeyCode::kCount},
      {"B", SDL_CONTROLLER_BUTTON_B, 0, KeyCode::kCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.button != SDL_CONTROLLER_BUTTON_INVALID)
      Button(c.button, true);
    else
      Stick(c.stick);
    pads.Sample(state);
    for (KeyCode key : {KeyCode::PadA, KeyCode::PadStart, KeyCode::PadLeft, KeyCode::PadRight})
      EXPECT_EQ(state.key(key), key == c.key) << static_cast<int>(key);
    if (c.key != KeyCode::kCount) {
      EXPECT_EQ(LastPlayedGamepad(), pads_[0].id);
    }
    if (c.button != SDL_CONTROLLER_BUTTON_INVALID)
      Button(c.button, false);
    else
      Stick(0);
    pads.Sample(state);
    EXPECT_FALSE(state.key(c.key == KeyCode::kCount ? KeyCode::PadA : c.key));
  }

  Unplug();
  pads.Sample(state);
  EXPECT_EQ(pads.count(), before) << "closed when pulled";
  EXPECT_EQ(LastPlayedGamepad(), -1);
}

// Through the engine: the pad steers, taps and pauses as the keyboard does.
TEST_F(VirtualPadTest, ThePadSteersTapsAndPausesTheEngine) {
  Input& input = Input::Current();
  input.SetSource(std::make_unique<SdlInput>());
  engine().StepFixed();
  PLUG_OR_SKIP();
  engine().StepFixed();  // the pad is opened

  Stick(30000);
  engine().StepFixed();
  EXPECT_EQ(input.steer(), 1.0f);
  EXPECT_TRUE(input.GetSlideDown());
  EXPECT_EQ(input.lastDevice(), InputDevice::Gamepad);
  const float x = input.slideX();
  engine().StepFixed();
  EXPECT_GT(input.slideX(), x) << "the finger slides right";
  Stick(0);

  Button(SDL_CONTROLLER_BUTTON_A, true);
  engine().StepFixed();
  EXPECT_TRUE(input.GetTapDown());
  engine().StepFixed();
  EXPECT_TRUE(input.GetTap());
  EXPECT_FALSE(input.GetTapDown());
  Button(SDL_CONTROLLER_BUTTON_A, false);

  Button(SDL_CONTROLLER_BUTTON_START, true);
  engine().StepFixed();
  EXPECT_TRUE(engine().paused());
  Button(SDL_CONTROLLER_BUTTON_START, false);
  engine().StepFixed();
  Button(SDL_CONTROLLER_BUTTON_START, true);
  engine().StepFixed();
  EXPECT_FALSE(engine().paused());
}

TEST_F(VirtualPadTest, RumbleGoesToThePadThatLastPlayed) {
  Gamepads pads;
  InputState state;
  PLUG_OR_SKIP();
  PLUG_OR_SKIP();
  pads.Sample(state);
  SdlRumbleHaptics haptics;
  // Different pulses: SDL passes a repeat of the same strengths on to no motor.
  const std::pair<std::size_t, HapticPulse> turns[] = {
      {1, HapticPulse::HeavyImpact}, {0, HapticPulse::LightImpact}, {1, HapticPulse::Failure}};
  for (const auto& [player, pulse] : turns) {
    SCOPED_TRACE(player);
    Button(SDL_CONTROLLER_BUTTON_A, true, player);
    pads.Sample(state);
    Button(SDL_CONTROLLER_BUTTON_A, false, player);
    pads.Sample(state);
    const int other = pads_[1 - player].rumbles;
    const int before = pads_[player].rumbles;
    haptics.Pulse(pulse);
    EXPECT_GT(pads_[player].rumbles, before);
    EXPECT_EQ(pads_[1 - player].rumbles, other);
  }
}

}  // namespace
}  // namespace Quorvel::Platform
