#include "platform/render/UiLayout.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace cb {

namespace {
float clampAmount(float amount) { return std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f); }

/// Where a ray from `from` (inside r) along `dir` leaves the rectangle.
glm::vec2 exitPoint(const DrawRect& r, glm::vec2 from, glm::vec2 dir) {
  float t = 1e30f;
  if (dir.x > 1e-5f) t = std::min(t, (r.max.x - from.x) / dir.x);
  if (dir.x < -1e-5f) t = std::min(t, (r.min.x - from.x) / dir.x);
  if (dir.y > 1e-5f) t = std::min(t, (r.max.y - from.y) / dir.y);
  if (dir.y < -1e-5f) t = std::min(t, (r.min.y - from.y) / dir.y);
  if (t > 1e29f) t = 0.f;
  return glm::clamp(from + dir * std::max(t, 0.f), r.min, r.max);
}
}  // namespace

DrawRect toDrawRect(const Rect& s, float screenHeight) {
  return {{s.x, screenHeight - (s.y + s.height)}, {s.x + s.width, screenHeight - s.y}};
}

DrawRect intersect(const DrawRect& a, const DrawRect& b) {
  DrawRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
  r.max = glm::max(r.max, r.min);
  return r;
}

DrawRect linearFill(const DrawRect& r, FillMethod method, int origin, float amount) {
  const float a = clampAmount(amount);
  DrawRect out = r;
  if (method == FillMethod::Horizontal) {
    const float w = r.width() * a;
    if (origin == 1)
      out.min.x = r.max.x - w;
    else
      out.max.x = r.min.x + w;
  } else {
    // Draw-list y runs down: "from the bottom" grows upward from max.y.
    const float h = r.height() * a;
    if (origin == 1)
      out.max.y = r.min.y + h;
    else
      out.min.y = r.max.y - h;
  }
  return out;
}

std::vector<glm::vec2> radialFill(const DrawRect& r, FillMethod method, int origin, bool clockwise, float amount) {
  const float a = clampAmount(amount);
  std::vector<glm::vec2> out;
  if (a <= 0.f || r.empty()) return out;
  // Angles in screen terms (y up): 0 points right, counter-clockwise positive.
  // Each origin covers [lo, lo + sweep] at a full fill; a clockwise fill grows
  // from the high end, a counter-clockwise one from the low end.
  const glm::vec2 mid = (r.min + r.max) * 0.5f;
  origin &= 3;
  glm::vec2 centre = mid;
  float lo = 0.f, sweep = 360.f;
  if (method == FillMethod::Radial90) {
    // Bottom-left, top-left, top-right, bottom-right (draw-list y is down).
    const glm::vec2 corners[] = {{r.min.x, r.max.y}, {r.min.x, r.min.y}, {r.max.x, r.min.y}, {r.max.x, r.max.y}};
    const float los[] = {0.f, -90.f, 180.f, 90.f};
    centre = corners[origin];
    lo = los[origin];
    sweep = 90.f;
  } else if (method == FillMethod::Radial180) {
    // Bottom, left, top, right edges.
    const glm::vec2 edges[] = {{mid.x, r.max.y}, {r.min.x, mid.y}, {mid.x, r.min.y}, {r.max.x, mid.y}};
    const float los[] = {0.f, -90.f, 180.f, 90.f};
    centre = edges[origin];
    lo = los[origin];
    sweep = 180.f;
  } else {
    // Starting at the bottom, right, top or left; the whole turn either way.
    const float starts[] = {270.f, 0.f, 90.f, 180.f};
    lo = starts[origin] - (clockwise ? 360.f : 0.f);
  }
  const float total = sweep * a;
  const float from = clockwise ? lo + sweep : lo;
  const float step = clockwise ? -total : total;
  // Even steps along the sweep, plus the rectangle's corners it passes, so no corner is cut off.
  const int steps = std::max(2, int(std::ceil(total / 6.f)));
  std::vector<float> at;
  for (int i = 0; i <= steps; ++i) at.push_back(float(i) / float(steps));
  for (glm::vec2 corner : {r.min, glm::vec2(r.max.x, r.min.y), r.max, glm::vec2(r.min.x, r.max.y)}) {
    const glm::vec2 d = corner - centre;
    if (glm::dot(d, d) < 1e-6f) continue;
    const float angle = glm::degrees(std::atan2(-d.y, d.x));  // screen y up is draw-list y down
    float along = std::fmod(step > 0.f ? angle - from : from - angle, 360.f);
    if (along < 0.f) along += 360.f;
    if (along > 0.f && along < total) at.push_back(along / total);
  }
  std::sort(at.begin(), at.end());
  out.push_back(centre);
  for (float u : at) {
    const float rad = glm::radians(from + step * u);
    out.push_back(exitPoint(r, centre, {std::cos(rad), -std::sin(rad)}));
  }
  return out;
}

float polygonArea(const std::vector<glm::vec2>& p) {
  float a = 0.f;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const glm::vec2& u = p[i];
    const glm::vec2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::abs(a) * 0.5f;
}

float horizontalAlignment(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft: return 0.f;
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    default: return 1.f;
  }
}

glm::vec2 alignBlock(const DrawRect& box, glm::vec2 size, TextAnchor anchor) {
  const int row = int(anchor) / 3;  // 0 upper, 1 middle, 2 lower
  const float fy = row == 0 ? 0.f : row == 1 ? 0.5f : 1.f;
  const float fx = horizontalAlignment(anchor);
  return {box.min.x + (box.width() - size.x) * fx, box.min.y + (box.height() - size.y) * fy};
}

}  // namespace cb
