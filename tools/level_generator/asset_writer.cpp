/*
 * Turns JSON documents and RGBA pictures into file bytes, held in a map by relative path until
 * WriteTo puts them on disk. Adding a path a second time replaces the earlier bytes. The text
 * layout and number rounding are fixed here, so equal input gives equal JSON text.
 */
#include "asset_writer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace Quorvel::Tools {

double Round(double value) {
  // Keeps three decimals: 1.23456 becomes 1234.56, then 1235, then 1.235.
  const double r = std::round(value * 1000.0) / 1000.0;
  // Negative zero compares equal to 0.0, so -0.0004, which rounds to it, comes out as plain 0.0.
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

// The floats widen to double before rounding, so 0.1f is written as 0.1 and not as 0.10000000149.
Json Vec(float x, float y, float z) { return Json::array({Round(x), Round(y), Round(z)}); }

namespace {

bool IsScalar(const Json& j) { return !j.is_object() && !j.is_array(); }

// Like dump(2), but arrays of scalars (vectors, colours) stay on one line.
void Print(const Json& j, int indent, std::string& out) {
  const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
  const std::string inner(static_cast<std::size_t>(indent + 1) * 2, ' ');
  if (j.is_array()) {
    if (j.empty()) {
      out += "[]";
      return;
    }
    // A single nested array or object is enough to put every element on its own line.
    const bool flat = std::all_of(j.begin(), j.end(), IsScalar);
    if (flat) {
      out += "[";
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (i) out += ", ";
        out += j[i].dump();
      }
      out += "]";
      return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < j.size(); ++i) {
      out += inner;
      Print(j[i], indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "]";
  } else if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    std::size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      // The key goes through Json so that it is quoted and escaped like any other string.
      out += inner + Json(it.key()).dump() + ": ";
      Print(it.value(), indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "}";
  } else {
    out += j.dump();
  }
}

}  // namespace

void GeneratedAssets::AddJson(const std::string& path, const Json& document) {
  std::string text;
  Print(document, 0, text);
  files_[path] = text + "\n";
}

void GeneratedAssets::AddPng(const std::string& path, int width, int height,
                             const std::vector<std::uint8_t>& rgba) {
  std::string bytes;
  // stb may hand over the PNG in pieces, so the callback appends to the string passed as context.
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
  };
  if (!stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4))
    throw std::runtime_error("png '" + path + "': cannot be encoded");
  files_[path] = std::move(bytes);
}

void GeneratedAssets::WriteTo(const std::filesystem::path& root) const {
  for (const auto& [path, bytes] : files_) {
    const std::filesystem::path file = root / path;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends as they are in memory, and truncation drops the rest of a longer
    // old file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write '" + file.string() + "'");
  }
}

}  // namespace Quorvel::Tools
