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
  // What the window does once a frame: SDL's events to the input source.
  static void Pump(SdlInput& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) input.Queue(event);
  }
  // A pumped frame, then one step's sample.
  static void Step(SdlInput& input, InputState& state) {
    Pump(input);
    input.Sample(state);
  }

  std::deque<Pad> pads_;  // stable addresses: SDL holds them as user data
  bool sdlReady_ = false;
};

#define PLUG_OR_SKIP()                   \
  do {                                   \
    std::string why;                     \
    if (!Plug(why)) GTEST_SKIP() << why; \
  } while (false)

constexpr KeyCode kPadKeys[] = {KeyCode::PadA, KeyCode::PadStart, KeyCode::PadLeft,
                                KeyCode::PadRight};

TEST_F(VirtualPadTest, PadEventsBecomePadKeysAndTheStickItsShareOfTravel) {
  SdlInput input;
  InputState state;
  PLUG_OR_SKIP();
  Step(input, state);  // opened as it is seen

  const float travel = 32767.0f - Gamepads::kStickDeadZone;
  struct Case {
    const char* what;
    SDL_GameControllerButton button;  // or SDL_CONTROLLER_BUTTON_INVALID for the stick
    Sint16 stick;
    KeyCode key;  // the one pad key held; kCount for none
    float share;  // of the stick
  } cases[] = {
      {"A", SDL_CONTROLLER_BUTTON_A, 0, KeyCode::PadA, 0},
      {"Start", SDL_CONTROLLER_BUTTON_START, 0, KeyCode::PadStart, 0},
      {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, KeyCode::PadLeft, 0},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, KeyCode::PadRight, 0},
      {"stick far left", SDL_CONTROLLER_BUTTON_INVALID, -30000, KeyCode::kCount,
       -(30000 - Gamepads::kStickDeadZone) / travel},
      {"stick a little right", SDL_CONTROLLER_BUTTON_INVALID, 16000, KeyCode::kCount,
       (16000 - Gamepads::kStickDeadZone) / travel},
      {"stick all the way right", SDL_CONTROLLER_BUTTON_INVALID, 32767, KeyCode::kCount, 1},
      {"stick in the dead zone", SDL_CONTROLLER_BUTTON_INVALID, 6000, KeyCode::kCount, 0},
      {"B", SDL_CONTROLLER_BUTTON_B, 0, KeyCode::kCount, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.button != SDL_CONTROLLER_BUTTON_INVALID)
      Button(c.button, true);
    else
      Stick(c.stick);
    Step(input, state);
    for (KeyCode key : kPadKeys) EXPECT_EQ(state.key(key), key == c.key) << static_cast<int>(key);
    EXPECT_NEAR(state.stick, c.share, 1e-6f);
    if (c.key != KeyCode::kCount || c.share != 0) {
      EXPECT_EQ(LastPlayedGamepad(), pads_[0].id);
    }
    if (c.button != SDL_CONTROLLER_BUTTON_INVALID)
      Button(c.button, false);
    else
      Stick(0);
    Step(input, state);
    for (KeyCode key : kPadKeys) EXPECT_FALSE(state.key(key)) << static_cast<int>(key);
    EXPECT_EQ(state.stick, 0.0f);
  }

  // Pulled while A and the stick are held: the pad lets go of them and stops being the player.
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Stick(-30000);
  Step(input, state);
  ASSERT_TRUE(state.key(KeyCode::PadA));
  Unplug();
  Step(input, state);
  EXPECT_FALSE(state.key(KeyCode::PadA));
  EXPECT_EQ(state.stick, 0.0f);
  EXPECT_EQ(LastPlayedGamepad(), -1);
  PLUG_OR_SKIP();
  Step(input, state);
  Button(SDL_CONTROLLER_BUTTON_START, true);
  Step(input, state);
  EXPECT_TRUE(state.key(KeyCode::PadStart)) << "a pad plugged in again plays";
}

