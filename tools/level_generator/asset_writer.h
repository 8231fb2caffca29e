#pragma once
// The generated files, kept in memory as bytes by their path inside the asset folder, so the
// program can write them and a test can compare them with the committed ones.

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Quorvel::Tools {

using Json = nlohmann::ordered_json;

class GeneratedAssets {
 public:
  // "Levels/L1.json" -> bytes.
  const std::map<std::string, std::string>& files() const { return files_; }

  void AddJson(const std::string& path, const Json& document);
  void AddPng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba);

  // Writes every file under `root`, making folders as needed. Throws std::runtime_error
  // naming the file that cannot be written.
  void WriteTo(const std::filesystem::path& root) const;

 private:
  std::map<std::string, std::string> files_;
};

// Numbers rounded to millimetres keep the files short and the same on every machine.
double Round(double value);
Json Vec(float x, float y, float z);

}  // namespace Quorvel::Tools
