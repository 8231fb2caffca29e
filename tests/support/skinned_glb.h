#pragma once
// A small skinned glTF binary made in memory: a two-joint arm ("Root" at the origin, "Tip" one
// unit up the file's y as its child) and a triangle ("Skin", node 2) whose top corner follows
// the tip, with a clip "Bend" that turns the tip about the file's z and one that keys the root's
// translation in steps. JSON text and binary chunk stay apart, so tests can damage either.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Quorvel::Testing {

struct GlbParts {
  std::string json;
  std::vector<unsigned char> bin;
};

inline GlbParts SkinnedArmParts() {
  GlbParts g;
  auto floats = [&](std::initializer_list<float> fs) {
    for (float f : fs) {
      unsigned char b[4];
      std::memcpy(b, &f, 4);
      g.bin.insert(g.bin.end(), b, b + 4);
    }
  };
  // 0: positions (3 x vec3, 36 bytes)
  floats({0, 0, 0, 0.5f, 0, 0, 0, 2, 0});
  // 36: normals (36 bytes)
  floats({0, 0, 1, 0, 0, 1, 0, 0, 1});
  // 72: joints (3 x 4 ubyte, 12 bytes): the bottom corners on the root, the top on the tip
  for (unsigned char j : {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) g.bin.push_back(j);
  // 84: weights (3 x vec4, 48 bytes)
  floats({1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
  // 132: inverse binds (2 x mat4, 128 bytes): identity, and one unit down
  floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1});
  // 260: key times (2 floats, 8 bytes)
  floats({0, 1});
  // 268: rotations (2 x vec4, 32 bytes): none, then a quarter turn about z
  floats({0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f});
  // 300: step translations (2 x vec3, 24 bytes)
  floats({0, 0, 0, 3, 0, 0});
  g.json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,2]}],
"nodes":[{"name":"Root","children":[1]},{"name":"Tip","translation":[0,1,0]},
{"name":"Skin","mesh":0,"skin":0}],
"meshes":[{"name":"Skin","primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"JOINTS_0":2,"WEIGHTS_0":3}}]}],
"skins":[{"name":"Arm","joints":[0,1],"inverseBindMatrices":4}],
"animations":[{"name":"Bend","channels":[{"sampler":0,"target":{"node":1,"path":"rotation"}}],
"samplers":[{"input":5,"output":6,"interpolation":"LINEAR"}]},
{"name":"Hop","channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],
"samplers":[{"input":5,"output":7,"interpolation":"STEP"}]}],
"buffers":[{"byteLength":324}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
{"buffer":0,"byteOffset":72,"byteLength":12},{"buffer":0,"byteOffset":84,"byteLength":48},
{"buffer":0,"byteOffset":132,"byteLength":128},{"buffer":0,"byteOffset":260,"byteLength":8},
{"buffer":0,"byteOffset":268,"byteLength":32},{"buffer":0,"byteOffset":300,"byteLength":24}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[0.5,2,0]},
{"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
{"bufferView":2,"componentType":5121,"count":3,"type":"VEC4"},
{"bufferView":3,"componentType":5126,"count":3,"type":"VEC4"},
{"bufferView":4,"componentType":5126,"count":2,"type":"MAT4"},
{"bufferView":5,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
{"bufferView":6,"componentType":5126,"count":2,"type":"VEC4"},
{"bufferView":7,"componentType":5126,"count":2,"type":"VEC3"}]})";
  return g;
}

// The glTF binary container around the two chunks.
inline std::vector<unsigned char> GlbBytes(const GlbParts& parts) {
  std::string json = parts.json;
  while (json.size() % 4) json += ' ';
  std::vector<unsigned char> bin = parts.bin;
  while (bin.size() % 4) bin.push_back(0);
  std::vector<unsigned char> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  u32(0x46546C67);  // "glTF"
  u32(2);
  u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  u32(static_cast<std::uint32_t>(json.size()));
  u32(0x4E4F534A);  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  u32(static_cast<std::uint32_t>(bin.size()));
  u32(0x004E4942);  // "BIN"
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

}  // namespace Quorvel::Testing
