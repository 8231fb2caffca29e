#pragma once
// The one error of asset loading: it names the file and, for JSON, the JSON path of the
// fault, as in "assets/levels/L1.json: /children/3/components/0/point: expected an integer".

#include <stdexcept>
#include <string>

namespace Quorvel::Platform {

class AssetError : public std::runtime_error {
 public:
  AssetError(const std::string& file, const std::string& jsonPath, const std::string& problem)
      : std::runtime_error(Compose(file, jsonPath, problem)),
        file_(file),
        jsonPath_(jsonPath),
        problem_(problem) {}

  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return jsonPath_; }
  const std::string& problem() const { return problem_; }

 private:
  static std::string Compose(const std::string& file, const std::string& jsonPath,
                             const std::string& problem) {
    std::string s = file;
    if (!jsonPath.empty()) s += ": " + jsonPath;
    return s + ": " + problem;
  }
  std::string file_, jsonPath_, problem_;
};

}  // namespace Quorvel::Platform
