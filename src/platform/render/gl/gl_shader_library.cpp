#include "platform/render/gl/gl_shader_library.h"

namespace Quorvel::Platform {
namespace {

// Meshes: per-vertex position, normal, uv; per-instance model matrix (locations 3..6).
constexpr std::string_view kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = transpose(inverse(mat3(aModel))) * aNormal;
  vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = uViewProjection * world;
}
)";

// Shared lighting: one directional light plus a hemisphere ambient taken from the sky.
#define QUORVEL_LIGHTING                                                \
  "uniform vec3 uLightDirection;\n"                                     \
  "uniform vec3 uLightColor;\n"                                         \
  "uniform vec3 uAmbientSky;\n"                                         \
  "uniform vec3 uAmbientEquator;\n"                                     \
  "uniform vec3 uAmbientGround;\n"                                      \
  "uniform vec3 uCameraPosition;\n"                                     \
  "vec3 Ambient(vec3 n) {\n"                                            \
  "  return n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y)\n"      \
  "                    : mix(uAmbientEquator, uAmbientGround, -n.y);\n" \
  "}\n"                                                                 \
  "vec3 Lit(vec3 albedo, vec3 n) {\n"                                   \
  "  float diffuse = max(dot(n, -normalize(uLightDirection)), 0.0);\n"  \
  "  return albedo * (Ambient(n) * 0.6 + uLightColor * diffuse);\n"     \
  "}\n"

constexpr std::string_view kStandardFragment = "#version 330 core\n" QUORVEL_LIGHTING R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec4 albedo = texture(_MainTex, vUv) * _Color;
  fragColor = vec4(Lit(albedo.rgb, normalize(vNormal)), albedo.a);
}
)";

constexpr std::string_view kUnlitFragment = R"(#version 330 core
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUv) * _Color; }
)";

// The road: its texture tinted by _Color, lit, with _RimColor rising where the surface turns
// away from the eye (the far road glows with it).
constexpr std::string_view kRoadFragment = "#version 330 core\n" QUORVEL_LIGHTING R"(
uniform vec4 _Color;
uniform vec4 _RimColor;
uniform float _RimPower;
uniform sampler2D _MainTex;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPosition - vWorldPosition);
  vec4 albedo = texture(_MainTex, vUv) * _Color;
  float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), max(_RimPower, 0.01));
  vec3 color = Lit(albedo.rgb, n) + _RimColor.rgb * _RimColor.a * rim;
  fragColor = vec4(color, albedo.a);
}
)";

// The sky: a full-screen triangle at the far plane; each pixel's view ray picks the sky,
// equator or ground colour, then clouds and the sun are laid over it.
constexpr std::string_view kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr std::string_view kSkyFragment = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uTime;
uniform vec4 _SkyColor;
uniform vec4 _EquatorColor;
uniform vec4 _GroundColor;
uniform float _EquatorHeight;
uniform float _EquatorSmoothness;
uniform float _EnablePatternOverlay;
uniform float _EnableSun;
uniform vec4 _CloudsLightColor;
uniform vec4 _CloudsShadowColor;
in vec2 vNdc;
out vec4 fragColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
float Fbm(vec2 p) {
  float sum = 0.0, amplitude = 0.5;
  for (int i = 0; i < 3; ++i) { sum += amplitude * Noise(p); p *= 2.03; amplitude *= 0.5; }
  return sum;
}

void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  // The equator band: _EquatorHeight is its half height in sine of elevation, and
  // _EquatorSmoothness (0..1) how softly it fades into the sky and the ground.
  float height = max(_EquatorHeight, 0.0);
  float soft = clamp(_EquatorSmoothness, 0.0, 1.0);
  float lo = height * (1.0 - soft), hi = height * (1.0 + soft) + 0.0005;
  vec3 color = dir.y >= 0.0
      ? mix(_EquatorColor.rgb, _SkyColor.rgb, smoothstep(lo, hi, dir.y))
      : mix(_EquatorColor.rgb, _GroundColor.rgb, smoothstep(lo, hi, -dir.y));
  if (_EnablePatternOverlay > 0.5 && dir.y > 0.0) {
    vec2 plane = dir.xz / (dir.y + 0.15) * 1.5 + vec2(uTime * 0.02, 0.0);
    float density = Fbm(plane);
    float cover = smoothstep(0.45, 0.7, density) * smoothstep(0.0, 0.25, dir.y);
    if (cover > 0.0) {
      // Thicker parts of a cloud are lit, its thin edges take the shadow colour.
      vec3 clouds = mix(_CloudsShadowColor.rgb, _CloudsLightColor.rgb, smoothstep(0.5, 0.8, density));
      color = mix(color, clouds, cover * _CloudsLightColor.a);
    }
  }
  if (_EnableSun > 0.5) {
    float facing = max(dot(dir, -normalize(uLightDirection)), 0.0);
    color += uLightColor * (smoothstep(0.9985, 0.9992, facing) + pow(facing, 48.0) * 0.35);
  }
  fragColor = vec4(color, 1.0);
}
)";

const std::vector<ShaderDefault> kLitDefaults = {{"_Color", {1, 1, 1, 1}},
                                                 {"_MainTex_ST", {1, 1, 0, 0}}};

}  // namespace

const std::vector<ShaderSource>& BuiltinShaders() {
  static const std::vector<ShaderSource> shaders = {
      {"Standard", kMeshVertex, kStandardFragment, kLitDefaults},
      {"Unlit", kMeshVertex, kUnlitFragment, kLitDefaults},
      {"Road",
       kMeshVertex,
       kRoadFragment,
       {{"_Color", {1, 1, 1, 1}},
        {"_MainTex_ST", {1, 1, 0, 0}},
        {"_RimColor", {0, 0, 0, 0}},
        {"_RimPower", {3, 0, 0, 0}}}},
      {"Sky",
       kSkyVertex,
       kSkyFragment,
       {{"_SkyColor", {0.35f, 0.6f, 0.95f, 1}},
        {"_EquatorColor", {0.85f, 0.9f, 1.0f, 1}},
        {"_GroundColor", {0.4f, 0.4f, 0.45f, 1}},
        {"_EquatorHeight", {0.2f, 0, 0, 0}},
        {"_EquatorSmoothness", {0.5f, 0, 0, 0}},
        {"_EnablePatternOverlay", {0, 0, 0, 0}},
        {"_EnableSun", {0, 0, 0, 0}},
        {"_CloudsLightColor", {1, 1, 1, 1}},
        {"_CloudsShadowColor", {0.75f, 0.8f, 0.9f, 1}}},
       true},
  };
  return shaders;
}

const ShaderSource* FindBuiltinShader(std::string_view name) {
  for (const ShaderSource& s : BuiltinShaders())
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace Quorvel::Platform
