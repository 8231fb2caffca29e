/*
 * Checks how the runner's body changes its look as growth values arrive through Transformation.
 * The first fixture builds a body from bare objects, so a test can compare the names of the parts
 * on show, their sizes, the pieces drawn and the skin's offset. The second loads the real prefab
 * and holds its grown parts and swim clips against the shapes and turns they were authored with.
 * What a value does depends on the values before it, so the order of the calls matters, and Init
 * takes the body back to its base form between sequences. Growth is tweened, so sizes are read
 * after some frames have run.
 */
#include "runner/level_behaviour.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/anim/animator_controller.h"
#include "platform/assets/asset_store.h"
#include "platform/kernel/random.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/instantiate.h"
#include "runner_fixture.h"

namespace Quorvel::Behaviour {
namespace {

using Platform::GameObject;

class LevelBehaviourTest : public Testing::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    // Built inactive: activation runs Init, which needs the part references below to be set
    // already.
    GameObject& runner = MakeDormant("Runner");
    body = &runner.AddComponent<LevelBehaviour>();
    // Each part made here is also entered in `parts`, which is where Shown looks. The Maos and the
    // skin are made without it, so they never appear in Shown.
    auto one = [&](const char* name) {
      parts[name] = &Make(name, &runner);
      return LevelBehaviour::Object(parts[name]);
    };
    auto group = [&](const char* name) { return LevelBehaviour::Group{one(name)}; };
    body->Heads = group("Heads");
    body->Tui = group("Tui");
    body->Arms = one("Arms");
    body->Part = one("Part");
    body->SwimHeads = one("SwimHeads");
    body->SwimGrow2 = group("SwimGrow2");
    body->SwimGrow3 = one("SwimGrow3");
    body->SwimParts = group("SwimParts");
    body->FlyHeads = group("FlyHeads");
    body->FlyTui = group("FlyTui");
    body->FlyPaws = group("FlyPaws");
    body->FlyWings = one("FlyWings");
    body->FlyParts = one("FlyParts");
    for (int i = 0; i < 12; ++i) body->Maos.emplace_back(&Make("Mao" + std::to_string(i), &runner));
    GameObject& skin = Make("Skin", &runner);
    auto& renderer = skin.AddComponent<Platform::SkinnedMeshRenderer>();
    // The test keeps its own pointer to the material the renderer shares, so it can read the
    // offset back without going through the body.
    skinMaterial = std::make_shared<Platform::Material>("Body");
    skinMaterial->SetFloat(LevelBehaviour::kChangeOffset, 0);
    renderer.SetSharedMaterial(skinMaterial);
    body->Lins.emplace_back(&skin);
    runner.SetActive(true);  // creation: Init
  }

  // The body parts shown, by name (the Maos aside).
  std::set<std::string> Shown() const {
    // Reads each part's own active flag, not its state in the hierarchy, so the result does not
    // depend on the parents.
    std::set<std::string> out;
    for (const auto& [name, go] : parts)
      if (go->activeSelf()) out.insert(name);
    return out;
  }
  float Size(const char* name) { return parts.at(name)->transform().localScale().x; }
  int MaosShown() const {
    int n = 0;
    for (const auto& m : body->Maos) n += m->activeSelf() ? 1 : 0;
    return n;
  }
  // Sends the values back to back with no frame between them, so a later value meets tweens that
  // have not advanced yet. Only the state after the last value can be checked.
  void Apply(std::initializer_list<int> values) {
    for (int v : values) body->Transformation(v);
    Frames(20);  // the 0.2 s growth tweens end
  }

  LevelBehaviour* body = nullptr;
  std::map<std::string, GameObject*> parts;
  std::shared_ptr<Platform::Material> skinMaterial;
};

TEST(LevelBehaviourStage, StageAndFractionOfAGrowthValue) {
  // A stage is 50 points wide and the division rounds toward zero, so -49 to 49 is all stage 0,
  // and -199 gives -3, not -4.
  const std::pair<int, int> stages[] = {{0, 0},   {49, 0},    {-49, 0},  {50, 1},  {-50, -1},
                                        {99, 1},  {100, 2},   {149, 2},  {150, 3}, {199, 3},
                                        {200, 4}, {-199, -3}, {-200, -4}};
  for (const auto& [p, stage] : stages) EXPECT_EQ(LevelBehaviour::StageOf(p), stage) << p;
  // The fraction is the remainder over 50 without its sign: 75 leaves 25, so 0.5; -90 leaves 40,
  // so 0.8. A full stage starts again at 0, which is why 200 gives 0 and not 1.
  EXPECT_FLOAT_EQ(LevelBehaviour::StageFraction(75), 0.5f);
  EXPECT_FLOAT_EQ(LevelBehaviour::StageFraction(-90), 0.8f);
  EXPECT_FLOAT_EQ(LevelBehaviour::StageFraction(199), 0.98f);
  EXPECT_FLOAT_EQ(LevelBehaviour::StageFraction(200), 0.0f);
}

