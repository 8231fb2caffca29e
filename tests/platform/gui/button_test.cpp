#include "platform/gui/button.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "gui_fixture.h"
#include "platform/gui/canvas_system.h"
#include "platform/gui/image.h"
#include "platform/gui/text.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/kernel/screen.h"
#include "platform/log/log.h"

namespace Quorvel::Platform {
namespace {

class ButtonTest : public GuiTest {
 protected:
  // A 200 x 100 button with its picture, centred at `at` (canvas units).
  Button& MakeButton(const std::string& name, const glm::vec2& at,
                     RectTransform* parent = nullptr) {
    RectTransform& rect =
        Element(name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {200, 100}}, parent);
    rect.gameObject().AddComponent<Image>();
    Button& button = rect.gameObject().AddComponent<Button>();
    button.onClick.AddListener([this, name] { clicks.push_back(name); });
    return button;
  }

  // A press at `from` and a release at `to`, in canvas units.
  void Tap(const glm::vec2& from, const glm::vec2& to) {
    canvas().HandlePointer(PointerPhase::Down, canvas().CanvasToScreen(from));
    canvas().HandlePointer(PointerPhase::Up, canvas().CanvasToScreen(to));
  }
  void Tap(const glm::vec2& at) { Tap(at, at); }

  std::vector<std::string> clicks;
};

TEST_F(ButtonTest, PressAndReleaseInsideClicks) {
  MakeButton("Next", {0, -300});
  Tap({90, -260});  // near the upper-right corner, inside
  EXPECT_EQ(clicks, std::vector<std::string>{"Next"});
}

TEST_F(ButtonTest, NoClickWithoutPressAndReleaseOnTheSameButton) {
  Button& next = MakeButton("Next", {0, -300});
  MakeButton("Retry", {0, 300});
  Tap({0, -300}, {0, 0});    // released off the button
  Tap({0, 0}, {0, -300});    // pressed off the button
  Tap({0, -300}, {0, 300});  // released on another button
  canvas().HandlePointer(PointerPhase::Up, canvas().CanvasToScreen({0, -300}));  // no press
  EXPECT_TRUE(clicks.empty());
  // The press state does not leak into the next tap.
  Tap({0, -300});
  EXPECT_EQ(clicks, std::vector<std::string>{"Next"});
  EXPECT_EQ(canvas().pressedButton(), nullptr);
  canvas().HandlePointer(PointerPhase::Down, canvas().CanvasToScreen({0, -300}));
  EXPECT_EQ(canvas().pressedButton(), &next);
}

TEST_F(ButtonTest, TopmostGraphicTakesThePointer) {
  Button& below = MakeButton("Below", {0, 0});
  RectTransform& cover =
      Element("Cover", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {100, 100}});
  Image& coverImage = cover.gameObject().AddComponent<Image>();
  coverImage.SetColor({0, 0, 0, 0});  // invisible, still catching

  Tap({60, 0});  // on the cover: a later sibling lies on top
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(canvas().Raycast(canvas().CanvasToScreen({60, 0})), &coverImage);
  Tap({-60, 0});  // beside the cover, still on the button
  EXPECT_EQ(clicks, std::vector<std::string>{"Below"});

  clicks.clear();
  coverImage.SetRaycastTarget(false);
  Tap({60, 0});
  EXPECT_EQ(clicks, std::vector<std::string>{"Below"});

  // A label laid over the button leaves it clickable; a disabled cover does not catch.
  clicks.clear();
  coverImage.SetRaycastTarget(true);
  coverImage.SetEnabled(false);
  cover.gameObject().AddComponent<Text>().SetText("Tap");
  Tap({60, 0});
  EXPECT_EQ(clicks, std::vector<std::string>{"Below"});

  // A child's graphic clicks the button it is part of.
  clicks.clear();
  RectTransform& icon = Element("Icon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {40, 40}},
                                below.gameObject().GetComponent<RectTransform>());
  icon.gameObject().AddComponent<Image>();
  Tap({-90, 0});
  EXPECT_EQ(clicks, std::vector<std::string>{"Below"});
}

