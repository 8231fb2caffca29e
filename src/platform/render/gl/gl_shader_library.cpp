#include "platform/render/gl/gl_shader_library.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace Quorvel::Platform {
namespace {

// Meshes: per-vertex position, normal, uv; per-instance model matrix (locations 3..6).
constexpr std::string_view kMeshVertexInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
)";

// The start of a mesh vertex shader's main(): the vertex in the world, on its texture and
// on screen.
constexpr std::string_view kMeshVertexPlace = R"(void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = transpose(inverse(mat3(aModel))) * aNormal;
  vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = uViewProjection * world;
)";

// Surfaces the sun's shadow falls on (the road, water, the boards): the mesh vertex shader,
// plus where each vertex lies in the shadow map. Only these receive shadows: the software
// rasteriser pays for every extra output at every vertex and every triangle, and the many
// small shapes (coins, pickups, the runner) are most of them. uShadow: x how much a shadow
// takes (0: no shadows), y one texel of the map in its coordinates, z one texel in world
// units, w the distance from the eye where shadows begin to fade out, reaching nothing at
// uShadowEnd.
constexpr std::string_view kReceiverVertexInputs = R"(uniform vec3 uLightDirection;
uniform mat4 uShadowMatrix;
uniform vec4 uShadow;
out vec3 vShadowCoord;
)";

// Follows kMeshVertexInputs, kReceiverVertexInputs and kMeshVertexPlace.
constexpr std::string_view kReceiverVertex = R"(
  // Off the surface along its normal, farther where the sun grazes it: no acne.
  vec3 n = normalize(vNormal);
  float cosine = clamp(dot(n, -normalize(uLightDirection)), 0.0, 1.0);
  vec3 offset = world.xyz + n * uShadow.z * (1.0 + 2.0 * (1.0 - cosine));
  vShadowCoord = (uShadowMatrix * vec4(offset, 1.0)).xyz * 0.5 + 0.5;
}
)";

// Smooth value noise over a lattice of Hash(cell) values in 0..1, which each shader defines
// for itself.
constexpr std::string_view kValueNoise = R"(
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
)";

// Distance fog: surfaces fade into the fog colour (the sky's horizon) from uFogRange.x to
// uFogRange.y from the eye, up to uFogRange.z of it.
constexpr std::string_view kFog = R"(
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec3 uFogRange;
vec3 Fogged(vec3 color, float eyeDistance) {
  return mix(color, uFogColor, smoothstep(uFogRange.x, uFogRange.y, eyeDistance) * uFogRange.z);
}
)";

// Shared lighting (after kFog): one directional light, its direct part scaled by `sun` (the
// shadow's share of it), plus a hemisphere ambient taken from the sky.
constexpr std::string_view kLighting = R"(
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
vec3 Ambient(vec3 n) {
  return n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y)
                    : mix(uAmbientEquator, uAmbientGround, -n.y);
}
vec3 Lit(vec3 albedo, vec3 n, float sun) {
  float diffuse = max(dot(n, -normalize(uLightDirection)), 0.0);
  return albedo * (Ambient(n) * 0.6 + uLightColor * diffuse * sun);
}
)";

// The sun's shadow on a receiver (with kReceiverVertex): 1 in full sun, less in shadow.
constexpr std::string_view kShadow = R"(
uniform vec4 uShadow;
uniform float uShadowEnd;
uniform float uShadowTaps;
uniform sampler2DShadow uShadowMap;
in vec3 vShadowCoord;
float SunShadow(float eyeDistance) {
  // Beyond the far side of the map is lit (the map holds the farthest depth there).
  vec3 c = vec3(vShadowCoord.xy, min(vShadowCoord.z, 1.0));
  // A tap is filtered over 2x2 texels; four of them soften the edge over 4x4.
  float lit = texture(uShadowMap, c);
  if (uShadowTaps > 1.0) {
    float t = uShadow.y;
    lit = (lit + texture(uShadowMap, c + vec3(t, -t, 0.0)) +
           texture(uShadowMap, c + vec3(-t, t, 0.0)) + texture(uShadowMap, c + vec3(t, t, 0.0))) *
          0.25;
  }
  float fade = 1.0 - smoothstep(uShadow.w, uShadowEnd, eyeDistance);
  return 1.0 - uShadow.x * fade * (1.0 - lit);
}
)";

