#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "field_probe.h"
#include "platform/assets/asset_store.h"
#include "platform/assets/scene_builder.h"
#include "platform/scene/instantiate.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

class PrefabReaderTest : public EngineTest {
 protected:
  void SetUp() override { RestartWith(FixturesDir() / "assets"); }
};

TEST_F(PrefabReaderTest, ReadsEveryFieldKindAndNestedPrefabs) {
  GameObject* level = assets().LoadPrefab("Prefabs/Level");
  ASSERT_NE(level, nullptr);
  auto* p = level->GetComponent<FieldProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->point, -3);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->title, "first");
  EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
  EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->way, ProbeWay::Swim);
  EXPECT_EQ(p->board.multiplier, 4);
  EXPECT_EQ(p->board.label, "x4");
  ASSERT_TRUE(p->picture);
  EXPECT_EQ(p->picture->width(), 2);
  EXPECT_EQ(p->picture->rgba()[1], 20);

  Transform* left = level->transform().Find("Doors/Left");
  Transform* right = level->transform().Find("Doors/Right");
  ASSERT_TRUE(left && right);
  EXPECT_EQ(p->frame.get(), left->Find("Frame"));
  ASSERT_EQ(p->anchors.size(), 2u);
  EXPECT_EQ(p->anchors[1].get(), right);
  EXPECT_EQ(p->templateObject.get(), assets().LoadPrefab("Prefabs/Gate"));
  // The nested gates keep their own in-tree references, pointing into each copy.
  EXPECT_EQ(left->gameObject().GetComponent<FieldProbe>()->self.get(), &left->gameObject());
  EXPECT_EQ(left->gameObject().tag(), "Door");
  EXPECT_EQ(left->localPosition(), glm::vec3(-2, 0, 0));
  EXPECT_EQ(left->Find("Frame")->localScale(), glm::vec3(2));
  EXPECT_FALSE(right->gameObject().activeSelf());
  EXPECT_EQ(right->gameObject().GetComponent<FieldProbe>()->point, -10);
  EXPECT_EQ(left->gameObject().GetComponent<FieldProbe>()->point, 10);
  // Templates never run creation steps.
  EXPECT_TRUE(FieldProbe::CreationOrder().empty());
}

TEST_F(PrefabReaderTest, InstantiatedTemplateRunsCreationAndPointsIntoTheClone) {
  GameObject* level = assets().LoadPrefab("Prefabs/Level");
  ASSERT_NE(level, nullptr);
  FieldProbe::CreationOrder().clear();
  GameObject& clone = Platform::Instantiate(*level);
  auto* p = clone.GetComponent<FieldProbe>();
  EXPECT_EQ(p->frame.get(), clone.transform().Find("Doors/Left/Frame"));
  EXPECT_EQ(
      p->templateObject.get(),
      level->transform().root().gameObject().GetComponent<FieldProbe>()->templateObject.get());
  // Root, then the active Left gate; Right is inactive and waits.
  EXPECT_EQ(FieldProbe::CreationOrder().size(), 2u);
}

TEST_F(PrefabReaderTest, SceneObjectsAreCreatedInFileOrder) {
  FieldProbe::CreationOrder().clear();
  engine().LoadScene("Scenes/Order");
  EXPECT_THAT(FieldProbe::CreationOrder(), ::testing::ElementsAre("first", "child", "third"));
  GameObject* first = scene().Find("First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetComponent<FieldProbe>()->frame.get(),
            &scene().Find("Second/Child")->transform());
}

