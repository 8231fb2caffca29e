// The game's own main scene and its five level templates, built and laid out by the scene
// assembly: every level's named parts are there, both ways lay it out with the right slots,
// re-layouts make no copies, and parking leaves only whole pickups in the pool.

#include <gtest/gtest.h>

#include <set>

#include "core/message/message_manager.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "platform/path/spline_path.h"
#include "platform/store/key_value_store.h"
#include "support/store_backed_engine_test.h"
#include "world/object_pool.h"
#include "world/scene_manager.h"

namespace Quorvel::Manager {
namespace {

using Behaviour::ObjectBehaviour;
using Enum::Way;
using Platform::Transform;

class RealLevelsTest : public Testing::StoreBackedEngineTest {
 protected:
  // The names of what sits on the pickup anchors of `points` (groups skipped).
  static std::multiset<std::string> Placed(const SceneManager::Anchors& points) {
    std::multiset<std::string> names;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const Transform& entry = points[i].Require();
      if (entry.childCount() > 1) continue;
      EXPECT_EQ(entry.childCount(), 1) << entry.gameObject().name();
      if (entry.childCount() == 1) names.insert(entry.GetChild(0).gameObject().name());
    }
    return names;
  }
};

TEST_F(RealLevelsTest, EveryLevelIsBuiltAndLaidOutForBothWays) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    Util::Tools::SaveExtend::Save<int>(level, Data::Config::QRVLevel);
    RestartWith(Testing::AssetsDir());
    Message::MessageManager::Instance().Clear();
    engine().LoadScene("Scenes/Main");
    SceneManager& sm = SceneManager::Instance();
    ASSERT_TRUE(sm.scene);
    EXPECT_EQ(sm.scene->name(), "L" + std::to_string(level) + "(Clone)");
    const Transform& root = sm.scene->transform();
    for (const char* part :
         {"Items/More", "Items/Less", "Items/Coin", "Doors", "FlyGO/FlyMul", "SwimGO/SwimMul"})
      EXPECT_NE(root.Find(part), nullptr) << part;
    ASSERT_NE(sm.scene->GetComponent<Platform::SplinePath>(), nullptr);
    const Behaviour::SceneBehaviour& layout = *sm.sceneBehaviour;
    EXPECT_GT(layout.JudgePosition, 0.0f);
    EXPECT_LT(layout.JudgePosition, 1.0f);
    EXPECT_TRUE(layout.SkyBXFX && layout.SwimBXFX);
    EXPECT_GT(sm.MorePoints.size(), 1u);
    EXPECT_GT(sm.LessPoints.size(), 1u);
    EXPECT_GT(sm.CoinPoints.size(), 1u);

    const std::string swimItem = sm.Items[1]->name(), flyItem = sm.Items[2]->name();
    // The load parked what the other way needs: no lay-out makes a copy (the pool's holders,
    // made at the first parking of each key, aside).
    const auto copies = [&] {
      return scene().objectCount() - ObjectPool::Instance().transform().childCount();
    };
    const std::size_t loaded = copies();
    for (Way way : {Way::Fly, Way::Swim, Way::Fly, Way::Swim}) {
      sm.BuildItem(way);
      const bool swim = way == Way::Swim;
      for (const auto& name : Placed(sm.MorePoints)) {
        EXPECT_EQ(name, swim ? swimItem : flyItem);
      }
      for (const auto& name : Placed(sm.LessPoints)) {
        EXPECT_EQ(name, swim ? flyItem : swimItem);
      }
      for (const auto& name : Placed(sm.CoinPoints)) {
        EXPECT_EQ(name, sm.Items[0]->name());
      }
      EXPECT_EQ(sm.Water->activeSelf(), swim);
      const Transform& row = root.Find(swim ? "SwimGO/SwimMul" : "FlyGO/FlyMul")->transform();
      EXPECT_EQ(layout.Positions.size(), static_cast<std::size_t>(row.childCount() - 1));
      EXPECT_EQ(layout.FlyGO->activeSelf(), !swim);
      EXPECT_EQ(copies(), loaded) << "a lay-out copied a pickup";
    }

    sm.DestoryItem();
    for (const auto* points : {&sm.MorePoints, &sm.LessPoints})
      for (std::size_t i = 1; i < points->size(); ++i) {
        const Transform& entry = (*points)[i].Require();
        for (const Transform* child : entry.children())
          EXPECT_EQ(child->gameObject().GetComponent<ObjectBehaviour>(), nullptr)
              << entry.gameObject().name() << " still holds " << child->gameObject().name();
      }
    // Only whole pickups were parked (and the top panel's coin icons, parked as it starts);
    // the holders of other keys, made as the level loads, hold nothing.
    for (const Transform* holder : ObjectPool::Instance().transform().children()) {
      if (holder->childCount() == 0) continue;
      const std::string& key = holder->gameObject().name();
      EXPECT_TRUE(key == swimItem || key == flyItem || key == "Coin2D") << key;
    }
    engine().StepFrames(2);
  }
}

}  // namespace
}  // namespace Quorvel::Manager
