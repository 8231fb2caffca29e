// The real program on a broken main scene: every kind of error the asset reader reports ends
// the program with one error line naming the file and the JSON path and a non-zero exit code,
// never a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/program_run.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own asset folder, filled by SetUp with everything except Scenes/Main.json. A
// test writes that scene with Write, runs the program on the folder with Play, and judges the exit
// state and the error lines of the returned ProgramRun.
class BadAssetsTest : public ::testing::Test {
 protected:
  // Must stay declared before assets: members are initialised in declaration order, and assets is
  // built from dir.path().
  TempDir dir;
  fs::path assets = dir.path() / "assets";

  // No main scene is written here. The missing-scene test depends on that, and the other test
  // writes the scene itself before each run.
  void SetUp() override {
    // Files the broken scenes lean on: good and bad prefabs, assets of each kind.
    Write("Prefabs/Ok.json",
          R"({"kind": "prefab", "root": {"name": "Ok", "components": [{"type": "Camera"}],
                                         "children": [{"name": "Inner"}]}})");
    // The name is an integer, so the fault lies inside the prefab. The expected messages therefore
    // chain two locations: the place in the scene that uses the prefab, then this file with its
    // own path /root/name.
    Write("Prefabs/Broken.json", R"({"kind": "prefab", "root": {"name": 7}})");
    // The root's only child nests the same prefab, so expanding it would never end. The expected
    // error is that the prefab contains itself.
    Write("Prefabs/Self.json",
          R"({"kind": "prefab", "root": {"children": [{"prefab": "Prefabs/Self"}]}})");
    Write("Prefabs/NoRoot.json", R"({"kind": "prefab"})");
    // A valid material, used where the reference itself is wrong: as an Image's sprite it is an
    // asset of another type, and as a nested prefab it has the wrong kind.
    Write("Materials/Plain.json", R"({"kind": "material", "shader": "Unlit"})");
    Write("Materials/NoShader.json", R"({"kind": "material"})");
    Write("Materials/Odd.json", R"({"kind": "odd"})");
    // copy_file does not create missing folders, so the target folder has to exist first.
    fs::create_directories(assets / "Textures");
    // An asset that is found but cannot be decoded. It gives the sprite case an error from the
    // image reader rather than from a JSON file.
    fs::copy_file(FixturesDir() / "assets/Textures/Broken.png", assets / "Textures/Broken.png");
  }
  // Creates the parent folders as needed and replaces a file that already exists, which lets the
  // case loop reuse one scene path. The stream is a temporary, closed at the end of its statement,
  // so the text is in the file before the program is started.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((assets / name).parent_path());
    std::ofstream(assets / name) << text;
  }
  // The limit of 3 frames lets a good scene end by itself, so the same call serves both the
  // failing and the passing runs. The data folder lies beside the assets, not among them, and is
  // shared by the runs of one test.
  ProgramRun Play() {
    return RunProgram({QUORVEL_PROGRAM, "--headless", "--frames", "3", "--assets", assets.string(),
                       "--data-dir", (dir.path() / "data").string()});
  }
};