TEST_F(PrefabReaderTest, ErrorsNameTheFileAndTheJsonPath) {
  struct Case {
    const char* asset;
    const char* message;
  };
  const Case cases[] = {
      {"Bad/Malformed", "assets/Bad/Malformed.json: malformed JSON"},
      {"Bad/WrongType",
       "assets/Bad/WrongType.json: /root/children/1/components/0/point: expected an integer, found "
       "a string"},
      {"Bad/UnknownComponent",
       "assets/Bad/UnknownComponent.json: /root/components/0/type: unknown component "
       "'NoSuchThing'"},
      {"Bad/UnknownField",
       "assets/Bad/UnknownField.json: /root/components/0/pointz: unknown field 'pointz' of "
       "FieldProbe"},
      {"Bad/DanglingRef",
       "assets/Bad/DanglingRef.json: /root/components/0/frame/path: no object at 'Nowhere'"},
      {"Bad/WrongRefTarget",
       "assets/Bad/WrongRefTarget.json: /root/components/0/probe: 'Plain' has no FieldProbe"},
      {"Bad/SelfNesting", "the prefab contains itself"},
      {"Bad/BigInt",
       "assets/Bad/BigInt.json: /root/components/0/point: the integer is out of range"},
      {"Bad/NoKind", "assets/Bad/NoKind.json: /kind: expected the asset's kind as a string"},
      {"Bad/Vec",
       "assets/Bad/Vec.json: /root/transform/position/1: expected a number, found a string"},
      {"Bad/NumberOverflow",
       "assets/Bad/NumberOverflow.json: malformed JSON: [json.exception.out_of_range.406] number "
       "overflow"},
  };
  for (const Case& c : cases) {
    try {
      assets().LoadPrefab(c.asset);
      ADD_FAILURE() << c.asset << " loaded";
    } catch (const AssetError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message)) << c.asset;
    }
    // A failed load leaves nothing behind.
    EXPECT_TRUE(assets().templates().roots().empty()) << c.asset;
  }
}

TEST_F(PrefabReaderTest, MissingAssetsReadAsEmptyAndBadPngsFail) {
  EXPECT_EQ(assets().LoadPrefab("Prefabs/Nope"), nullptr);
  EXPECT_EQ(assets().LoadAsset("Textures/Nope"), nullptr);
  EXPECT_THROW(assets().LoadAsset("Textures/Broken"), AssetError);
  EXPECT_THROW(assets().Load<Texture>("Prefabs/Gate"), AssetError);  // a prefab is no texture
}

// A PNG's size is read with the asset, its pixels when first asked for (the renderer's upload):
// a run that never draws never decodes them. A body that cannot be decoded fails then, by name.
TEST_F(PrefabReaderTest, APngIsDecodedWhenItsPixelsAreFirstAskedFor) {
  TempDir root;
  const std::filesystem::path textures = root.path() / "assets" / "Textures";
  std::filesystem::create_directories(textures);
  std::ifstream in(FixturesDir() / "assets/Textures/Dot.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(textures / "Dot.png", std::ios::binary) << png;
  std::ofstream(textures / "Cut.png", std::ios::binary) << png.substr(0, 40);  // header, no body
  RestartWith(root.path() / "assets");

  const auto dot = assets().Load<Texture>("Textures/Dot");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->width(), 2);
  EXPECT_EQ(dot->height(), 3);
  EXPECT_FALSE(dot->decoded());
  EXPECT_EQ(dot->rgba().size(), 2u * 3u * 4u);
  EXPECT_TRUE(dot->decoded());
  EXPECT_EQ(dot->rgba(), assets().Load<Texture>("Textures/Dot")->rgba());

  std::shared_ptr<Texture> cut;
  ASSERT_NO_THROW(cut = assets().Load<Texture>("Textures/Cut"));
  EXPECT_EQ(cut->width(), 2);
  try {
    (void)cut->rgba();
    ADD_FAILURE() << "a PNG without its body was decoded";
  } catch (const AssetError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Textures/Cut.png: not a readable PNG"));
  }
}

// A template read in play leaves the slots the scene freed to the scene: its next objects get
// the ids they would have had with the template read at the start (contact events go in id
// order, so a level read when first played must not reorder them).
TEST_F(PrefabReaderTest, ATemplateReadInPlayLeavesTheScenesFreedIdsToTheScene) {
  auto indices = [](const GameObject& root) {
    std::set<std::uint32_t> out;
    for (const Component* c : root.GetComponentsInChildren<Component>(true)) {
      out.insert(c->id().index);
      out.insert(c->gameObject().id().index);
    }
    return out;
  };
  GameObject& gone = scene().CreateObject("gone");
  const std::set<std::uint32_t> freed = indices(gone);
  scene().DestroyImmediate(gone);

  GameObject* gate = assets().LoadPrefab("Prefabs/Gate");
  ASSERT_NE(gate, nullptr);
  for (const std::uint32_t index : indices(*gate))
    EXPECT_FALSE(freed.contains(index)) << "the template took the scene's freed slot " << index;
  EXPECT_EQ(indices(scene().CreateObject("next")), freed);
}