TEST_F(ButtonTest, LaterButtonOverlappingAnEarlierOneWins) {
  MakeButton("First", {0, 0});
  MakeButton("Second", {100, 0});
  Tap({80, 0});   // on both
  Tap({-80, 0});  // on the first alone
  EXPECT_EQ(clicks, (std::vector<std::string>{"Second", "First"}));
}

TEST_F(ButtonTest, InactiveDisabledOrNotInteractableButtonsAreNotClicked) {
  Button& button = MakeButton("Button", {0, 0});
  MakeButton("Under", {0, 0}).transform().SetAsFirstSibling();  // drawn first, below

  button.SetInteractable(false);  // still takes the pointer from the one below
  Tap({0, 0});
  EXPECT_TRUE(clicks.empty());

  button.SetInteractable(true);
  button.SetEnabled(false);  // no handler, but its picture still covers the one below
  Tap({0, 0});
  EXPECT_TRUE(clicks.empty());

  button.SetEnabled(true);
  button.gameObject().SetActive(false);  // neither drawn nor hit: the one below gets it
  Tap({0, 0});
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"});

  // Made inactive between press and release: no click.
  clicks.clear();
  button.gameObject().SetActive(true);
  canvas().HandlePointer(PointerPhase::Down, canvas().CanvasToScreen({0, 0}));
  button.gameObject().SetActive(false);
  canvas().HandlePointer(PointerPhase::Up, canvas().CanvasToScreen({0, 0}));
  EXPECT_TRUE(clicks.empty());

  // Made not interactable between press and release: no click either.
  button.gameObject().SetActive(true);
  canvas().HandlePointer(PointerPhase::Down, canvas().CanvasToScreen({0, 0}));
  button.SetInteractable(false);
  canvas().HandlePointer(PointerPhase::Up, canvas().CanvasToScreen({0, 0}));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, ListenersAddedAndRemovedDuringAClick) {
  Button& button = MakeButton("Button", {0, 0});
  ClickEvent& event = button.onClick;
  std::vector<std::string> heard;
  ClickEvent::Handle second = 0;
  ClickEvent::Handle self = 0;
  self = event.AddListener([&] {
    heard.push_back("self-removing");
    event.RemoveListener(self);
  });
  event.AddListener([&] {
    heard.push_back("remover");
    event.RemoveListener(second);
    event.AddListener([&] { heard.push_back("added"); });
  });
  second = event.AddListener([&] { heard.push_back("second"); });

  Tap({0, 0});
  EXPECT_EQ(heard, (std::vector<std::string>{"self-removing", "remover"}));
  EXPECT_FALSE(event.RemoveListener(second));

  heard.clear();
  Tap({0, 0});
  EXPECT_EQ(heard, (std::vector<std::string>{"remover", "added"}));
  EXPECT_EQ(clicks.size(), 2u);  // the fixture's own listener heard both clicks

  event.RemoveAllListeners();
  EXPECT_EQ(event.listenerCount(), 0u);
  Tap({0, 0});
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonTest, ListenerOfADestroyedOwnerIsDropped) {
  Button& button = MakeButton("Button", {0, 0});
  GameObject& owner = GameObject::Create("Handler");
  int heard = 0;
  button.onClick.AddListener(owner, [&] { ++heard; });
  Tap({0, 0});
  scene().Destroy(owner);
  engine().StepFixed();
  Tap({0, 0});
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(button.onClick.listenerCount(), 1u);  // the fixture's
}

