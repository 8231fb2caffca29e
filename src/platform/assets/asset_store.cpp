/*
 * Loads prefabs, scenes and single assets from JSON, PNG and GLB files below one root folder.
 * Prefabs and assets are kept by path, so a repeated load gives the same object; a path not yet
 * kept goes through Resolve, which yields a file below the root or refuses it. For JSON, ReadJson
 * checks the document's outline and its "kind" decides whether SceneBuilder or a registered loader
 * takes over. Nested loads share one object count, and a build that throws takes its half-made
 * objects with it.
 */
#include "platform/assets/asset_store.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/assets/model.h"
#include "platform/assets/scene_builder.h"
#include "platform/assets/texture.h"
#include "platform/scene/object_slots.h"

namespace Quorvel::Platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A static inside a function is created on first use, so kinds can be registered from other files'
// static initialisers, whatever order those run in.
std::map<std::string, JsonAssetLoader, std::less<>>& Kinds() {
  static std::map<std::string, JsonAssetLoader, std::less<>> kinds;
  return kinds;
}

// Objects that a failed build left behind in `scene`.
struct BuildGuard {
  Scene& scene;
  std::size_t rootsBefore;
  bool done = false;
  explicit BuildGuard(Scene& s) : scene(s), rootsBefore(s.roots().size()) { scene.BeginBuild(); }
  ~BuildGuard() {
    // Roots are removed from the back down to the old count, so those that were there before the
    // build stay. EndBuild runs either way, to match BeginBuild.
    if (!done)
      while (scene.roots().size() > rootsBefore) scene.DestroyImmediate(*scene.roots().back());
    scene.EndBuild();
  }
};

// One load under way; the outermost starts the object count afresh.
struct LoadScope {
  int& depth;
  LoadScope(int& d, std::size_t& objects) : depth(d) {
    // Only a load that starts at depth 0 clears the count. Loads nested in it add to the same
    // total, so the object limit covers the whole tree.
    if (depth++ == 0) objects = 0;
  }
  ~LoadScope() { --depth; }
};

std::string Chain(const std::vector<std::string>& paths, std::string_view last) {
  std::string chain;
  for (const std::string& p : paths) chain += p + " > ";
  return chain + std::string(last);
}

}  // namespace

void JsonAssetKinds::Register(std::string kind, JsonAssetLoader loader) {
  // Registering a kind again replaces its loader.
  Kinds()[std::move(kind)] = std::move(loader);
}

const JsonAssetLoader* JsonAssetKinds::Find(std::string_view kind) {
  auto it = Kinds().find(kind);
  // Map entries do not move when others are added, so the pointer outlasts later registrations.
  return it == Kinds().end() ? nullptr : &it->second;
}

AssetStore::AssetStore(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  canonicalRoot_ = fs::weakly_canonical(root_, ec);
  if (ec) canonicalRoot_ = root_;
}

AssetStore::~AssetStore() = default;

std::string AssetStore::DisplayName(const fs::path& file) const {
  // Lexically: the files named are Resolve's, canonical already, and fs::relative would
  // canonicalise both paths again (a stat and a readlink for every component) on every load.
  fs::path rel = file.lexically_relative(canonicalRoot_);
  // The relative path is empty when the two have no common base; the bare file name is shown then.
  if (rel.empty()) rel = file.filename();
  // With the root /opt/game/assets, the file levels/L1.json below it shows as
  // "assets/levels/L1.json".
  return (canonicalRoot_.filename() / rel).generic_string();
}

std::string AssetStore::DisplayName(std::string_view assetPath) const {
  return (canonicalRoot_.filename() / fs::path(std::string(assetPath))).generic_string();
}

fs::path AssetStore::Canonical(const fs::path& file, std::error_code& ec) const {
  // The root is canonical and the path below it has no '.', '..' or empty segments: unless a
  // segment is a link, the path is its own canonical form. Looking at the few segments below
  // the root is far cheaper than canonicalising the whole path, which the loads do often.
  auto below = file.begin();
  // Steps through both paths together; when the loop ends, `below` stands at the first segment
  // under the root. A path that does not start with the root gets the full treatment.
  for (auto r = canonicalRoot_.begin(); r != canonicalRoot_.end(); ++r, ++below)
    if (below == file.end() || *below != *r) return fs::weakly_canonical(file, ec);
  fs::path walked = canonicalRoot_;
  for (; below != file.end(); ++below) {
    if (below->empty() || *below == "." || *below == "..") return fs::weakly_canonical(file, ec);
    walked /= *below;
    const fs::file_status status = fs::symlink_status(walked, ec);
    // Tested before `ec`, since a missing file may set that as well. It is no failure here:
    // callers probe several extensions and expect some to be absent.
    if (status.type() == fs::file_type::not_found) break;  // nothing further can be a link
    if (ec || fs::is_symlink(status)) return fs::weakly_canonical(file, ec);
  }
  // The break above can leave an error behind, and Resolve would take it for a refusal.
  ec.clear();
  return file;
}