// Stands in for kShadow where no shadow falls: full sun.
constexpr std::string_view kSunless = R"(
float SunShadow(float eyeDistance) { return 1.0; }
)";

// What every mesh fragment shader reads (with kMeshVertexInputs).
constexpr std::string_view kMeshFragmentInputs = R"(
uniform vec4 _Color;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
)";

// Standard, after kShadow on a surface the sun's shadow falls on (with kReceiverVertex), or
// after kSunless elsewhere.
constexpr std::string_view kStandardFragment = R"(
uniform sampler2D _MainTex;
void main() {
  float d = distance(vWorldPosition, uCameraPosition);
  vec4 albedo = texture(_MainTex, vUv) * _Color;
  vec3 color = Lit(albedo.rgb, normalize(vNormal), SunShadow(d));
  fragColor = vec4(Fogged(color, d), albedo.a);
}
)";

constexpr std::string_view kUnlitFragment = R"(
uniform sampler2D _MainTex;
void main() {
  // Unlit, a shadow dims the surface by about the sun's share of a lit one.
  float d = distance(vWorldPosition, uCameraPosition);
  vec4 color = texture(_MainTex, vUv) * _Color;
  color.rgb *= 1.0 - 0.5 * (1.0 - SunShadow(d));
  fragColor = vec4(Fogged(color.rgb, d), color.a);
}
)";

// The road: its texture tinted by _Color, lit, with _RimColor rising where the surface turns
// away from the eye (the far road glows with it).
constexpr std::string_view kRoadFragment = R"(
uniform vec4 _RimColor;
uniform float _RimPower;
uniform sampler2D _MainTex;
void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPosition - vWorldPosition);
  vec4 albedo = texture(_MainTex, vUv) * _Color;
  float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), max(_RimPower, 0.01));
  float d = distance(vWorldPosition, uCameraPosition);
  vec3 color = Lit(albedo.rgb, n, SunShadow(d)) + _RimColor.rgb * _RimColor.a * rim;
  fragColor = vec4(Fogged(color, d), albedo.a);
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

constexpr std::string_view kSkyInputs = R"(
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
)";

// Follows kSkyInputs and kValueNoise.
constexpr std::string_view kSkyFragment = R"(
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

// The body: a skin that turns into scales as _ChangeOffset runs from 0 to 1. Scales take
// over cell by cell (each cell at its own threshold, so they spread rather than fade), and
// the whole skin drifts towards _ScaleColor as the offset grows.
constexpr std::string_view kBodyInputs = R"(
uniform vec4 _ScaleColor;
uniform float _ChangeOffset;
uniform float _ScaleTiling;
uniform sampler2D _MainTex;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(41.3, 289.1))) * 43758.5453); }
)";

// Follows kMeshFragmentInputs, kBodyInputs and kValueNoise.
constexpr std::string_view kBodyFragment = R"(
void main() {
  vec3 n = normalize(vNormal);
  vec4 skin = texture(_MainTex, vUv) * _Color;
  float offset = clamp(_ChangeOffset, 0.0, 1.0);
  // Rows of overlapping round scales (u runs around the body, twice as far as v runs along
  // it), every other row shifted by half a scale; each scale's lower edge lies over the row
  // below it.
  vec2 p = vUv * vec2(_ScaleTiling, _ScaleTiling * 0.5);
  float row = floor(p.y);
  p.x += mod(row, 2.0) * 0.5;
  vec2 cell = vec2(floor(p.x), row);
  vec2 local = fract(p) - vec2(0.5, 1.0);
  float rim = length(local * vec2(1.0, 0.75));
  float shade = 1.0 - smoothstep(0.2, 0.75, rim);
  float edge = smoothstep(0.62, 0.74, rim);
  // Scales spread over the body in patches, each scale at its own moment.
  float threshold = Noise(cell * 0.35) * 0.7 + Hash(cell) * 0.2 + 0.05;
  float cover = smoothstep(threshold - 0.03, threshold + 0.03, offset);
  vec3 scales = _ScaleColor.rgb * (0.55 + 0.6 * shade) * (1.0 - 0.45 * edge);
  vec3 base = mix(skin.rgb, _ScaleColor.rgb, offset * 0.35);
  vec3 albedo = mix(base, scales, cover);
  vec3 toEye = normalize(uCameraPosition - vWorldPosition);
  vec3 h = normalize(toEye - normalize(uLightDirection));
  float sheen = pow(max(dot(n, h), 0.0), 24.0) * cover * shade * 0.5;
  vec3 color = Lit(albedo, n, 1.0) + uLightColor * sheen;
  fragColor = vec4(Fogged(color, distance(vWorldPosition, uCameraPosition)), skin.a);
}
)";