TEST_F(ButtonTest, FailingListenerIsLoggedAndTheCanvasCarriesOn) {
  Button& button = MakeButton("Next", {0, 0});
  bool fail = true;
  button.onClick.AddListener([&] {
    if (fail) throw std::runtime_error("no level");
  });
  Log::Capture log;
  Tap({0, 0});
  EXPECT_TRUE(log.Contains(Log::Level::Error, "click on button 'Next' failed: no level"));
  fail = false;
  Tap({0, 0});
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonTest, EngineSystemRoutesThePointerAndFollowsTheScreen) {
  auto& system = engine().Get<CanvasSystem>();
  EXPECT_EQ(system.canvasCount(), 1u);
  MakeButton("Next", {0, -300});
  EXPECT_TRUE(system.HandlePointer(PointerPhase::Down, canvas().CanvasToScreen({0, -300})));
  EXPECT_TRUE(system.HandlePointer(PointerPhase::Up, canvas().CanvasToScreen({0, -300})));
  EXPECT_FALSE(system.HandlePointer(PointerPhase::Down, canvas().CanvasToScreen({0, 0})));
  EXPECT_EQ(clicks, std::vector<std::string>{"Next"});

  canvas().gameObject().SetActive(false);
  EXPECT_EQ(system.canvasCount(), 0u);
}

TEST_F(ButtonTest, EnginePointerClicksOnRelease) {
  MakeButton("Next", {0, -300});
  ScriptedInput& pointer = *engine().Get<Input>().scripted();
  pointer.Press(canvas().CanvasToScreen({0, -300}));
  engine().StepFrames(3);
  EXPECT_TRUE(clicks.empty());  // held, not yet released
  pointer.Lift();
  engine().StepFixed();
  EXPECT_EQ(clicks, std::vector<std::string>{"Next"});

  // Slid off the button before the release: no click.
  pointer.Press(canvas().CanvasToScreen({0, -300}));
  engine().StepFixed();
  pointer.Move(canvas().CanvasToScreen({0, 300}));
  engine().StepFixed();
  pointer.Lift();
  engine().StepFixed();
  EXPECT_EQ(clicks.size(), 1u);
}

// A tap key clicks the submit button drawn on top, once a press, and only a clickable one.
TEST_F(ButtonTest, TapKeysClickTheTopmostClickableSubmitButton) {
  ScriptedInput& keys = *engine().Get<Input>().scripted();
  auto tapWith = [&](KeyCode key) {
    keys.Hold(key);
    engine().StepFrames(3);  // held: still one click
    keys.Release(key);
    engine().StepFixed();
  };
  MakeButton("Plain", {0, 300});
  Button& first = MakeButton("First", {0, 0});
  Button& second = MakeButton("Second", {0, -300});
  tapWith(KeyCode::Space);
  EXPECT_TRUE(clicks.empty()) << "no submit button yet";

  first.SetSubmit(true);
  second.SetSubmit(true);
  for (KeyCode key : {KeyCode::Space, KeyCode::Return, KeyCode::PadA}) tapWith(key);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Second", "Second", "Second"}));

  clicks.clear();
  second.SetInteractable(false);
  tapWith(KeyCode::Space);
  second.SetInteractable(true);
  second.gameObject().SetActive(false);
  tapWith(KeyCode::Space);
  first.gameObject().SetActive(false);
  tapWith(KeyCode::Space);
  tapWith(KeyCode::Escape);
  EXPECT_EQ(clicks, (std::vector<std::string>{"First", "First"}));
}

TEST_F(ButtonTest, CanvasFollowsTheEngineScreenAtTheNextFrame) {
  Button& button = MakeButton("Next", {0, 0});
  RectTransform& rect = *button.gameObject().GetComponent<RectTransform>();
  rect.SetAnchors({0.5f, 1}, {0.5f, 1});  // hung from the top edge
  rect.SetAnchoredPosition({0, -100});
  engine().Get<Screen>().SetSize(540, 1170);
  engine().StepFixed();
  EXPECT_FLOAT_EQ(canvas().scaleFactor(), 0.5f);
  ExpectNear(canvas().size(), {1080, 2340});
  const glm::vec2 onScreen(270, 1170 - 50);  // 100 units below the top, at half scale
  ExpectNear(glm::vec2(button.transform().position()), onScreen);
  ScriptedInput& pointer = *engine().Get<Input>().scripted();
  pointer.Press(onScreen);
  engine().StepFixed();
  pointer.Lift();
  engine().StepFixed();
  EXPECT_EQ(clicks, std::vector<std::string>{"Next"});
}

}  // namespace
}  // namespace Quorvel::Platform