TEST_F(LevelBehaviourTest, InitShowsTheBaseForm) {
  EXPECT_EQ(Shown(), (std::set<std::string>{"Heads", "Tui", "Arms", "Part"}));
  EXPECT_EQ(MaosShown(), 0);
}

TEST_F(LevelBehaviourTest, OneStageAtATimeGivesEachStagesLook) {
  using Set = std::set<std::string>;
  struct Step {
    int value;
    Set shown;
  };
  // The values visit stages 1, 2, 2, 3 and 4, so no step skips a stage. 110 enters stage 2 and
  // brings the paws; the wings wait for 120, the second value inside it.
  const Step fly[] = {
      {60, {"FlyHeads", "FlyTui", "Arms", "Part"}},
      {110, {"FlyHeads", "FlyTui", "FlyPaws", "Part"}},
      {120, {"FlyHeads", "FlyTui", "FlyPaws", "Part", "FlyWings"}},
      {160, {"FlyHeads", "FlyTui", "FlyPaws", "Part", "FlyWings"}},
      {200, {"FlyHeads", "FlyTui", "FlyPaws", "FlyWings", "FlyParts"}},
  };
  for (const Step& s : fly) {
    Apply({s.value});
    EXPECT_EQ(Shown(), s.shown) << s.value;
  }
  // Without this the swim steps would start from stage 4, and 4 to -1 is not a neighbouring pair.
  body->Init();
  const Step swim[] = {
      {-60, {"SwimHeads", "Tui", "Arms", "Part"}},
      {-75, {"SwimHeads", "SwimGrow2", "Tui", "Arms", "Part"}},
      {-110, {"SwimHeads", "SwimGrow2", "Tui", "Arms", "Part"}},
      {-125, {"SwimHeads", "SwimGrow2", "SwimGrow3", "Tui", "Arms", "Part"}},
      {-160, {"SwimHeads", "SwimGrow2", "SwimGrow3", "Tui", "Arms", "Part"}},
      {-200, {"SwimHeads", "SwimGrow2", "SwimGrow3", "SwimParts"}},
  };
  for (const Step& s : swim) {
    Apply({s.value});
    EXPECT_EQ(Shown(), s.shown) << s.value;
  }
  // The fraction of -200 is 0, so a size of 1 shows that a grown part stays at full size once its
  // stage has been passed.
  EXPECT_FLOAT_EQ(Size("SwimGrow2"), 1.0f);
  EXPECT_FLOAT_EQ(Size("SwimGrow3"), 1.0f);
}

TEST_F(LevelBehaviourTest, GradualPartsGrowFromTheSecondValueInsideTheirStage) {
  Apply({80});  // fly stage 1 has no gradual part
  EXPECT_FALSE(parts["FlyWings"]->activeSelf());
  body->Init();
  // -40 is still stage 0 and -60 enters stage -1, so no second value has arrived inside the stage
  // and the part stays hidden.
  Apply({-40, -60});
  EXPECT_FALSE(parts["SwimGrow2"]->activeSelf());
  Apply({-75});
  EXPECT_NEAR(Size("SwimGrow2"), 0.5f, 1e-5f);
  // -110 moves on to stage -2 and -90 returns to -1. Here the first value back already sets the
  // size: 40 / 50 = 0.8.
  Apply({-110, -90});  // back from stage -2: the fraction at once
  EXPECT_NEAR(Size("SwimGrow2"), 0.8f, 1e-5f);
  body->Init();
  // 110 enters stage 2 and 130 is the second value there, 30 points in: 30 / 50 = 0.6.
  Apply({60, 110, 130});
  EXPECT_NEAR(Size("FlyWings"), 0.6f, 1e-5f);
}

// Parts are swapped by the pair of old and new stage. A jump that skips a stage has no entry, so
// the body keeps the look it had.
TEST_F(LevelBehaviourTest, PairsOutsideTheTableSwapNothing) {
  Apply({60});
  const auto before = Shown();
  Apply({-60});  // stage 1 straight to -1
  EXPECT_EQ(Shown(), before);
  body->Init();
  Apply({160});  // 0 straight to 3
  EXPECT_EQ(Shown(), (std::set<std::string>{"Heads", "Tui", "Arms", "Part"}));
}

