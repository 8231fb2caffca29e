#pragma once
// The asset store: loads assets from the asset folder by path without extension ("UI/Main",
// "Coin"), caches them, and refuses any path that would leave the folder.
//
// Files: "<path>.json" holds a prefab, a scene or another JSON asset kind (its "kind" field
// says which; kinds other than prefab and scene are registered by the engine layer that owns
// them, see JsonAssetKinds); "<path>.png" is a texture; "<path>.glb" a model (model.h). Prefabs are
// object trees kept in the store's template scene, which runs no lifecycle; Instantiate clones them
// into the world.
//
// Every failure is an AssetError naming the file and the JSON path of the fault.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/assets/asset_error.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {

class AssetStore;

// Loaders of JSON asset kinds ("material", "animator", ...), by kind name.
struct JsonAssetContext {
  AssetStore& store;
  std::string file;  // for errors, as AssetError wants it
};
using JsonAssetLoader =
    std::function<std::shared_ptr<Asset>(const nlohmann::json& document, const JsonAssetContext&)>;

class JsonAssetKinds {
 public:
  static void Register(std::string kind, JsonAssetLoader loader);
  static const JsonAssetLoader* Find(std::string_view kind);
};

class AssetStore {
 public:
  // Bounds on one load (a prefab or scene with every prefab it nests): the real assets nest
  // one level and build about 500 objects, and a file of a few kilobytes that nests copies
  // of copies must fail at once instead of building millions of objects.
  static constexpr std::size_t kMaxPrefabNesting = 16;
  static constexpr std::size_t kMaxObjectsPerLoad = 100000;

  explicit AssetStore(std::filesystem::path root);
  ~AssetStore();

  const std::filesystem::path& root() const { return root_; }

  // The file path of an asset path plus extension. Throws AssetError for a path that is
  // absolute, has "." or ".." segments, backslashes or control characters, or resolves
  // (through links) outside the asset folder.
  std::filesystem::path Resolve(std::string_view assetPath, std::string_view extension) const;
  bool Exists(std::string_view assetPath) const;

  // A prefab's template object, or nullptr when there is no such asset.
  GameObject* LoadPrefab(std::string_view assetPath);
  // Whether the asset at the path is a prefab (loaded or not); false when there is none.
  bool IsPrefab(std::string_view assetPath) const;
  // Any other asset, or nullptr when there is none.
  std::shared_ptr<Asset> LoadAsset(std::string_view assetPath);
  // Typed: nullptr when missing; AssetError when the asset is of another type.
  template <class T>
  std::shared_ptr<T> Load(std::string_view assetPath) {
    std::shared_ptr<Asset> asset = LoadAsset(assetPath);
    if (!asset) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (!typed)
      throw AssetError(DisplayName(assetPath), "", "the asset is not of the type asked for");
    return typed;
  }

  // Builds a scene file's objects into `scene` and runs their creation steps in file order.
  std::vector<GameObject*> LoadScene(std::string_view assetPath, Scene& scene);

  // The template scene (prefab assets live here).
  Scene& templates() { return templates_; }

  // Counts `count` more objects against the load under way; false once the load would make
  // more than kMaxObjectsPerLoad (the builder then fails with the place in its file).
  bool TakeObjects(std::size_t count);

  // How errors name a file: the asset folder's name and the path inside it.
  std::string DisplayName(const std::filesystem::path& file) const;
  // fs::weakly_canonical(file), quicker for a file below the root.
  std::filesystem::path Canonical(const std::filesystem::path& file, std::error_code& ec) const;
  std::string DisplayName(std::string_view assetPath) const;

 private:
  nlohmann::json ReadJson(const std::filesystem::path& file) const;

  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
  Scene templates_{false};
  std::map<std::string, Ref<GameObject>, std::less<>> prefabs_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
  std::vector<std::string> loadingPrefabs_;  // to refuse a prefab that nests itself
  int loadDepth_ = 0;                        // prefab and scene loads under way, nested
  std::size_t loadObjects_ = 0;              // objects made by the outermost load so far
};

}  // namespace Quorvel::Platform