// Water: its colour deepens from _Color towards _DeepColor where it is seen straight down,
// and waves running over it in time bend the normal, which moves the sun's glints and the
// crests of foam.
constexpr std::string_view kWaterFragment = R"(
uniform vec4 _DeepColor;
uniform vec4 _FoamColor;
uniform float _WaveScale;
uniform float _WaveSpeed;
uniform float uTime;
void main() {
  vec2 p = vWorldPosition.xz * _WaveScale;
  float t = uTime * _WaveSpeed;
  // Four waves; the height's slope tilts the normal.
  const vec2 dirs[4] = vec2[4](vec2(1.0, 0.2), vec2(-0.4, 1.0), vec2(0.7, -0.7), vec2(-1.0, -0.3));
  const float freqs[4] = float[4](1.0, 1.7, 2.9, 4.3);
  float height = 0.0;
  vec2 slope = vec2(0.0);
  for (int i = 0; i < 4; ++i) {
    float phase = dot(normalize(dirs[i]), p) * freqs[i] + t * (1.0 + 0.3 * float(i));
    float amplitude = 0.35 / freqs[i];
    height += sin(phase) * amplitude;
    slope += normalize(dirs[i]) * freqs[i] * cos(phase) * amplitude;
  }
  vec3 up = normalize(vNormal);
  vec3 n = normalize(up + vec3(-slope.x, 0.0, -slope.y) * 0.35);
  vec3 toEye = normalize(uCameraPosition - vWorldPosition);
  float facing = clamp(dot(n, toEye), 0.0, 1.0);
  float fresnel = pow(1.0 - facing, 3.0);
  vec3 body = mix(_DeepColor.rgb, _Color.rgb, fresnel * 0.7 + 0.3);
  float d = distance(vWorldPosition, uCameraPosition);
  vec3 color = Lit(body, n, SunShadow(d));
  color = mix(color, uAmbientSky, fresnel * 0.5);
  vec3 h = normalize(toEye - normalize(uLightDirection));
  color += uLightColor * pow(max(dot(n, h), 0.0), 90.0) * 1.2;
  float foam = smoothstep(0.42, 0.55, height) * _FoamColor.a;
  color = mix(color, _FoamColor.rgb, foam);
  fragColor = vec4(Fogged(color, d), mix(_Color.a, 1.0, max(fresnel, foam)));
}
)";

// Canvas quads: positions in screen pixels, origin at the lower left.
constexpr std::string_view kCanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr std::string_view kUiImageFragment = R"(#version 330 core
uniform sampler2D _MainTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUv) * vColor; }
)";

// A signed-distance edge (text and signs): d from _MainTex's alpha, 0.5 on the outline of the
// shape; `outer` covers the shape and its outline, `blend` is 1 on the face and 0 on the
// outline. Without an outline the soft edge keeps the face colour. kGlyphEdge opens main(),
// the shader's own lines close it.
constexpr std::string_view kGlyphUniforms = R"(
uniform sampler2D _MainTex;
uniform float _OutlineWidth;
uniform vec4 _OutlineColor;
)";

constexpr std::string_view kGlyphEdge = R"(void main() {
  float d = texture(_MainTex, vUv).a;
  float aa = max(fwidth(d) * 0.75, 0.001);
  float outline = clamp(_OutlineWidth, 0.0, 1.0) * 0.5;
  float face = smoothstep(0.5 - aa, 0.5 + aa, d);
  float outer = smoothstep(0.5 - outline - aa, 0.5 - outline + aa, d);
  float blend = mix(1.0, face, smoothstep(0.0, 2.0 * aa, outline));
)";

// Text from signed-distance glyphs: 0.5 is the outline of a glyph. _OutlineWidth (0..1)
// grows an outline of _OutlineColor outwards over the glyph's distance spread; the face
// keeps the label's colour.
constexpr std::string_view kTextInputs = R"(
uniform vec4 _FaceColor;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
)";