TEST_F(LevelBehaviourTest, MaosPiecesFollowRisesAndFalls) {
  // Seeded once, outside the loop, so the rounds can draw different pieces while a rerun repeats
  // them.
  Platform::Random::Seed(7);
  for (int round = 0; round < 20; ++round) {
    body->Init();
    Apply({20});
    Apply({30});
    const int shown = MaosShown();
    EXPECT_GE(shown, 1);  // the first draw of a rise always finds a free piece
    EXPECT_LE(shown, 6);
    // Indexs lists the shown pieces in the order they were drawn. Equal counts mean that no piece
    // was entered twice.
    EXPECT_EQ(static_cast<std::size_t>(shown), body->Indexs.size());
    // Two rises have each drawn at least one piece, so there are at least two entries here. The
    // `end() - 2` below relies on that.
    const std::vector<int> before = body->Indexs;
    Apply({20});  // a fall hides the last two drawn
    EXPECT_EQ(body->Indexs, std::vector<int>(before.begin(), before.end() - 2));
    for (int k : {before.end()[-1], before.end()[-2]})
      EXPECT_FALSE(body->Maos[static_cast<std::size_t>(k)]->activeSelf());
    EXPECT_EQ(body->Progress, 20);
  }
  // One piece shown: a fall hides just that one; an equal value counts as a fall.
  body->Init();
  // Sets up a single shown piece by hand. Progress is 0 after Init, so the value 0 sent next
  // equals it and takes the branch for a fall.
  body->Indexs = {3};
  body->Maos[3]->SetActive(true);
  Apply({0});
  EXPECT_TRUE(body->Indexs.empty());
  EXPECT_EQ(MaosShown(), 0);
}

TEST_F(LevelBehaviourTest, NegativeValuesNeverTouchMaosAndPositiveNeverTheSkin) {
  Apply({-30, -80});
  EXPECT_EQ(MaosShown(), 0);
  // Progress follows the positive values only; the negative ones leave it where Init put it.
  EXPECT_EQ(body->Progress, 0);
  // The skin's offset is the size of the negative value over 200: 80 / 200 = 0.4, and the full 1
  // at -200.
  EXPECT_FLOAT_EQ(skinMaterial->GetFloat("_ChangeOffset"), 0.4f);
  Apply({-200});
  EXPECT_FLOAT_EQ(skinMaterial->GetFloat("_ChangeOffset"), 1.0f);
  Apply({50});
  EXPECT_FLOAT_EQ(skinMaterial->GetFloat("_ChangeOffset"), 1.0f);
  body->Init();
  Frames(20);
  EXPECT_FLOAT_EQ(skinMaterial->GetFloat("_ChangeOffset"), 0.0f);
}

TEST_F(LevelBehaviourTest, InitLetsHiddenPiecesBeDrawnAgain) {
  // With one piece, a rise can show only piece 0, and its further draws must not enter it again.
  // If Init kept the old entry, the second rise would find nothing free.
  body->Maos.resize(1);
  Apply({10});
  EXPECT_EQ(body->Indexs, std::vector<int>{0});
  body->Init();
  Apply({10});
  EXPECT_EQ(body->Indexs, std::vector<int>{0});
  EXPECT_TRUE(body->Maos[0]->activeSelf());
}

// The runner as the game loads it: every part that grows keeps the shape it is authored with
// once fully grown, whichever way the runner grows.
class RealRunnerBodyTest : public Testing::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    // The prefab stays untouched beside its instance and serves as the reference for the authored
    // shapes.
    prefab = assets().LoadPrefab("Runner/Runner");
    // GoogleTest skips the test body after a fatal failure in SetUp, so the tests use these
    // pointers without checking them again.
    ASSERT_NE(prefab, nullptr);
    GameObject& instance = Platform::Instantiate(*prefab);
    root = &instance.transform();
    body = instance.GetComponentInChildren<LevelBehaviour>();
    ASSERT_NE(body, nullptr);
    Frames(1);
  }
  // The lengths of a renderer's axes in the body's space: its shape, whatever the animation
  // turns.
  static glm::vec3 Shape(const Platform::Transform& t, const Platform::Transform& bodyRoot) {
    // The first three columns are the renderer's axes in the body's space. Their lengths include
    // the scale of each parent in between but do not change with rotation: an axis scaled by 2 and
    // turned by 90 degrees still measures 2.
    const glm::mat4 m = glm::inverse(bodyRoot.localToWorldMatrix()) * t.localToWorldMatrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
            glm::length(glm::vec3(m[2]))};
  }
  // Leaves `top` itself out of the path, so the result can be passed to Find on the matching
  // transform of the prefab.
  static std::string PathBelow(const Platform::Transform& t, const Platform::Transform& top) {
    std::string path = t.gameObject().name();
    for (const Platform::Transform* p = t.parent(); p && p != &top; p = p->parent())
      path = p->gameObject().name() + "/" + path;
    return path;
  }
  // Checks every shown renderer of the grown parts against the same renderer of the prefab;
  // returns how many it checked.
  int ExpectAuthoredShapes(const LevelBehaviour::Group& grown) {
    const Platform::Transform& bodyNow = *root->Find("Runner/Render/Model/Body");
    const Platform::Transform& bodyAuthored = *prefab->transform().Find("Runner/Render/Model/Body");
    // Hidden parts are skipped, so a body showing nothing would pass the loop. The returned count
    // lets the caller catch that.
    int checked = 0;
    for (const LevelBehaviour::Object& part : grown) {
      if (!part->activeInHierarchy()) continue;
      // Plain and skinned renderers alike: the fins and wings are skinned.
      for (const Platform::Renderer* r : part->GetComponentsInChildren<Platform::Renderer>()) {
        const std::string path = PathBelow(r->transform(), bodyNow);
        const Platform::Transform* authored = bodyAuthored.Find(path);
        if (!authored) {
          ADD_FAILURE() << path << " is not in the prefab";
          continue;
        }
        const glm::vec3 now = Shape(r->transform(), bodyNow);
        const glm::vec3 want = Shape(*authored, bodyAuthored);
        EXPECT_LT(glm::length(now - want), 1e-4f)
            << path << " is " << now.x << " x " << now.y << " x " << now.z << ", authored "
            << want.x << " x " << want.y << " x " << want.z;
        ++checked;
      }
    }
    return checked;
  }

  GameObject* prefab = nullptr;
  Platform::Transform* root = nullptr;
  LevelBehaviour* body = nullptr;
};

