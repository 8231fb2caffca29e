/*
 * Covers the path from declared window types to live windows. AttributeHelp lists the types and
 * makes them by name, UIManager maps an id to its window, and UIDataManager maps a window to its
 * record of id, path and type. LoadMain starts the game and fills both maps; later tests look at
 * listener order, refused calls, missing assets, delayed showing and hiding, and a change of
 * engine. Time moves in scheduler passes of 0.02 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message/message_manager.h"
#include "flow/game_manager.h"
#include "platform/log/log.h"
#include "ui/attribute_help.h"
#include "ui/win_attribute.h"
#include "windows/main_panel.h"
#include "windows/running_panel.h"
#include "windows/window_fixture.h"

namespace Quorvel::Manager {
namespace {

using Attribute::WinAttribute;
using Enum::WinEnum;
using Enum::WinType;
using Platform::Log::Capture;
using Platform::Log::Level;
using Util::Tools::AttributeHelp;

// Adds nothing to WindowTest but a suite name; the two plain tests below need no running engine.
class RegistryTest : public Testing::WindowTest {};

TEST(WinData, TextFormAndName) {
  const Data::WinData success(WinEnum::Success, "UI/Complete", WinType::Normal);
  EXPECT_EQ(success.ToString(), "Success: path => UI/Complete, type => Normal");
  // The name is what follows the last slash of the path, or the whole path if there is none.
  EXPECT_EQ(success.name, "Complete");
  EXPECT_EQ(Data::WinData(WinEnum::Main, "Main", WinType::Notify).name, "Main");
  EXPECT_EQ(Data::WinData(WinEnum::Main, "UI/Main", WinType::Normal).ToString(),
            "Main: path => UI/Main, type => Normal");
}

TEST(AttributeHelp, ListsTheDeclaredWindowsInOrderAndMakesThemByName) {
  std::vector<std::string> names;
  for (const auto* type : AttributeHelp<WinAttribute>::Handle()) names.push_back(type->fullName);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Quorvel.UIFramework.SuccessPanel", "Quorvel.UIFramework.FailPanel",
                       "Quorvel.UIFramework.GloblePanel", "Quorvel.UIFramework.MainPanel",
                       "Quorvel.UIFramework.RunningPanel"}));
  auto made = AttributeHelp<WinAttribute>::Type2Obj("Quorvel.UIFramework.MainPanel");
  ASSERT_TRUE(std::dynamic_pointer_cast<UIFramework::MainPanel>(made));
  EXPECT_EQ(made->ToString(), "Quorvel.UIFramework.MainPanel");
  // Type2Obj makes a new object on each call, so two calls with one name never share a window.
  EXPECT_NE(made, AttributeHelp<WinAttribute>::Type2Obj("Quorvel.UIFramework.MainPanel"));
  EXPECT_EQ(AttributeHelp<WinAttribute>::Type2Obj("Quorvel.UIFramework.NoPanel"), nullptr);
  // The lookup needs the full name with its namespaces; the bare class name finds nothing and
  // gives null, as an unknown name does.
  EXPECT_EQ(AttributeHelp<WinAttribute>::Type2Obj("MainPanel"), nullptr);
}

TEST_F(RegistryTest, StartUpMakesTheFiveWindowsInDeclarationOrderUnderTheCanvas) {
  LoadMain();
  auto& ui = UIManager::Instance();
  auto& data = UIDataManager::Instance();
  ASSERT_EQ(ui.UIMap.size(), 5u);
  ASSERT_EQ(data.ComDataMap.size(), 5u);

  // Copies named after their template paths, in creation order, as the canvas's last children.
  const Platform::Transform& canvasRoot = canvas().transform();
  ASSERT_GE(canvasRoot.childCount(), 5);
  std::vector<std::string> names;
  // Counted from the end, because the canvas may have children of its own before the windows.
  for (int i = canvasRoot.childCount() - 5; i < canvasRoot.childCount(); ++i)
    names.push_back(canvasRoot.GetChild(i).gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Complete", "Fail", "Globle", "Main", "Running"}));

  // The object names above come from these paths, not from the ids, which is why Success appears
  // there as Complete.
  const std::pair<WinEnum, std::string> declared[] = {{WinEnum::Success, "UI/Complete"},
                                                      {WinEnum::Fail, "UI/Fail"},
                                                      {WinEnum::Globle, "UI/Globle"},
                                                      {WinEnum::Main, "UI/Main"},
                                                      {WinEnum::Running, "UI/Running"}};
  for (const auto& [id, path] : declared) {
    const auto window = ui.GetUI(id);
    ASSERT_TRUE(window) << path;
    const Data::WinData* record = data.GetUIData(*window);
    ASSERT_TRUE(record) << path;
    EXPECT_EQ(record->enum_, id);
    EXPECT_EQ(record->path, path);
    EXPECT_EQ(window->gameObject()->transform().parent(), &canvasRoot);
  }
  // Start window and coin counter show; the rest wait hidden.
  EXPECT_TRUE(Visible(WinEnum::Main));
  EXPECT_TRUE(Visible(WinEnum::Globle));
  EXPECT_FALSE(Visible(WinEnum::Running));
  EXPECT_FALSE(Visible(WinEnum::Success));
  EXPECT_FALSE(Visible(WinEnum::Fail));
}

TEST_F(RegistryTest, WindowListenersRunBeforeTheGameManagers) {
  LoadMain();
  auto& bus = Message::MessageManager::Instance();
  // 6: the running display, then the judge; 10: the runner's run controller and growth (made
  // before the game manager), coin counter, start window, then the judge; 1: the runner's
  // growth, then the judge.
  EXPECT_EQ(bus.Listeners(6).Count(), 2u);
  EXPECT_EQ(bus.Listeners(10).Count(), 5u);
  EXPECT_EQ(bus.Listeners(1).Count(), 2u);

  // A failed judgement: the display's ReachEnd hides the bar, then the judge sends 106, whose
  // Close shows it again. In the other order the bar would end hidden.
  auto running = Window<UIFramework::RunningPanel>(WinEnum::Running);
  GameManager::Instance().GameStart();
  Send(Enum::MessageType::ReachEnd, 0);
  EXPECT_EQ(PlayStateManager::Instance().curState(), Enum::PlayState::Fail);
  // activeSelf reads the bar's own flag, so it can be true while the window that holds it is
  // hidden.
  EXPECT_TRUE(running->ProgressRect->gameObject().activeSelf());
  EXPECT_FALSE(Visible(WinEnum::Running));
}

TEST_F(RegistryTest, FailureTableLogLines) {
  LoadMain();
  auto& ui = UIManager::Instance();
  auto& data = UIDataManager::Instance();
  const auto main = ui.GetUI(WinEnum::Main);
  // Never registered and never woken, so it serves both as a rival for a taken id and as a window
  // without a record.
  const auto other = std::make_shared<UIFramework::MainPanel>();
  const std::string red = "<color=#FF0000>";
  // Opened after LoadMain, so lines logged during start-up are not in the capture.
  Capture log;

  ui.AddUI(WinEnum::Main, other);
  EXPECT_TRUE(log.Contains(Level::Info, "UI has contained Main"));
  EXPECT_EQ(log.lines().back().text, red + "UI has contained Main</color>");
  // A second window under a taken id is refused and the first one stays.
  EXPECT_EQ(ui.GetUI(WinEnum::Main), main);

  // Records are keyed by window, not by id: main already has one, so even a different id is
  // refused and the old record keeps its path.
  data.Register(main, Data::WinData(WinEnum::Fail, "UI/Fail", WinType::Normal));
  EXPECT_TRUE(log.Contains(Level::Error, "ComMap contains Quorvel.UIFramework.MainPanel"));
  EXPECT_EQ(data.GetUIData(*main)->path, "UI/Main");

  EXPECT_EQ(data.GetUIData(*other), nullptr);
  data.Remove(*other);
  // The lookup and the removal each log this error once for a window without a record.
  EXPECT_EQ(log.Count(Level::Error, "ComMap dont contain Quorvel.UIFramework.MainPanel"), 2u);

  // A Ref reads as null once its object is destroyed, so it can be checked afterwards, where a
  // plain pointer could not.
  const Platform::Ref<Platform::GameObject> runningObject =
      ui.GetUI(WinEnum::Running)->gameObject();
  ui.DestoryUI(WinEnum::Running);
  engine().StepFixed();
  EXPECT_EQ(runningObject.get(), nullptr);
  log.Clear();
  // Looking up a missing id logs a line, while destroying it again stays silent, so the count
  // below remains 1.
  EXPECT_EQ(ui.GetUI(WinEnum::Running), nullptr);
  EXPECT_EQ(log.lines().at(0).text, red + "UI dont contains Running</color>");
  ui.DestoryUI(WinEnum::Running);  // nothing, and nothing logged
  EXPECT_EQ(log.lines().size(), 1u);
  // Destroying a window also removes its record: five become four. The refused calls above changed
  // nothing.
  EXPECT_EQ(data.ComDataMap.size(), 4u);
}

TEST_F(RegistryTest, NoCanvasIsLoggedAndTheWindowIsLeftIncomplete) {
  LoadMain();
  // An inactive canvas counts as no canvas.
  canvas().gameObject().SetActive(false);
  const auto window = std::make_shared<UIFramework::MainPanel>();
  UIDataManager::Instance().Register(window,
                                     Data::WinData(WinEnum::Main, "UI/Main", WinType::Normal));
  Capture log;
  // The failure is logged first and thrown after, and the window is left without a game object.
  EXPECT_THROW(window->Awake(), Platform::MissingReferenceError);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().front().level, Level::Info);
  EXPECT_EQ(log.lines().front().text, "<color=#FF0000>Canvas dont find</color>");
  EXPECT_EQ(window->gameObject(), nullptr);
}

TEST_F(RegistryTest, MissingTemplatesLeaveOnlyThoseWindowsIncomplete) {
  // Works on a copy, so the real assets stay untouched. It has to happen before LoadMain, which
  // builds the windows from these files.
  std::filesystem::remove(UseAssetCopy() / "UI" / "Fail.json");
  Capture log;
  LoadMain();
  EXPECT_TRUE(log.Contains(Level::Error, "Quorvel.UIFramework.FailPanel could not be built"));
  // The window that could not be built keeps its place in the map, so GetUI can return a window
  // whose gameObject is null.
  EXPECT_EQ(UIManager::Instance().UIMap.size(), 5u);
  EXPECT_EQ(UIManager::Instance().GetUI(WinEnum::Fail)->gameObject(), nullptr);
  EXPECT_NE(UIManager::Instance().GetUI(WinEnum::Running)->gameObject(), nullptr);
  // The game manager still listens after the windows (and after the runner's growth).
  EXPECT_EQ(Message::MessageManager::Instance().Listeners(1).Count(), 2u);
}

TEST_F(RegistryTest, ShowAndHideAtOnceOrAfterSchedulerTime) {
  LoadMain();
  auto main = UIManager::Instance().GetUI(WinEnum::Main);
  main->Hide(0);
  EXPECT_FALSE(Visible(WinEnum::Main));
  main->Show(0);
  EXPECT_TRUE(Visible(WinEnum::Main));

  // The first pass reaches the wait; 3 s then take 151 passes of 0.02 s (single precision).
  main->Hide(0);
  main->Show(3);
  Passes(151);
  EXPECT_FALSE(Visible(WinEnum::Main));
  Passes(1);
  EXPECT_TRUE(Visible(WinEnum::Main));

  // A delayed hide still applies after an immediate show in between.
  main->Hide(2);
  main->Show(0);
  // The immediate show does not cancel the waiting hide. One pass reaches the wait and 2 s then
  // take 101 more, so the window goes on pass 102.
  Passes(101);
  EXPECT_TRUE(Visible(WinEnum::Main));
  Passes(1);
  EXPECT_FALSE(Visible(WinEnum::Main));

  // A negative delay ends at the first pass that checks the wait.
  main->Show(-1);
  Passes(1);
  EXPECT_FALSE(Visible(WinEnum::Main));
  Passes(1);
  EXPECT_TRUE(Visible(WinEnum::Main));
}

TEST_F(RegistryTest, SwitchHidesThenShowsFromTheSecondPass) {
  LoadMain();
  auto& ui = UIManager::Instance();
  // Even without a delay, Switch changes nothing during the call or in the first pass; both
  // windows change in the second.
  ui.Switch(WinEnum::Main, WinEnum::Running);
  Passes(1);
  EXPECT_TRUE(Visible(WinEnum::Main));
  Passes(1);
  EXPECT_FALSE(Visible(WinEnum::Main));
  EXPECT_TRUE(Visible(WinEnum::Running));

  // With the same window on both sides the order decides the result: showing before hiding would
  // leave it hidden. Ten passes go well beyond the six that 0.1 s takes.
  ui.Switch(WinEnum::Running, WinEnum::Running, 0.1f);
  Passes(10);
  EXPECT_TRUE(Visible(WinEnum::Running));  // hide came first
}

TEST_F(RegistryTest, TheGameManagerRunsOneSchedulerPassPerFrame) {
  LoadMain();
  auto main = UIManager::Instance().GetUI(WinEnum::Main);
  main->Hide(0);
  main->Show(0.1f);  // five ticks after the first pass
  // Frames are stepped here instead of calling Passes, so the game manager has to drive the
  // scheduler. Two passes a frame would show the window too early, and none would leave it hidden
  // at the end.
  engine().StepFrames(5);
  EXPECT_FALSE(Visible(WinEnum::Main));
  engine().StepFixed();
  EXPECT_TRUE(Visible(WinEnum::Main));
}

// A second engine in the same process (a second session, the next test) gets windows of its own:
// none of the first engine's outlives it.
TEST_F(RegistryTest, TheWindowsEndWithTheirEngineAndTheNextEngineBuildsItsOwn) {
  LoadMain();
  // A weak pointer, so that the test itself does not keep the window alive.
  const std::weak_ptr<UIFramework::UIComponent> first = UIManager::Instance().GetUI(WinEnum::Main);
  ASSERT_FALSE(first.expired());

  RestartWith(assets_);
  // Both maps must be empty before the next LoadMain; an entry left behind would make AddUI refuse
  // the new window.
  EXPECT_TRUE(UIManager::Instance().UIMap.empty());
  EXPECT_TRUE(UIDataManager::Instance().ComDataMap.empty());
  EXPECT_TRUE(first.expired()) << "something still holds a window of the ended engine";

  Capture log;
  LoadMain();
  // This line is logged when an id is already taken, so its absence shows that the new windows met
  // no leftovers.
  EXPECT_FALSE(log.Contains(Level::Info, "UI has contained"));
  ASSERT_EQ(UIManager::Instance().UIMap.size(), 5u);
  for (const auto& [id, window] : UIManager::Instance().UIMap) {
    ASSERT_NE(window->gameObject(), nullptr) << Enum::EnumName(id);
    // A window kept from the first engine would hang under the old canvas, not this one.
    EXPECT_EQ(window->gameObject()->transform().parent(), &canvas().transform())
        << Enum::EnumName(id);
  }
  EXPECT_TRUE(Visible(WinEnum::Main));
}

}  // namespace
}  // namespace Quorvel::Manager