fs::path AssetStore::Resolve(std::string_view assetPath, std::string_view extension) const {
  const std::string shown(assetPath);
  auto refuse = [&](const std::string& why) -> fs::path {
    throw AssetError(DisplayName(assetPath), "", "refused asset path '" + shown + "': " + why);
  };
  if (assetPath.empty()) refuse("it is empty");
  if (assetPath.front() == '/') refuse("it is absolute");
  // The cast matters where char is signed: a UTF-8 byte above 0x7f would be negative and be
  // refused as a control character.
  for (char c : assetPath)
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
      refuse("it holds a backslash or a control character");
  std::string_view rest = assetPath;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..")
      refuse("it has an empty, '.' or '..' segment");
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  // The extension is joined as text, so "a.b" becomes "a.b.json" and keeps its own dot.
  fs::path file = canonicalRoot_ / fs::path(shown + std::string(extension));
  std::error_code ec;
  const fs::path real = Canonical(file, ec);
  if (ec) refuse("it cannot be resolved");
  // Through a link the file may still lie elsewhere.
  auto [rootEnd, realIt] =
      std::mismatch(canonicalRoot_.begin(), canonicalRoot_.end(), real.begin(), real.end());
  // Compared segment by segment, so a neighbouring folder "assets-old" is not taken for a part of
  // "assets", as a comparison of plain text would do.
  if (rootEnd != canonicalRoot_.end()) refuse("it leads outside the asset folder");
  return real;
}

bool AssetStore::Exists(std::string_view assetPath) const {
  // A malformed path throws from Resolve instead of giving false.
  return fs::is_regular_file(Resolve(assetPath, ".json")) ||
         fs::is_regular_file(Resolve(assetPath, ".png")) ||
         fs::is_regular_file(Resolve(assetPath, ".glb"));
}