// Follows kGlyphEdge.
constexpr std::string_view kTextFragment = R"(
  vec4 faceColor = vColor * _FaceColor;
  vec4 outlineColor = vec4(_OutlineColor.rgb, _OutlineColor.a * vColor.a);
  vec4 color = mix(outlineColor, faceColor, blend);
  fragColor = vec4(color.rgb, color.a * outer);
}
)";

// Signs in the world (text, icons): a signed distance in the texture's alpha, 0.5 on the
// shape's edge. The face takes _Color, an outline of _OutlineColor grows _OutlineWidth (0..1)
// of the distance spread outwards, and the edge is soft at any size.
// Follows kMeshFragmentInputs and kGlyphEdge.
constexpr std::string_view kSignFragment = R"(
  vec3 color = mix(_OutlineColor.rgb, _Color.rgb, blend);
  float alpha = outer * mix(_OutlineColor.a, _Color.a, blend);
  if (alpha < 0.004) discard;
  fragColor = vec4(color, alpha);
}
)";

// Particles: a quad per particle turned to the camera, a soft round spot of its colour.
constexpr std::string_view kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 aCenterSize;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0;
  vColor = aColor;
  vec3 world = aCenterSize.xyz + (uCameraRight * vCorner.x + uCameraUp * vCorner.y) * aCenterSize.w * 0.5;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr std::string_view kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float spot = 1.0 - smoothstep(0.55, 1.0, length(vCorner));
  if (spot <= 0.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * spot);
}
)";

// Under water: the drawn scene sways in slow waves and sinks towards the water's tint, the
// more so the farther a surface is from the eye (the sky behind sinks furthest) and towards
// the top of the frame; a net of caustic light drifts over the surfaces, laid out by where
// each pixel lies in the world (from the scene's depth), and the frame darkens to its edges.
constexpr std::string_view kUnderwaterFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform sampler2D uSceneDepth;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform float uTime;
uniform vec4 uTint;
uniform float uStrength;
uniform float uWaveAmplitude;
uniform float uWaveFrequency;
in vec2 vNdc;
out vec4 fragColor;
// Bright where two wavy ridges cross out: a drifting net of lines.
float Caustics(vec2 p, float t) {
  float a = sin(p.x + sin(p.y * 1.7 + t) + t * 0.8);
  float b = sin(p.y * 1.2 + sin(p.x * 1.3 - t * 0.7) - t * 0.6);
  float net = 1.0 - abs(a + b) * 0.5;
  return pow(clamp(net, 0.0, 1.0), 8.0);
}
void main() {
  vec2 uv = vNdc * 0.5 + 0.5;
  vec2 sway = vec2(sin(uv.y * uWaveFrequency + uTime * 2.0),
                   cos(uv.x * uWaveFrequency * 0.8 + uTime * 1.6)) * uWaveAmplitude;
  vec2 at = clamp(uv + sway, 0.001, 0.999);
  vec3 scene = texture(uScene, at).rgb;
  float depth = texture(uSceneDepth, at).r;
  vec4 world = uInverseViewProjection * vec4(at * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
  vec3 p = world.xyz / world.w;
  bool surface = depth < 0.99999;
  float far = surface ? 1.0 - exp(-distance(p, uCameraPosition) * 0.035) : 1.0;
  float sink = clamp(uStrength * (0.7 + 0.3 * uv.y) + far * 0.35, 0.0, 0.92);
  vec3 color = mix(scene, uTint.rgb * (0.55 + 0.45 * dot(scene, vec3(0.333))), sink);
  if (surface) {
    float light = Caustics(p.xz * 1.6, uTime * 1.4) + 0.6 * Caustics(p.xz * 2.7 + 3.1, uTime * -1.1);
    color += mix(vec3(1.0), uTint.rgb, 0.35) * light * 0.3 * (1.0 - far);
  }
  float shimmer = sin(uv.x * 31.0 + uTime * 1.3 + sin(uv.y * 23.0 - uTime)) *
                  sin(uv.y * 27.0 - uTime * 0.9);
  color += uTint.rgb * smoothstep(0.6, 1.0, shimmer) * 0.04;
  float vignette = smoothstep(1.4, 0.4, length(vNdc * vec2(1.0, 0.85)));
  fragColor = vec4(color * mix(0.45, 1.0, vignette), 1.0);
}
)";