// Nesting in a file is bounded by the reader, never by the stack.
TEST_F(PrefabReaderTest, DeepInputIsRefusedOrReadWithoutRecursingOnIt) {
  TempDir root;
  const auto write = [&](const std::string& name, const std::string& text) {
    std::filesystem::create_directories((root.path() / "assets" / name).parent_path());
    std::ofstream(root.path() / "assets" / (name + ".json")) << text;
  };
  const auto chain = [](int levels) {  // objects nested `levels` deep
    std::string open, close;
    for (int i = 1; i < levels; ++i) open += "{\"children\": [", close += "]}";
    return open + "{}" + close;
  };
  const int max = SceneBuilder::kMaxDepth;
  write("Deepest", R"({"kind": "prefab", "root": )" + chain(max) + "}");
  write("TooDeep", R"({"kind": "prefab", "root": )" + chain(max + 1) + "}");
  // A prefab at the innermost level of a chain adds its own levels.
  const auto holding = [&](const std::string& prefab) {
    std::string text = chain(max / 2);
    return R"({"kind": "prefab", "root": )" +
           text.replace(text.find("{}"), 2, R"({"prefab": ")" + prefab + R"("})") + "}";
  };
  write("Fits", R"({"kind": "prefab", "root": )" + chain(max / 2 + 1) + "}");
  write("Tall", R"({"kind": "prefab", "root": )" + chain(max / 2 + 2) + "}");
  write("HoldsFits", holding("Fits"));
  write("HoldsTall", holding("Tall"));
  // Deep JSON inside a reference object is not the reader's to walk.
  std::string deep(200000, '[');
  deep += std::string(200000, ']');
  write("DeepJunk", R"({"kind": "prefab", "root": {"components": [{"type": "FieldProbe",
      "self": {"path": "", "note": )" +
                        deep + "}}]}}");
  RestartWith(root.path() / "assets");

  EXPECT_NE(assets().LoadPrefab("Deepest"), nullptr);
  EXPECT_NE(assets().LoadPrefab("HoldsFits"), nullptr);
  for (const char* name : {"TooDeep", "HoldsTall"}) {
    try {
      assets().LoadPrefab(name);
      ADD_FAILURE() << name << " loaded";
    } catch (const AssetError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("levels deep")) << name;
    }
  }
  GameObject* junk = assets().LoadPrefab("DeepJunk");
  ASSERT_NE(junk, nullptr);
  EXPECT_EQ(junk->GetComponent<FieldProbe>()->self.get(), junk);
}