// Runs the program once per table row. The rows come in two tables: whole scene files, and single
// objects that are wrapped into a scene later. To add a case, put it in the table that fits and
// give the part of the error line that matters; the rest of the line is not compared.
TEST_F(BadAssetsTest, EachReaderErrorIsOneLineAndANonZeroExit) {
  // Starts at the assets folder, although the program is given the full temporary path. The check
  // looks for a substring, so whatever precedes "assets/" in the message does not matter.
  const std::string file = "assets/Scenes/Main.json: ";
  // Locations are JSON pointers with array positions counted from 0. A slash inside a key is
  // escaped as ~1, so the key "a/b" is expected as /a~1b, which keeps it apart from a key b inside
  // an object a.
  const std::string obj = file + "/objects/0";
  const std::string comp = obj + "/components/0";
  // Each case: Scenes/Main.json, or the one object in it, and what its error line holds.
  const std::vector<std::pair<std::string, std::string>> files = {
      {R"({"kind": "scene", "objects": [)", file + "malformed JSON"},
      {R"({"kind": "scene", "objects": [{"transform": {"scale": 1e999}}]})",
       file + "malformed JSON"},
      {R"([1])", file + "/: expected a JSON object"},
      {R"({"objects": []})", file + "/kind: expected the asset's kind"},
      {R"({"kind": "prefab", "root": {}})", file + "/kind: expected a scene, found 'prefab'"},
      {R"({"kind": "scene", "objects": {}})", file + "/objects: a scene needs an array"},
  };
  // Not const, because the two depth cases are generated and appended below. Several rows sit just
  // past a limit or differ in one detail: layer 40 against 0..31, burstCount 3000000000 against
  // the 32-bit maximum 2147483647, and "#GG0000", which has the right length but no hexadecimal
  // digits in its first pair.
  std::vector<std::pair<std::string, std::string>> objects = {
      {R"(3)", obj + ": expected an object, found an integer"},
      {R"({"nmae": "x"})", obj + "/nmae: unknown key 'nmae'"},
      {R"({"a/b": 1})", obj + "/a~1b: unknown key 'a/b'"},
      {R"({"name": 1})", obj + "/name: expected a string, found an integer"},
      {R"({"tag": true})", obj + "/tag: expected a string, found a boolean"},
      {R"({"layer": 40})", obj + "/layer: a layer is 0..31"},
      {R"({"layer": "x"})", obj + "/layer: expected an integer, found a string"},
      {R"({"active": 1})", obj + "/active: expected a boolean, found an integer"},
      {R"({"children": {}})", obj + "/children: expected an array, found an object"},
      {R"({"children": [{"children": [{"name": 1}]}]})",
       obj + "/children/0/children/0/name: expected a string"},
      // Transforms
      {R"({"transform": []})", obj + "/transform: expected an object, found an array"},
      {R"({"transform": {"pos": [0, 0, 0]}})", obj + "/transform/pos: unknown key 'pos'"},
      {R"({"transform": {"position": [0, 0]}})",
       obj + "/transform/position: expected an array of 3 numbers"},
      {R"({"transform": {"position": [0, "1", 0]}})",
       obj + "/transform/position/1: expected a number, found a string"},
      {R"({"transform": {"rotation": "up"}})",
       obj + "/transform/rotation: expected an array of 3 numbers"},
      // Components
      {R"({"components": {}})", obj + "/components: expected an array, found an object"},
      {R"({"components": [1]})", comp + ": expected an object, found an integer"},
      {R"({"components": [{}]})", comp + "/type: expected the component's type name"},
      {R"({"components": [{"type": "Nope"}]})", comp + "/type: unknown component 'Nope'"},
      {R"({"components": [{"type": "Transform"}]})", comp + "/type: 'Transform' cannot be added"},
      {R"({"components": [{"type": "Camera", "enabled": "yes"}]})",
       comp + "/enabled: expected a boolean"},
      {R"({"components": [{"type": "Camera", "fov": 60}]})",
       comp + "/fov: unknown field 'fov' of Camera"},
      // Field values
      {R"({"components": [{"type": "Camera", "fieldOfView": "wide"}]})",
       comp + "/fieldOfView: expected a number, found a string"},
      {R"({"components": [{"type": "ParticleSystem", "burstCount": 1.5}]})",
       comp + "/burstCount: expected an integer, found a number"},
      {R"({"components": [{"type": "ParticleSystem", "burstCount": 3000000000}]})",
       comp + "/burstCount: the integer is out of range"},
      {R"({"components": [{"type": "ParticleSystem", "loop": 0}]})",
       comp + "/loop: expected a boolean, found an integer"},
      {R"({"components": [{"type": "Text", "text": 5}]})",
       comp + "/text: expected a string, found an integer"},
      {R"({"components": [{"type": "Canvas", "referenceResolution": [1]}]})",
       comp + "/referenceResolution: expected an array of 2 numbers"},
      {R"({"components": [{"type": "Light", "color": "#12"}]})",
       comp + "/color: expected a colour"},
      {R"({"components": [{"type": "Light", "color": "#GG0000"}]})",
       comp + "/color: expected a colour"},
      {R"({"components": [{"type": "Image", "imageType": "Filled"}]})",
       comp + "/imageType: expected an integer, found a string"},
      {R"({"components": [{"type": "SplinePath", "points": {}}]})",
       comp + "/points: expected an array, found an object"},
      {R"({"components": [{"type": "SplinePath", "points": [[0, 0, 0], [1, 1]]}]})",
       comp + "/points/1: expected an array of 3 numbers"},
      // Asset fields
      {R"({"components": [{"type": "Image", "sprite": 5}]})",
       comp + "/sprite: expected an asset path"},
      {R"({"components": [{"type": "Image", "sprite": "Textures/None"}]})",
       comp + "/sprite: no asset 'Textures/None'"},
      {R"({"components": [{"type": "Image", "sprite": "Materials/Plain"}]})",
       comp + "/sprite: the asset 'Materials/Plain' is of another type"},
      {R"({"components": [{"type": "Image", "sprite": "Textures/Broken"}]})",
       comp + "/sprite: in the asset: assets/Textures/Broken.png: not a readable PNG"},
      {R"({"components": [{"type": "Image", "sprite": "Prefabs/Ok"}]})",
       comp + "/sprite: in the asset: assets/Prefabs/Ok.json: /kind: a prefab is not loaded"},
      {R"({"components": [{"type": "Image", "sprite": "Materials/Odd"}]})",
       comp + "/sprite: in the asset: assets/Materials/Odd.json: /kind: unknown asset kind 'odd'"},
      {R"({"components": [{"type": "Image", "sprite": "../outside"}]})",
       comp + "/sprite: in the asset: assets/../outside: refused asset path"},
      {R"({"components": [{"type": "MeshRenderer", "material": "Materials/NoShader"}]})",
       comp + "/material: in the asset: assets/Materials/NoShader.json: /shader: expected the "
              "shader's name"},
      // References
      {R"({"components": [{"type": "PathFollower", "path": "Track"}]})",
       comp + "/path: expected a reference object, found a string"},
      {R"({"components": [{"type": "PathFollower", "path": {}}]})",
       comp + "/path: a reference needs \"path\" or \"asset\""},
      {R"({"components": [{"type": "PathFollower", "path": {"path": 3}}]})",
       comp + "/path/path: expected a string, found an integer"},
      {R"({"components": [{"type": "PathFollower", "path": {"path": "Nowhere"}}]})",
       comp + "/path/path: no object at 'Nowhere'"},
      {R"({"name": "Plain", "components": [{"type": "PathFollower", "path": {"path": "Plain"}}]})",
       comp + "/path: 'Plain' has no"},
      {R"({"name": "Plain", "components": [{"type": "PathFollower", "path": {"path": "Plain", "type": 1}}]})",
       comp + "/path/type: expected a string"},
      {R"({"components": [{"type": "PathFollower", "path": {"asset": 1}}]})",
       comp + "/path/asset: expected an asset path"},
      {R"({"components": [{"type": "PathFollower", "path": {"asset": "Prefabs/None"}}]})",
       comp + "/path/asset: no prefab 'Prefabs/None'"},
      {R"({"components": [{"type": "PathFollower", "path": {"asset": "Prefabs/Broken"}}]})",
       comp +
           "/path/asset: in the prefab: assets/Prefabs/Broken.json: /root/name: expected a string"},
      // Nested prefabs and their overrides
      {R"({"prefab": 1})", obj + "/prefab: expected an asset path, found an integer"},
      {R"({"prefab": "Prefabs/None"})", obj + "/prefab: no prefab 'Prefabs/None'"},
      {R"({"prefab": "Prefabs/Broken"})",
       obj + "/prefab: in the nested prefab: assets/Prefabs/Broken.json: /root/name: expected a "
             "string"},
      {R"({"prefab": "Prefabs/Self"})",
       obj + "/prefab: in the nested prefab: assets/Prefabs/Self.json: the prefab contains itself"},
      {R"({"prefab": "Prefabs/NoRoot"})",
       obj + "/prefab: in the nested prefab: assets/Prefabs/NoRoot.json: /root: a prefab needs its "
             "root object"},
      {R"({"prefab": "Materials/Plain"})",
       obj + "/prefab: in the nested prefab: assets/Materials/Plain.json: /kind: expected a "
             "prefab, found 'material'"},
      {R"({"prefab": "../outside"})",
       obj + "/prefab: in the nested prefab: assets/../outside: refused asset path"},
      {R"({"overrides": []})", obj + "/overrides: overrides need a \"prefab\""},
      {R"({"prefab": "Prefabs/Ok", "overrides": {}})",
       obj + "/overrides: expected an array, found an object"},
      {R"({"prefab": "Prefabs/Ok", "overrides": [1]})",
       obj + "/overrides/0: expected an object, found an integer"},
      {R"({"prefab": "Prefabs/Ok", "overrides": [{"path": 1}]})",
       obj + "/overrides/0/path: expected a string"},
      {R"({"prefab": "Prefabs/Ok", "overrides": [{"path": "Missing", "type": "Camera"}]})",
       obj + "/overrides/0/path: no object at 'Missing' in the nested prefab"},
      {R"({"prefab": "Prefabs/Ok", "overrides": [{"path": ""}]})",
       obj + "/overrides/0/type: expected the component's type name"},
      {R"({"prefab": "Prefabs/Ok", "overrides": [{"path": "Inner", "type": "Camera"}]})",
       obj + "/overrides/0/type: 'Inner' has no Camera"},
      {R"({"prefab": "Prefabs/Ok", "overrides": [{"path": "", "type": "Camera", "fov": 1}]})",
       obj + "/overrides/0/fov: unknown field 'fov' of Camera"},
  };
  // Depth: a tree one level too deep, and deep JSON the reader must not walk recursively.
  std::string deepTree = "{}", deepJson(100000, '[');
  // Builds the tree from the inside out. The start value "{}" is one object and each of the 100
  // passes wraps it in another, giving 101 nested objects, the smallest depth beyond the limit of
  // 100.
  for (int level = 0; level < 100; ++level) deepTree = R"({"children": [)" + deepTree + "]}";
  // As many closing brackets as opening ones, so the text is well-formed JSON. Otherwise the case
  // would end in the malformed JSON error and say nothing about depth.
  deepJson += std::string(100000, ']');
  // Only the wording is expected here, without the file and path prefix that the other rows carry.
  objects.emplace_back(deepTree, "nest more than 100 levels deep");
  // The 100000 nested arrays sit under the extra key "x" of a reference object. The expected error
  // is the ordinary one about the missing object 'Nowhere', so the run has to get past the deep
  // value without exhausting the stack and go on to resolve the reference.
  objects.emplace_back(
      R"({"components": [{"type": "PathFollower", "path": {"path": "Nowhere", "x": )" + deepJson +
          "}}]}",
      comp + "/path/path: no object at 'Nowhere'");
  // Whole-file cases are taken as they are, since some of them are not even a JSON object or have
  // the wrong kind.
  auto cases = files;
  // Each object is put alone into its own scene. That makes its index 0 in every case, which the
  // /objects/0 prefix relies on.
  for (const auto& [object, error] : objects)
    cases.emplace_back(R"({"kind": "scene", "objects": [)" + object + "]}", error);
  for (const auto& [scene, error] : cases) {
    // Prints the scene with any failure, since all cases share the same check lines. For the deep
    // JSON case that is a text of over 200000 characters.
    SCOPED_TRACE(scene);
    // Overwrites the scene of the case before; the rest of the folder stays as SetUp made it.
    Write("Scenes/Main.json", scene);
    const ProgramRun run = Play();
    // False when a signal ended the program, which is how a stack overflow or a failed assertion
    // would show up.
    EXPECT_TRUE(run.exited) << run.output;
    // A program that could not be started also gives a non-zero code, 127, and would pass here.
    // The count of error lines below tells the two apart, as such a run prints none.
    EXPECT_NE(run.code, 0) << run.output;
    const auto errors = ErrorLines(run.output);
    // An assertion rather than an expectation because errors[0] is read next and must exist. A
    // failure here ends the whole test, so the remaining cases are not run.
    ASSERT_EQ(errors.size(), 1u) << run.output;
    EXPECT_THAT(errors[0], ::testing::HasSubstr(error));
  }
}