// The shadow map: depth alone, seen from the sun.
constexpr std::string_view kShadowDepthInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
)";

constexpr std::string_view kShadowDepthPlace = R"(void main() {
  gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

// Skinned meshes: each vertex first moved by the blend of up to four of the mesh's joint
// matrices (uJoints, in the mesh's own space), then placed as any mesh is. These make the
// skinned twins of the mesh vertex shader and of the shadow depth pass; the joint array's size
// is written in from kMaxSkinJoints (SkinnedVertexShader).
constexpr std::string_view kSkinInputs = R"(
layout(location = 7) in vec4 aJoints;
layout(location = 8) in vec4 aWeights;
)";

constexpr std::string_view kSkinMatrix = R"(mat4 SkinMatrix() {
  return aWeights.x * uJoints[int(aJoints.x + 0.5)] +
         aWeights.y * uJoints[int(aJoints.y + 0.5)] +
         aWeights.z * uJoints[int(aJoints.z + 0.5)] +
         aWeights.w * uJoints[int(aJoints.w + 0.5)];
}
)";

constexpr std::string_view kSkinnedMeshVertexPlace = R"(void main() {
  mat4 placed = aModel * SkinMatrix();
  vec4 world = placed * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = transpose(inverse(mat3(placed))) * aNormal;
  vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = uViewProjection * world;
}
)";

constexpr std::string_view kSkinnedShadowDepthPlace = R"(void main() {
  gl_Position = uViewProjection * (aModel * (SkinMatrix() * vec4(aPosition, 1.0)));
}
)";

constexpr std::string_view kShadowDepthFragment = R"(#version 330 core
void main() {}
)";

// A shader: the version line, then its parts in order.
std::string Glsl(std::initializer_list<std::string_view> parts) {
  std::string source = "#version 330 core\n";
  for (std::string_view part : parts) source += part;
  return source;
}

const std::vector<ShaderDefault> kLitDefaults = {{"_Color", {1, 1, 1, 1}},
                                                 {"_MainTex_ST", {1, 1, 0, 0}}};

const std::string& MeshVertexShader() {
  static const std::string source = Glsl({kMeshVertexInputs, kMeshVertexPlace, "}\n"});
  return source;
}

const std::string& ShadowDepthVertexShader() {
  static const std::string source = Glsl({kShadowDepthInputs, kShadowDepthPlace});
  return source;
}

}  // namespace

