/*
 * Checks which notifications the panel stack sends, in which order, and when delayed calls take
 * effect. Probe windows write their callbacks into one shared list, which the tests compare as a
 * whole, so a missing, extra or misplaced call fails. Delayed pushes and pops move on only as the
 * tests run scheduler passes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/canvas.h"
#include "ui/ui_data_manager.h"
#include "ui/ui_panel_manager.h"
#include "windows/window_fixture.h"

namespace Quorvel::Manager {
namespace {

using Calls = std::vector<std::string>;

// A window that reports the stack's notifications.
class ProbeWindow : public UIFramework::UIComponent {
 public:
  ProbeWindow(std::string name, Calls& calls) : name_(std::move(name)), calls_(calls) {}
  void OnEnter() override { calls_.push_back(name_ + " OnEnter"); }
  void OnPause() override { calls_.push_back(name_ + " OnPause"); }
  void OnResume() override { calls_.push_back(name_ + " OnResume"); }
  void OnExit() override { calls_.push_back(name_ + " OnExit"); }

 private:
  std::string name_;
  // A reference to the fixture's list, which must outlive the window's last callback.
  Calls& calls_;
};

class PanelStackTest : public Testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The canvas has to exist before Make, since Awake puts the window under it.
    Platform::GameObject& canvasObject = Platform::GameObject::Create("Canvas");
    canvasObject.AddComponent<Platform::Canvas>();
    a = Make("A");
    b = Make("B");
  }

  std::shared_ptr<ProbeWindow> Make(const std::string& name) {
    auto window = std::make_shared<ProbeWindow>(name, calls);
    // Registered before Awake, which needs the record to build the window. Both probes borrow the
    // Fail template, so they differ only in name.
    UIDataManager::Instance().Register(
        window, Data::WinData(Enum::WinEnum::Fail, "UI/Fail", Enum::WinType::Normal));
    window->Awake();
    // Starts hidden, so a window seen active later was shown by the stack.
    window->Hide(0);
    return window;
  }

  static UIPanelManager& stack() { return UIPanelManager::Instance(); }

  // Declared before the windows, so the fixture lets go of them before the list is destroyed.
  Calls calls;
  std::shared_ptr<ProbeWindow> a, b;
};

TEST_F(PanelStackTest, PushPausesTheTopAndPopResumesTheOneBelow) {
  stack().Push(a);
  stack().Push(b);
  stack().Pop();
  EXPECT_EQ(calls, (Calls{"A OnEnter", "A OnPause", "B OnEnter", "B OnExit", "A OnResume"}));
  // Pushing showed both; popping hides nothing.
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_TRUE(b->gameObject()->activeSelf());
  EXPECT_EQ(stack().Top(), a);
}

TEST_F(PanelStackTest, PoppingTheLastAndAnEmptyStack) {
  stack().Push(a);
  calls.clear();
  stack().Pop();
  EXPECT_EQ(calls, Calls{"A OnExit"});
  // Popping an empty stack does nothing: no callback is added and the count stays 0.
  stack().PopUI();
  EXPECT_EQ(calls, Calls{"A OnExit"});
  EXPECT_EQ(stack().Count(), 0u);
}

TEST_F(PanelStackTest, TheSameWindowTwice) {
  stack().Push(a);
  stack().Push(a);
  // Duplicates are allowed. The window is paused as the old top and entered as the new one, and
  // one Pop leaves it on the stack once.
  EXPECT_EQ(calls, (Calls{"A OnEnter", "A OnPause", "A OnEnter"}));
  calls.clear();
  stack().Pop();
  EXPECT_EQ(calls, (Calls{"A OnExit", "A OnResume"}));
  EXPECT_EQ(stack().Top(), a);
}

TEST_F(PanelStackTest, DelayedPushLandsOnTheStackAsItIsThen) {
  stack().Push(a);
  calls.clear();
  stack().Push(b, 0.5f);
  stack().Pop(0);  // acts first, on the old stack
  EXPECT_EQ(calls, Calls{"A OnExit"});
  Passes(25);
  EXPECT_EQ(stack().Count(), 0u);
  Passes(1);  // 0.5 s: the pass reaching the wait and 25 more
  // No OnPause for A: the push looks at the stack when the delay ends, and by then it is empty.
  EXPECT_EQ(calls, (Calls{"A OnExit", "B OnEnter"}));
  EXPECT_EQ(stack().Top(), b);
  EXPECT_TRUE(b->gameObject()->activeSelf());

  // 0.1 s is five ticks of 0.02 s after the pass that reaches the wait, so the window leaves on
  // the sixth pass.
  stack().Pop(0.1f);
  Passes(5);
  EXPECT_EQ(stack().Count(), 1u);
  Passes(1);
  EXPECT_EQ(stack().Count(), 0u);
}

}  // namespace
}  // namespace Quorvel::Manager