// A few kilobytes of prefabs that nest copies of copies would make millions of objects: one
// load (with everything it nests) is bounded in prefab nesting and in objects made, and the
// error names the file loaded, then each nested file down to the one where the bound was met.
TEST_F(PrefabReaderTest, FanOutAndDeepPrefabNestingAreRefusedNamingTheFiles) {
  TempDir root;
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(root.path() / "assets" / (name + ".json")) << text;
  };
  std::filesystem::create_directories(root.path() / "assets");
  // Fan0 holds ten Fan1, each holding ten Fan2 ... down to Fan7: 10^7 leaves.
  for (int level = 0; level < 8; ++level) {
    std::string children;
    for (int copy = 0; level < 7 && copy < 10; ++copy)
      children +=
          std::string(copy ? "," : "") + R"({"prefab": "Fan)" + std::to_string(level + 1) + R"("})";
    write("Fan" + std::to_string(level),
          R"({"kind": "prefab", "root": {"children": [)" + children + "]}}");
  }
  // Chains of prefabs, each holding the next once: Nest<n>_0 holds Nest<n>_1 ... _<n-1>.
  const auto chain = [&](int length) {
    const std::string stem = "Nest" + std::to_string(length) + "_";
    for (int i = 0; i < length; ++i)
      write(stem + std::to_string(i),
            R"({"kind": "prefab", "root": {"children": [)" +
                (i + 1 < length ? R"({"prefab": ")" + stem + std::to_string(i + 1) + R"("})"
                                : std::string()) +
                "]}}");
    return stem + "0";
  };
  const std::size_t nesting = AssetStore::kMaxPrefabNesting;
  const std::string fits = chain(static_cast<int>(nesting));
  const std::string tooDeep = chain(static_cast<int>(nesting) + 1);
  // A scene of copies of a prefab already loaded counts the copies too (Fan3: 11 111 objects).
  std::string copies;
  for (int i = 0; i < 10; ++i) copies += std::string(i ? "," : "") + R"({"prefab": "Fan3"})";
  write("ManyCopies", R"({"kind": "scene", "objects": [)" + copies + "]}");
  RestartWith(root.path() / "assets");

  const auto refusal = [&](const std::function<void()>& load) -> std::string {
    try {
      load();
    } catch (const AssetError& e) {
      return e.what();
    }
    return "loaded";
  };
  using ::testing::AllOf;
  using ::testing::HasSubstr;
  using ::testing::StartsWith;
  EXPECT_THAT(refusal([&] { assets().LoadPrefab("Fan0"); }),
              AllOf(StartsWith("assets/Fan0.json: /root/children/0/prefab: in the nested prefab: "
                               "assets/Fan1.json: /root/children/0/prefab"),
                    HasSubstr("assets/Fan2.json: /root/children/"),
                    HasSubstr("the load makes more than 100000 objects")));
  EXPECT_EQ(scene().objectCount(), 0u);
  ASSERT_NE(assets().LoadPrefab("Fan3"), nullptr);
  EXPECT_THAT(refusal([&] { assets().LoadScene("ManyCopies", scene()); }),
              AllOf(StartsWith("assets/ManyCopies.json: /objects/9: the load makes more than")));
  EXPECT_EQ(scene().objectCount(), 0u);

  EXPECT_NE(assets().LoadPrefab(fits), nullptr);
  EXPECT_THAT(refusal([&] { assets().LoadPrefab(tooDeep); }),
              AllOf(StartsWith("assets/" + tooDeep + ".json: /root/children/0/prefab"),
                    HasSubstr("prefabs nest more than 16 deep: Nest17_0 > Nest17_1 > "),
                    HasSubstr("> Nest17_16")));
}

TEST_F(PrefabReaderTest, PathsThatLeaveTheAssetFolderAreRefused) {
  TempDir root, outside;
  std::filesystem::create_directory(root.path() / "assets");
  std::filesystem::create_directory_symlink(outside.path(), root.path() / "assets" / "Escape");
  RestartWith(root.path() / "assets");
  const char* paths[] = {"../secret",
                         "/etc/passwd",
                         "Prefabs/../../x",
                         "Prefabs\\Gate",
                         "Prefabs//Gate",
                         "./Prefabs/Gate",
                         "",
                         "Escape/x"};
  for (const char* p : paths) {
    EXPECT_THROW(assets().LoadPrefab(p), AssetError) << p;
    EXPECT_THROW(assets().LoadAsset(p), AssetError) << p;
  }
  // A link that stays inside the folder is followed to where it leads.
  std::filesystem::create_directory(root.path() / "assets" / "Real");
  std::filesystem::create_directory_symlink(root.path() / "assets" / "Real",
                                            root.path() / "assets" / "Alias");
  EXPECT_EQ(assets().Resolve("Alias/x", ".json"),
            std::filesystem::weakly_canonical(root.path() / "assets" / "Real" / "x.json"));
  EXPECT_EQ(assets().Resolve("Real/y/z", ".png"),
            std::filesystem::weakly_canonical(root.path() / "assets" / "Real" / "y" / "z.png"));
}

}  // namespace
}  // namespace Quorvel::Testing