json AssetStore::ReadJson(const fs::path& file) const {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(DisplayName(file), "", "cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  json document;
  try {
    document = json::parse(text.str());
  } catch (const json::exception& e) {  // a syntax error, or a number too large for a double
    throw AssetError(DisplayName(file), "", std::string("malformed JSON: ") + e.what());
  }
  if (!document.is_object()) throw AssetError(DisplayName(file), "/", "expected a JSON object");
  // Checked here so that the callers can read document["kind"] as a string without testing it
  // again.
  auto kind = document.find("kind");
  if (kind == document.end() || !kind->is_string())
    throw AssetError(DisplayName(file), "/kind", "expected the asset's kind as a string");
  return document;
}

GameObject* AssetStore::LoadPrefab(std::string_view assetPath) {
  if (auto it = prefabs_.find(assetPath); it != prefabs_.end()) {
    // The entry may outlive its object; if the object is gone, the prefab is built anew.
    if (GameObject* cached = it->second.get()) return cached;
  }
  const fs::path file = Resolve(assetPath, ".json");
  if (!fs::is_regular_file(file)) return nullptr;
  const std::string name = DisplayName(file);
  // The list holds the prefabs still being built. A prefab enters the cache only when finished, so
  // one that reaches itself, as in A > B > A, is not found there and would nest without end.
  if (std::find(loadingPrefabs_.begin(), loadingPrefabs_.end(), std::string(assetPath)) !=
      loadingPrefabs_.end())
    throw AssetError(name, "", "the prefab contains itself");
  if (loadingPrefabs_.size() >= kMaxPrefabNesting)
    throw AssetError(name, "",
                     "prefabs nest more than " + std::to_string(kMaxPrefabNesting) +
                         " deep: " + Chain(loadingPrefabs_, assetPath));

  json document = ReadJson(file);
  if (document["kind"] != "prefab")
    throw AssetError(name, "/kind",
                     "expected a prefab, found '" + document["kind"].get<std::string>() + "'");
  auto root = document.find("root");
  if (root == document.end()) throw AssetError(name, "/root", "a prefab needs its root object");

  LoadScope scope(loadDepth_, loadObjects_);
  loadingPrefabs_.emplace_back(assetPath);
  // Takes the path off the list on a throw too; otherwise the next attempt would be reported as a
  // prefab containing itself.
  struct Pop {
    std::vector<std::string>& list;
    ~Pop() { list.pop_back(); }
  } pop{loadingPrefabs_};

  FreshObjectSlots fresh;  // read mid-play or at the start, the scene's ids are the same
  BuildGuard guard(templates_);
  SceneBuilder builder(*this, templates_, name);
  GameObject& built = builder.Build(*root, "/root");
  builder.Finish({&built}, true);
  // Set only after Finish, so a throw from either Build or Finish makes the guard destroy what was
  // built.
  guard.done = true;
  prefabs_[std::string(assetPath)] = Ref<GameObject>(built);
  return &built;
}

bool AssetStore::TakeObjects(std::size_t count) {
  // Compares with the room left instead of adding, so a huge `count` cannot overflow, and min
  // keeps the subtraction from wrapping. If the limit were 100 with 90 taken, 10 would pass and 11
  // would be refused without changing the count.
  if (count > kMaxObjectsPerLoad - std::min(loadObjects_, kMaxObjectsPerLoad)) return false;
  loadObjects_ += count;
  return true;
}

bool AssetStore::IsPrefab(std::string_view assetPath) const {
  // A live cached prefab answers without touching the disk; otherwise the whole file is parsed
  // just to see its kind.
  if (auto it = prefabs_.find(assetPath); it != prefabs_.end() && it->second.get()) return true;
  const fs::path file = Resolve(assetPath, ".json");
  return fs::is_regular_file(file) && ReadJson(file)["kind"] == "prefab";
}

std::shared_ptr<Asset> AssetStore::LoadAsset(std::string_view assetPath) {
  if (auto it = assets_.find(assetPath); it != assets_.end()) return it->second;
  std::shared_ptr<Asset> asset;
  const fs::path png = Resolve(assetPath, ".png");
  const fs::path jsonFile = Resolve(assetPath, ".json");
  const fs::path glb = Resolve(assetPath, ".glb");
  // When several files share the path, .glb wins over .png, and .png over .json.
  if (fs::is_regular_file(glb)) {
    asset = Model::Load(glb, DisplayName(glb));
  } else if (fs::is_regular_file(png)) {
    // The header now, the pixels when first drawn: a headless run never decodes them.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(png.c_str(), &w, &h, &channels))
      throw AssetError(DisplayName(png), "",
                       std::string("not a readable PNG: ") + stbi_failure_reason());
    // Everything is captured by value because the function runs after this call has returned.
    asset = std::make_shared<Texture>(w, h, [png, name = DisplayName(png), w, h] {
      int dw = 0, dh = 0, dc = 0;
      // The 4 asks for RGBA whatever the file holds, so a 2x3 image gives 24 bytes and `dc` is not
      // needed.
      stbi_uc* pixels = stbi_load(png.c_str(), &dw, &dh, &dc, 4);
      if (!pixels)
        throw AssetError(name, "", std::string("not a readable PNG: ") + stbi_failure_reason());
      std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(dw) * dh * 4);
      // Freed before the size check, which may throw.
      stbi_image_free(pixels);
      // The Texture was given the header's size, so pixels of another size would not match it.
      if (dw != w || dh != h)
        throw AssetError(name, "",
                         "the PNG changed size since it was loaded (" + std::to_string(w) + "x" +
                             std::to_string(h) + ", now " + std::to_string(dw) + "x" +
                             std::to_string(dh) + ")");
      return rgba;
    });
  } else if (fs::is_regular_file(jsonFile)) {
    json document = ReadJson(jsonFile);
    const std::string kind = document["kind"].get<std::string>();
    if (kind == "prefab" || kind == "scene")
      throw AssetError(DisplayName(jsonFile), "/kind",
                       "a " + kind + " is not loaded as an asset field");
    const JsonAssetLoader* loader = JsonAssetKinds::Find(kind);
    if (!loader)
      throw AssetError(DisplayName(jsonFile), "/kind", "unknown asset kind '" + kind + "'");
    asset = (*loader)(document, JsonAssetContext{*this, DisplayName(jsonFile)});
    if (!asset) throw AssetError(DisplayName(jsonFile), "", "the " + kind + " loader made nothing");
  } else {
    // The miss is not cached, so a file added later is found.
    return nullptr;
  }
  asset->SetAssetPath(std::string(assetPath));
  assets_[std::string(assetPath)] = asset;
  return asset;
}

std::vector<GameObject*> AssetStore::LoadScene(std::string_view assetPath, Scene& scene) {
  const fs::path file = Resolve(assetPath, ".json");
  // Unlike LoadPrefab and LoadAsset, which return nullptr, a missing scene is an error.
  if (!fs::is_regular_file(file))
    throw AssetError(DisplayName(assetPath) + ".json", "", "no such scene file");
  const std::string name = DisplayName(file);
  json document = ReadJson(file);
  if (document["kind"] != "scene")
    throw AssetError(name, "/kind",
                     "expected a scene, found '" + document["kind"].get<std::string>() + "'");
  auto objects = document.find("objects");
  if (objects == document.end() || !objects->is_array())
    throw AssetError(name, "/objects", "a scene needs an array of objects");

  std::vector<GameObject*> roots;
  {
    // This block closes before Created is called, so the guard has ended the build and every root
    // is complete by then.
    LoadScope scope(loadDepth_, loadObjects_);
    BuildGuard guard(scene);
    SceneBuilder builder(*this, scene, name);
    for (std::size_t i = 0; i < objects->size(); ++i)
      roots.push_back(&builder.Build((*objects)[i], "/objects/" + std::to_string(i)));
    builder.Finish(roots, false);
    guard.done = true;
  }
  // Creation steps in file order, each tree depth-first.
  for (GameObject* root : roots) scene.Created(*root);
  return roots;
}

}  // namespace Quorvel::Platform