// A press and release within one drawn frame are a down in one step and an up in the next,
// as a stick flicked out and back is pushed in one step and at rest in the next.
TEST_F(VirtualPadTest, QuickTapsAndFlicksWithinOneFrameReachTwoSteps) {
  SdlInput input;
  InputState state;
  PLUG_OR_SKIP();
  Step(input, state);

  Button(SDL_CONTROLLER_BUTTON_A, true);
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Pump(input);
  input.Sample(state);
  EXPECT_TRUE(state.key(KeyCode::PadA));
  input.Sample(state);
  EXPECT_FALSE(state.key(KeyCode::PadA));

  Stick(30000);
  Stick(20000);
  Stick(0);
  Pump(input);
  input.Sample(state);
  EXPECT_NEAR(state.stick, (20000 - Gamepads::kStickDeadZone) / (32767.0f - 12000), 1e-6f)
      << "moves within one push are all taken";
  input.Sample(state);
  EXPECT_EQ(state.stick, 0.0f);
  EXPECT_EQ(input.queuedEvents(), 0u);
}

// Through the engine: the pad steers, taps and pauses as the keyboard does; the stick steers
// in proportion, through the same virtual finger.
TEST_F(VirtualPadTest, ThePadSteersTapsAndPausesTheEngine) {
  Input& input = Input::Current();
  auto owned = std::make_unique<SdlInput>();
  SdlInput& sdl = *owned;
  input.SetSource(std::move(owned));
  const auto step = [&] {
    Pump(sdl);
    engine().StepFixed();
  };
  step();
  PLUG_OR_SKIP();
  step();  // the pad is opened

  Stick(32767);
  step();
  EXPECT_EQ(input.steer(), 1.0f);
  EXPECT_TRUE(input.GetSlideDown());
  EXPECT_EQ(input.lastDevice(), InputDevice::Gamepad);
  float x = input.slideX();
  step();
  const float full = input.slideX() - x;
  EXPECT_GT(full, 0) << "the finger slides right";
  const Sint16 half = static_cast<Sint16>(Gamepads::kStickDeadZone + (32767 - 12000) / 2);
  Stick(half);
  step();
  EXPECT_NEAR(input.steer(), 0.5f, 1e-4f);
  x = input.slideX();
  step();
  EXPECT_NEAR(input.slideX() - x, full / 2, full * 1e-3f) << "half the push, half the slide";
  Stick(0);
  step();
  EXPECT_EQ(input.steer(), 0.0f);
  EXPECT_FALSE(input.GetSlide());

  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  step();
  EXPECT_EQ(input.steer(), -1.0f);
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

  Button(SDL_CONTROLLER_BUTTON_A, true);
  step();
  EXPECT_TRUE(input.GetTapDown());
  step();
  EXPECT_TRUE(input.GetTap());
  EXPECT_FALSE(input.GetTapDown());
  Button(SDL_CONTROLLER_BUTTON_A, false);

  Button(SDL_CONTROLLER_BUTTON_START, true);
  step();
  EXPECT_TRUE(engine().paused());
  Button(SDL_CONTROLLER_BUTTON_START, false);
  step();
  Button(SDL_CONTROLLER_BUTTON_START, true);
  step();
  EXPECT_FALSE(engine().paused());
}

TEST_F(VirtualPadTest, RumbleGoesToThePadThatLastPlayed) {
  SdlInput input;
  InputState state;
  PLUG_OR_SKIP();
  PLUG_OR_SKIP();
  Step(input, state);
  SdlRumbleHaptics haptics;
  // Different pulses: SDL passes a repeat of the same strengths on to no motor.
  const std::pair<std::size_t, HapticPulse> turns[] = {
      {1, HapticPulse::HeavyImpact}, {0, HapticPulse::LightImpact}, {1, HapticPulse::Failure}};
  for (const auto& [player, pulse] : turns) {
    SCOPED_TRACE(player);
    Button(SDL_CONTROLLER_BUTTON_A, true, player);
    Step(input, state);
    Button(SDL_CONTROLLER_BUTTON_A, false, player);
    Step(input, state);
    const int other = pads_[1 - player].rumbles;
    const int before = pads_[player].rumbles;
    haptics.Pulse(pulse);
    EXPECT_GT(pads_[player].rumbles, before);
    EXPECT_EQ(pads_[1 - player].rumbles, other);
  }
}

}  // namespace
}  // namespace Quorvel::Platform
