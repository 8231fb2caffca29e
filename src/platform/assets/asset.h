#pragma once
// Base of every loadable asset other than prefabs (materials, textures, animation
// controllers, ...). Prefabs are object trees and are referenced through Ref<GameObject>.

#include <string>

namespace Quorvel::Platform {

class Asset {
 public:
  virtual ~Asset() = default;
  // The asset path it was loaded from ("Materials/Sky"); empty for assets made in code.
  const std::string& assetPath() const { return assetPath_; }
  void SetAssetPath(std::string path) { assetPath_ = std::move(path); }

 private:
  std::string assetPath_;
};

}  // namespace Quorvel::Platform