TEST_F(RealRunnerBodyTest, FullyGrownFormsKeepTheirPartsShapes) {
  Platform::Random::Seed(3);
  // Steps of ten enter the stages one by one and give each several values, which both the swaps
  // and the gradual parts need.
  for (int v = 10; v <= 200; v += 10) body->Transformation(v);
  Frames(30);  // the growth tweens end
  // A copy, so adding the wings leaves the body's own list alone. How many Maos are shown depends
  // on the draws, hence a lower bound below, while the swim parts have an exact count.
  LevelBehaviour::Group fly = body->Maos;
  fly.push_back(body->FlyWings);
  EXPECT_GE(ExpectAuthoredShapes(fly), 3);
  EXPECT_TRUE(body->FlyWings->activeSelf());
  EXPECT_FALSE(body->Indexs.empty());

  body->Init();
  for (int v = -10; v >= -200; v -= 10) body->Transformation(v);
  Frames(30);
  LevelBehaviour::Group swim = body->SwimGrow2;
  swim.push_back(body->SwimGrow3);
  EXPECT_EQ(ExpectAuthoredShapes(swim), 3);
}

TEST_F(RealRunnerBodyTest, SwimClipsSwingThePartsAroundTheirAuthoredTurns) {
  // A clip's rotation keys replace the part's turn, so they must carry it: a swing of a few
  // tens of degrees about it, not a jump to another bearing.
  const auto machine = assets().Load<Platform::AnimatorController>("Runner/RunnerAnimator");
  ASSERT_NE(machine, nullptr);
  struct Case {
    const char* clip;
    const char* path;
  };
  const Case cases[] = {{"Swim", "Body/Tail"},     {"Swim", "Body/FinL"},
                        {"Swim", "Body/FinR"},     {"Swim", "Body/MerTail"},
                        {"DownSwim", "Body/Tail"}, {"DownSwim", "Body/MerTail"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " " + c.path);
    const int clip = machine->FindClip(c.clip);
    // FindClip gives a negative index for an unknown name, which must not reach the cast below.
    ASSERT_GE(clip, 0);
    const Platform::AnimationClip& keyed = machine->clips[static_cast<std::size_t>(clip)];
    const Platform::AnimationCurve* curve = nullptr;
    for (const Platform::AnimationCurve& k : keyed.curves)
      if (k.path == c.path && k.property == Platform::AnimatedProperty::Rotation) curve = &k;
    ASSERT_NE(curve, nullptr);
    // The prefab's own turn, before any clip keyed it.
    const Platform::Transform* authored =
        prefab->transform().Find(std::string("Runner/Render/Model/") + c.path);
    ASSERT_NE(authored, nullptr);
    const glm::quat rest = authored->localRotation();
    for (const Platform::Keyframe& key : curve->keys) {
      const glm::quat at = curve->SampleRotation(key.time);
      // The dot product of two unit quaternions is the cosine of half the angle between them:
      // about 0.966 means 15 degrees, so a turn of 30. The absolute value is needed because q and
      // -q are the same turn, and the cap keeps a rounding error above 1 from making acos return
      // NaN.
      const float degrees =
          glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(at, rest)))));
      EXPECT_LT(degrees, 35.0f) << "at " << key.time << " s";
    }
  }
}

}  // namespace
}  // namespace Quorvel::Behaviour
