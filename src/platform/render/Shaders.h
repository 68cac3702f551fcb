/*
 * Holds the vertex and fragment sources of three programs: lit meshes, the sky and billboards. A
 * vertex stage's outputs must match its fragment stage's inputs by name and type, or linking
 * fails, and the location numbers must agree with the vertex buffers. iModel is a mat4 and fills
 * locations 4 to 7, which is why iTint starts at 8. The sky needs no vertex attributes: vertex ids
 * 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle that covers the screen.
 */
#pragma once
// GLSL sources of the renderer's programs (GLSL 3.30 core).

namespace cb::shaders {

/// Lit, instanced low-poly meshes: sun, sky/ground ambient, up to 8 point or
/// spot lights, distance fog. Per vertex: position, normal, colour, team
/// weight; per instance: model matrix, tint (side colour and alpha), params
/// (x: unlit amount).
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in float aTeam;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iTint;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out float vAlpha;
out float vUnlit;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iModel) * aNormal;
  vColor = mix(aColor, iTint.rgb, aTeam);
  vAlpha = iTint.a;
  vUnlit = iParams.x;
  gl_Position = uViewProj * world;
}
)";

// Normals are flipped on back faces so both sides are lit. Ambient light follows n.y: up takes the
// sky colour, down the ground colour, sideways half of each. A lamp fades with the square of
// distance over range, so 0.75 is left at half range. Dividing by the largest channel keeps the
// hue: (2, 1, 0.5) becomes (1, 0.5, 0.25). A fully unlit surface skips the lighting but still
// takes half the fog. uLightCount must stay within the 8 array slots, and the two fog distances
// must differ.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in float vAlpha;
in float vUnlit;
out vec4 fragColor;
uniform vec3 uSunDirection;   // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uLightCount;
uniform vec4 uLightPosition[8];   // xyz, range
uniform vec4 uLightColor[8];      // rgb times intensity, w: 1 for a spot
uniform vec4 uLightDirection[8];  // xyz forward, w: cosine of half the cone
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  light += uSunColor * max(dot(n, -uSunDirection), 0.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 toLight = uLightPosition[i].xyz - vWorld;
    float distance = length(toLight);
    vec3 l = toLight / max(distance, 1e-4);
    float reach = distance / max(uLightPosition[i].w, 1e-4);
    float fade = clamp(1.0 - reach * reach, 0.0, 1.0);
    if (uLightColor[i].w > 0.5) {
      float c = dot(-l, uLightDirection[i].xyz);
      fade *= smoothstep(uLightDirection[i].w, mix(uLightDirection[i].w, 1.0, 0.08), c);
    }
    light += uLightColor[i].rgb * fade * max(dot(n, l), 0.0);
  }
  vec3 color = mix(vColor * light, vColor, vUnlit);
  // A strong coloured light (the bomb's red marker) saturates to its own hue, not to yellow or white.
  color /= max(1.0, max(color.r, max(color.g, color.b)));
  float fog = clamp((length(vWorld - uCameraPosition) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog * (1.0 - vUnlit * 0.5)), vAlpha);
}
)";

/// The sky behind everything: a gradient from the horizon to the zenith, a
/// haze below the horizon, and the sun.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn last, it fills only what nothing covers
}
)";

// Each pixel is unprojected at the near and far planes, and the difference is the view direction,
// whatever the camera's position. Below the horizon the haze is complete once h reaches -1/6. The
// power of 600 draws the small sun disc and the power of 12 its wide glow. Dividing by h lays the
// clouds on a flat layer; that grows without bound near the horizon, so they start above 0.02 and
// fade in up to 0.25.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInverseViewProj;
uniform vec3 uSunDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
void main() {
  vec4 a = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float h = dir.y;
  vec3 color = h > 0.0 ? mix(uHorizon, uZenith, pow(h, 0.55)) : mix(uHorizon, uBelow, clamp(-h * 6.0, 0.0, 1.0));
  float s = max(dot(dir, -uSunDirection), 0.0);
  color += vec3(1.0, 0.92, 0.75) * (pow(s, 600.0) * 1.5 + pow(s, 12.0) * 0.18);
  // A few soft bands of cloud.
  if (h > 0.02) {
    vec2 uv = dir.xz / h * 0.35;
    float c = sin(uv.x * 1.7 + sin(uv.y * 0.9) * 1.3) * sin(uv.y * 1.3 + sin(uv.x * 0.7));
    c = smoothstep(0.35, 0.9, c) * smoothstep(0.02, 0.25, h) * 0.35;
    color = mix(color, vec3(1.0), c);
  }
  fragColor = vec4(color, 1.0);
}
)";

/// Camera-facing quads: soft round particles, health bars, flat quads.
inline constexpr const char* kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterWidth;
layout(location = 2) in vec4 iShape;
layout(location = 3) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
out vec2 vShape;
void main() {
  vec3 p = iCenterWidth.xyz + uCameraRight * (aCorner.x * iCenterWidth.w) + uCameraUp * (aCorner.y * iShape.x);
  vUv = aCorner + 0.5;
  vColor = iColor;
  vShape = iShape.yz;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// The mode arrives as a float, so it is compared halfway between whole numbers: 0 is a soft disc,
// 1 a bar, 2 a flat quad. The disc keeps full alpha up to a quarter of its radius and drops nearly
// clear pixels. The bar's fill is measured over the whole quad, border included, so 0.5 colours
// the left half, while a fill below 0.03 stays hidden behind the border.
inline constexpr const char* kBillboardFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vShape;  // fill, mode
out vec4 fragColor;
void main() {
  if (vShape.y < 0.5) {
    float r = length(vUv - 0.5) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.25, 1.0, r));
    if (a < 0.01) discard;
    fragColor = vec4(vColor.rgb, a);
  } else if (vShape.y < 1.5) {
    vec2 edge = min(vUv, 1.0 - vUv);
    if (edge.x < 0.03 || edge.y < 0.2) { fragColor = vec4(0.05, 0.05, 0.05, 0.9); return; }
    fragColor = vUv.x <= vShape.x ? vColor : vec4(0.25, 0.08, 0.06, 0.85);
  } else {
    fragColor = vColor;
  }
}
)";

}  // namespace cb::shaders