// First runs on the folder just as SetUp leaves it, without a main scene, then adds one and runs
// again.
TEST_F(BadAssetsTest, AMissingSceneFileIsNamedAndTheRestOfTheFolderIsFine) {
  // Not const, since the second run is assigned to the same variable.
  ProgramRun run = Play();
  EXPECT_TRUE(run.exited);
  // Exactly 1 here, where the table test accepts any non-zero code.
  EXPECT_EQ(run.code, 1);
  auto errors = ErrorLines(run.output);
  ASSERT_EQ(errors.size(), 1u) << run.output;
  EXPECT_THAT(errors[0], ::testing::HasSubstr("assets/Scenes/Main.json: no such scene file"));

  // The same folder with a good scene plays: the failures above are the scene's own.
  Write("Scenes/Main.json", R"({"kind": "scene", "objects": [{"prefab": "Prefabs/Ok"}]})");
  // Same asset and data folders as the failed run, so nothing that run left behind may disturb
  // this one.
  run = Play();
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0) << run.output;
  // The broken prefabs and materials are still in the folder. The good scene refers only to
  // Prefabs/Ok, so files that no scene uses must not be reported.
  EXPECT_TRUE(ErrorLines(run.output).empty()) << run.output;
}

}  // namespace
}  // namespace Quorvel::Testing