const std::vector<ShaderSource>& BuiltinShaders() {
  const std::string& meshVertex = MeshVertexShader();
  static const std::string receiverVertex =
      Glsl({kMeshVertexInputs, kReceiverVertexInputs, kMeshVertexPlace, kReceiverVertex});
  static const std::string standard =
      Glsl({kFog, kLighting, kSunless, kMeshFragmentInputs, kStandardFragment});
  static const std::string standardShadowed =
      Glsl({kFog, kLighting, kShadow, kMeshFragmentInputs, kStandardFragment});
  static const std::string unlit = Glsl({kFog, kShadow, kMeshFragmentInputs, kUnlitFragment});
  static const std::string road =
      Glsl({kFog, kLighting, kShadow, kMeshFragmentInputs, kRoadFragment});
  static const std::string sky = Glsl({kSkyInputs, kValueNoise, kSkyFragment});
  static const std::string body =
      Glsl({kFog, kLighting, kMeshFragmentInputs, kBodyInputs, kValueNoise, kBodyFragment});
  static const std::string water =
      Glsl({kFog, kLighting, kShadow, kMeshFragmentInputs, kWaterFragment});
  static const std::string text = Glsl({kGlyphUniforms, kTextInputs, kGlyphEdge, kTextFragment});
  static const std::string sign =
      Glsl({kGlyphUniforms, kMeshFragmentInputs, kGlyphEdge, kSignFragment});
  static const std::vector<ShaderSource> shaders = {
      {"Standard", meshVertex, standard, kLitDefaults, ShaderKind::Mesh, true, true,
       "StandardShadowed"},
      {"StandardShadowed", receiverVertex, standardShadowed, kLitDefaults, ShaderKind::Mesh, false},
      {"Unlit", receiverVertex, unlit, kLitDefaults},
      {"Road",
       receiverVertex,
       road,
       {{"_Color", {1, 1, 1, 1}},
        {"_MainTex_ST", {1, 1, 0, 0}},
        {"_RimColor", {0, 0, 0, 0}},
        {"_RimPower", {3, 0, 0, 0}}},
       ShaderKind::Mesh,
       true,
       false},
      {"Sky",
       kSkyVertex,
       sky,
       {{"_SkyColor", {0.35f, 0.6f, 0.95f, 1}},
        {"_EquatorColor", {0.85f, 0.9f, 1.0f, 1}},
        {"_GroundColor", {0.4f, 0.4f, 0.45f, 1}},
        {"_EquatorHeight", {0.2f, 0, 0, 0}},
        {"_EquatorSmoothness", {0.5f, 0, 0, 0}},
        {"_EnablePatternOverlay", {0, 0, 0, 0}},
        {"_EnableSun", {0, 0, 0, 0}},
        {"_CloudsLightColor", {1, 1, 1, 1}},
        {"_CloudsShadowColor", {0.75f, 0.8f, 0.9f, 1}}},
       ShaderKind::Sky},
      {"Body",
       meshVertex,
       body,
       {{"_Color", {1, 0.8f, 0.7f, 1}},
        {"_MainTex_ST", {1, 1, 0, 0}},
        {"_ScaleColor", {0.15f, 0.55f, 0.6f, 1}},
        {"_ChangeOffset", {0, 0, 0, 0}},
        {"_ScaleTiling", {16, 0, 0, 0}}}},
      {"Water",
       receiverVertex,
       water,
       {{"_Color", {0.2f, 0.65f, 0.85f, 0.85f}},
        {"_MainTex_ST", {1, 1, 0, 0}},
        {"_DeepColor", {0.02f, 0.2f, 0.4f, 1}},
        {"_FoamColor", {0.9f, 0.97f, 1.0f, 0.6f}},
        {"_WaveScale", {0.6f, 0, 0, 0}},
        {"_WaveSpeed", {1.2f, 0, 0, 0}}},
       ShaderKind::Mesh,
       true,
       false},
      {"Text",
       kCanvasVertex,
       text,
       {{"_OutlineWidth", {0, 0, 0, 0}},
        {"_OutlineColor", {0, 0, 0, 1}},
        {"_FaceColor", {1, 1, 1, 1}}},
       ShaderKind::Canvas},
      {"Sign",
       meshVertex,
       sign,
       {{"_Color", {1, 1, 1, 1}},
        {"_MainTex_ST", {1, 1, 0, 0}},
        {"_OutlineColor", {0.05f, 0.05f, 0.1f, 1}},
        {"_OutlineWidth", {0.3f, 0, 0, 0}}},
       ShaderKind::Mesh,
       true,
       false,
       {},
       true},
      {"UiImage", kCanvasVertex, kUiImageFragment, {}, ShaderKind::Canvas, false},
      {"Particle", kParticleVertex, kParticleFragment, {}, ShaderKind::Particle, false},
      {"Underwater", kSkyVertex, kUnderwaterFragment, {}, ShaderKind::Post, false},
      {"ShadowDepth", ShadowDepthVertexShader(), kShadowDepthFragment, {}, ShaderKind::Mesh, false},
  };
  return shaders;
}

std::string_view SkinnedVertexShader(std::string_view vertex) {
  static const std::string skinning = std::string(kSkinInputs) + "uniform mat4 uJoints[" +
                                      std::to_string(kMaxSkinJoints) + "];\n" +
                                      std::string(kSkinMatrix);
  static const std::string mesh = Glsl({skinning, kMeshVertexInputs, kSkinnedMeshVertexPlace});
  static const std::string shadowDepth =
      Glsl({skinning, kShadowDepthInputs, kSkinnedShadowDepthPlace});
  if (vertex == MeshVertexShader()) return mesh;
  if (vertex == ShadowDepthVertexShader()) return shadowDepth;
  return {};
}

const ShaderSource& BackEndShader(std::string_view name) {
  for (const ShaderSource& s : BuiltinShaders())
    if (s.name == name) return s;
  throw std::logic_error("renderer: no built-in pass named '" + std::string(name) + "'");
}

const ShaderSource* FindBuiltinShader(std::string_view name) {
  for (const ShaderSource& s : BuiltinShaders())
    if (s.name == name && s.forMaterials) return &s;
  return nullptr;
}

}  // namespace Quorvel::Platform
