// The crowd, in the order of a step:
//   paths       new and renewed corridors, searched over the mesh
//   grid        agents sorted into cells, for the neighbour searches
//   steering    corners, separation, avoidance, acceleration
//   collisions  overlapping agents pushed apart, a few rounds
//   settling    each move slid along the mesh surface, the corridor trimmed to match

#include "platform/nav/Crowd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <iterator>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define CB_CROWD_SSE 1
#endif

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>
#include <tbb/enumerable_thread_specific.h>

#include "platform/core/Workers.h"
#include "platform/nav/NavMeshBuilder.h"

namespace cb {

namespace {

/// Search nodes of each thread's path queries.
constexpr int kQueryNodes = 2048;
/// Agents the neighbour search measures at once.
constexpr int kLanes = 4;
/// Agents a worker takes at a time.
constexpr int kGrain = 128;
/// Rounds of pushing overlapping agents apart.
constexpr int kCollisionRounds = 4;
/// Share of an overlap resolved in a round.
constexpr float kResolveFactor = 0.7f;
/// A corner nearer than this to the agent is passed.
constexpr float kCornerReached = 0.01f;
/// Below this speed an agent is at rest.
constexpr float kRestSpeed = 1e-4f;
/// Polygons a move over the surface may cross in a step.
constexpr int kMaxVisited = 16;
/// A corridor that stops short of the path's end is searched again once this few polygons are left.
constexpr int kRenewAt = Crowd::kCorridor / 3;
/// Avoidance: how far ahead (seconds) a collision counts, and the weights of the penalties.
constexpr float kHorizon = 2.5f;
constexpr float kWeightDesired = 2.f, kWeightCurrent = 0.75f, kWeightImpact = 2.5f;
/// Avoidance: the headings tried, as the cosine and sine of a turn from the one wanted (0, +-0.45
/// and +-0.9 radians) and a share of its speed. The first is the heading wanted itself.
constexpr struct {
  float cos, sin, speed;
} kHeadings[] = {{1.f, 0.f, 1.f},           {0.900447f, 0.434966f, 1.f}, {0.900447f, -0.434966f, 1.f},
                 {0.621610f, 0.783327f, 1.f}, {0.621610f, -0.783327f, 1.f}, {1.f, 0.f, 0.5f}};

/// Avoidance: what every heading tests against a neighbour: where it stands, how near is touching,
/// and the part of the closing velocity that does not depend on the heading.
struct Near {
  float rx, rz, c, bx, bz;
};

/// Avoidance: each heading's own share of the penalty for leaving the one wanted, before the
/// agent's speed over its top speed scales it.
const auto kLeave = [] {
  std::array<float, std::size(kHeadings)> leave{};
  for (std::size_t h = 0; h < leave.size(); ++h) {
    const auto& k = kHeadings[h];
    leave[h] = std::sqrt((k.cos * k.speed - 1.f) * (k.cos * k.speed - 1.f) + k.sin * k.sin * k.speed * k.speed);
  }
  return leave;
}();

/// Avoidance: how four of the headings (kHeadings[lanes[0..3]]) fare against the neighbours.
struct Weighed {
  float tmin[4];     ///< the soonest collision within the horizon, each taking half the way out
  float penalty[4];  ///< for leaving the heading wanted, changing the velocity and the collision
};

/// The heading kHeadings[h] applied to the velocity wanted.
glm::vec3 headingOf(std::size_t h, const glm::vec3& desired) {
  const auto& k = kHeadings[h];
  return {k.speed * (desired.x * k.cos - desired.z * k.sin), 0.f, k.speed * (desired.x * k.sin + desired.z * k.cos)};
}

/// One heading's soonest collision and penalty. The lanes of weigh() below follow it step by
/// step; it runs itself only where those lanes are not to be had.
[[maybe_unused]] void weighOne(std::size_t h, const glm::vec3& desired, const glm::vec3& v, float leaveScale,
                               float inv, const Near* near, int n, float& tminOut, float& penaltyOut) {
  const glm::vec3 cand = headingOf(h, desired);
  float tmin = kHorizon;
  for (int k = 0; k < n; ++k) {
    const Near& o = near[k];
    const float vx = 2.f * cand.x + o.bx, vz = 2.f * cand.z + o.bz;
    const float a = vx * vx + vz * vz;
    if (a < 1e-6f) continue;
    const float b = vx * o.rx + vz * o.rz;
    if (b <= 0.f && o.c > 0.f) continue;  // apart and drawing apart
    const float disc = b * b - a * o.c;
    if (disc < 0.f) continue;
    const float rd = std::sqrt(disc);
    const float t0 = (b - rd) / a;
    float t;
    if (t0 >= 0.f)
      t = t0;
    else if ((b + rd) / a > 0.f)
      t = -t0 * 0.5f;  // already overlapping: the deeper, the worse
    else
      continue;
    tmin = std::min(tmin, t);
  }
  const float ex = cand.x - v.x, ez = cand.z - v.z;
  tminOut = tmin;
  penaltyOut = (leaveScale * kLeave[h] + kWeightCurrent * std::sqrt(ex * ex + ez * ez) * inv) +
               kWeightImpact / (0.1f + tmin / kHorizon);
}

/// weighOne() for four headings at once, a lane each: the same operations in the same order, so
/// the same floats.
#ifdef CB_CROWD_SSE
void weigh(const int lanes[4], const glm::vec3& desired, const glm::vec3& v, float leaveScale, float inv,
           const Near* near, int n, Weighed& out) {
  const auto& h0 = kHeadings[lanes[0]];
  const auto& h1 = kHeadings[lanes[1]];
  const auto& h2 = kHeadings[lanes[2]];
  const auto& h3 = kHeadings[lanes[3]];
  const __m128 cs = _mm_setr_ps(h0.cos, h1.cos, h2.cos, h3.cos);
  const __m128 sn = _mm_setr_ps(h0.sin, h1.sin, h2.sin, h3.sin);
  const __m128 sp = _mm_setr_ps(h0.speed, h1.speed, h2.speed, h3.speed);
  const __m128 dx = _mm_set1_ps(desired.x), dz = _mm_set1_ps(desired.z);
  const __m128 cx = _mm_mul_ps(sp, _mm_sub_ps(_mm_mul_ps(dx, cs), _mm_mul_ps(dz, sn)));
  const __m128 cz = _mm_mul_ps(sp, _mm_add_ps(_mm_mul_ps(dx, sn), _mm_mul_ps(dz, cs)));
  const __m128 two = _mm_set1_ps(2.f), zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f);
  const __m128 sign = _mm_set1_ps(-0.f), least = _mm_set1_ps(1e-6f), horizon = _mm_set1_ps(kHorizon);
  __m128 tmin = horizon;
  for (int k = 0; k < n; ++k) {
    const Near& o = near[k];
    const __m128 vx = _mm_add_ps(_mm_mul_ps(two, cx), _mm_set1_ps(o.bx));
    const __m128 vz = _mm_add_ps(_mm_mul_ps(two, cz), _mm_set1_ps(o.bz));
    const __m128 a = _mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vz, vz));
    __m128 ok = _mm_cmpnlt_ps(a, least);
    const __m128 b = _mm_add_ps(_mm_mul_ps(vx, _mm_set1_ps(o.rx)), _mm_mul_ps(vz, _mm_set1_ps(o.rz)));
    if (o.c > 0.f) ok = _mm_and_ps(ok, _mm_cmpnle_ps(b, zero));
    const __m128 disc = _mm_sub_ps(_mm_mul_ps(b, b), _mm_mul_ps(a, _mm_set1_ps(o.c)));
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(disc, zero));
    if (_mm_movemask_ps(ok) == 0) continue;
    const __m128 rd = _mm_sqrt_ps(disc);  // lanes left out may be NaN from here on
    const __m128 t0 = _mm_div_ps(_mm_sub_ps(b, rd), a);
    const __m128 ahead = _mm_cmpge_ps(t0, zero);
    ok = _mm_and_ps(ok, _mm_or_ps(ahead, _mm_cmpgt_ps(_mm_div_ps(_mm_add_ps(b, rd), a), zero)));
    const __m128 t = _mm_or_ps(_mm_and_ps(ahead, t0), _mm_andnot_ps(ahead, _mm_mul_ps(_mm_xor_ps(t0, sign), half)));
    tmin = _mm_or_ps(_mm_and_ps(ok, _mm_min_ps(t, tmin)), _mm_andnot_ps(ok, tmin));
  }
  _mm_storeu_ps(out.tmin, tmin);
  const __m128 ex = _mm_sub_ps(cx, _mm_set1_ps(v.x)), ez = _mm_sub_ps(cz, _mm_set1_ps(v.z));
  const __m128 leave =
      _mm_mul_ps(_mm_set1_ps(leaveScale), _mm_setr_ps(kLeave[std::size_t(lanes[0])], kLeave[std::size_t(lanes[1])],
                                                      kLeave[std::size_t(lanes[2])], kLeave[std::size_t(lanes[3])]));
  const __m128 change = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ez, ez)));
  const __m128 current = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(kWeightCurrent), change), _mm_set1_ps(inv));
  const __m128 impact =
      _mm_div_ps(_mm_set1_ps(kWeightImpact), _mm_add_ps(_mm_set1_ps(0.1f), _mm_div_ps(tmin, horizon)));
  _mm_storeu_ps(out.penalty, _mm_add_ps(_mm_add_ps(leave, current), impact));
}
#else
void weigh(const int lanes[4], const glm::vec3& desired, const glm::vec3& v, float leaveScale, float inv,
           const Near* near, int n, Weighed& out) {
  for (int l = 0; l < 4; ++l)
    weighOne(std::size_t(lanes[l]), desired, v, leaveScale, inv, near, n, out.tmin[l], out.penalty[l]);
}
#endif

float len2D(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
float dist2D(const glm::vec3& a, const glm::vec3& b) { return len2D(a - b); }

/// Every walkable polygon.
const dtQueryFilter& filter() {
  static const dtQueryFilter f;
  return f;
}

}  // namespace

/// The mesh's polygons and portals, laid out for the corners of a corridor: every polygon's vertices
/// in a row and, for each of its links in Detour's order, the neighbour and the two ends of the
/// portal to it as Detour's portal query forms them. The mesh is one tile that does not change
/// while the crowd lives, so this is built once. Off-mesh connections and links across a tile's
/// border are noted but not laid out: corners that come to one are left to Detour's own query, and
/// so is a mesh of more than one tile.
struct Crowd::Portals {
  struct Poly {
    float verts[DT_VERTS_PER_POLYGON * 3];
    int nverts;  // 0: an off-mesh connection
    int first, count;  // its links in `links`
  };
  struct Link {
    dtPolyRef to;
    bool laidOut;
    float left[3], right[3];
  };
  const dtMeshTile* tile = nullptr;  // the one tile, null when the mesh has more
  dtPolyRef base = 0;                // the tile's first polygon
  std::vector<Poly> polys;
  std::vector<Link> links;

  explicit Portals(const dtNavMesh& mesh);
  /// Detour's height of the surface under `pos`, a point inside the polygon `p`, from the
  /// polygon's detail triangles: the first that holds the point. False when none does (Detour
  /// then takes the nearest detail edge).
  bool heightInside(const Poly& p, const float* pos, float& height) const;
  /// The polygon `ref` as laid out here, or null.
  const Poly* poly(dtPolyRef ref) const {
    const dtPolyRef k = ref - base;  // a ref below the base wraps far beyond the end
    return k < polys.size() && polys[std::size_t(k)].nverts > 0 ? &polys[std::size_t(k)] : nullptr;
  }
  void closestOnBoundary(const Poly& p, const float* pos, float* closest) const;
  int corners(const float* start, const float* end, const float* endClamped, const dtPolyRef* path, int npath,
              float* verts, unsigned char* flags, int max) const;
};

Crowd::Portals::Portals(const dtNavMesh& mesh) {
  const dtMeshTile* tile = nullptr;
  int tiles = 0;
  for (int t = 0; t < mesh.getMaxTiles(); ++t)
    if (const dtMeshTile* mt = mesh.getTile(t); mt && mt->header) tile = mt, ++tiles;
  if (tiles != 1) return;  // all left to Detour
  this->tile = tile;
  base = mesh.getPolyRefBase(tile);
  const int npolys = tile->header->polyCount;
  polys.resize(std::size_t(npolys));
  for (int ip = 0; ip < npolys; ++ip) {
    const dtPoly& from = tile->polys[ip];
    Poly& p = polys[std::size_t(ip)];
    p.nverts = from.getType() == DT_POLYTYPE_GROUND ? from.vertCount : 0;
    for (int v = 0; v < from.vertCount; ++v) dtVcopy(&p.verts[v * 3], &tile->verts[from.verts[v] * 3]);
    p.first = int(links.size());
    for (unsigned int l = from.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
      const dtLink& link = tile->links[l];
      Link& out = links.emplace_back();
      out.to = link.ref;
      const dtPolyRef k = link.ref - base;
      out.laidOut = p.nverts > 0 && link.side == 0xff && k < dtPolyRef(npolys) &&
                    tile->polys[k].getType() == DT_POLYTYPE_GROUND;
      if (!out.laidOut) continue;
      dtVcopy(out.left, &tile->verts[from.verts[link.edge] * 3]);
      dtVcopy(out.right, &tile->verts[from.verts[(link.edge + 1) % int(from.vertCount)] * 3]);
    }
    p.count = int(links.size()) - p.first;
  }
}

bool Crowd::Portals::heightInside(const Poly& p, const float* pos, float& height) const {
  const auto ip = std::size_t(&p - polys.data());
  const dtPoly& poly = tile->polys[ip];
  const dtPolyDetail& pd = tile->detailMeshes[ip];
  for (int j = 0; j < pd.triCount; ++j) {
    const unsigned char* t = &tile->detailTris[(pd.triBase + unsigned(j)) * 4];
    const float* v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = t[k] < poly.vertCount ? &tile->verts[poly.verts[t[k]] * 3]
                                   : &tile->detailVerts[(pd.vertBase + (t[k] - poly.vertCount)) * 3];
    if (float h; dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h)) {
      height = h;
      return true;
    }
  }
  return false;
}

/// Detour's nearest point on the boundary of a polygon: the point itself when inside, else the
/// nearest point of the nearest edge.
void Crowd::Portals::closestOnBoundary(const Poly& p, const float* pos, float* closest) const {
  // Detour measures every edge as it tests whether the point is inside, with the test of
  // dtPointInPolygon; a point inside (as an agent mostly is) needs only the test.
  float ed[DT_VERTS_PER_POLYGON], et[DT_VERTS_PER_POLYGON];
  if (dtPointInPolygon(pos, p.verts, p.nverts) || dtDistancePtPolyEdgesSqr(pos, p.verts, p.nverts, ed, et)) {
    dtVcopy(closest, pos);
    return;
  }
  float dmin = ed[0];
  int imin = 0;
  for (int k = 1; k < p.nverts; ++k)
    if (ed[k] < dmin) dmin = ed[k], imin = k;
  dtVlerp(closest, &p.verts[imin * 3], &p.verts[((imin + 1) % p.nverts) * 3], et[imin]);
}

namespace {

/// Adds a corner, as Detour does: one equal to the last takes its place's flags instead. True when
/// the corners stop here (no room for more, or the end of the path added).
bool addCorner(const float* at, unsigned char flag, float* verts, unsigned char* flags, int& n, int max) {
  if (n > 0 && dtVequal(&verts[(n - 1) * 3], at)) {
    flags[n - 1] = flag;
    return false;
  }
  dtVcopy(&verts[n * 3], at);
  flags[n++] = flag;
  return n >= max || flag == DT_STRAIGHTPATH_END;
}

}  // namespace

/// The corners of the corridor `path` from `start` to `end` (`endClamped`: the nearest point to it on
/// the last polygon), exactly as Detour's straight path finds them: the same funnel, step for step,
/// with the same float operations, so the same floats and flags; only the portals come from the
/// table. How many corners, or -1 for a corridor that needs Detour's own query.
int Crowd::Portals::corners(const float* start, const float* end, const float* endClamped, const dtPolyRef* path,
                            int npath, float* verts, unsigned char* flags, int max) const {
  const Poly* p0 = npath > 0 && max > 0 ? poly(path[0]) : nullptr;
  if (!p0 || !dtVisfinite(start)) return -1;
  float apex[3], left[3], right[3];
  closestOnBoundary(*p0, start, apex);
  int n = 0;
  if (addCorner(apex, DT_STRAIGHTPATH_START, verts, flags, n, max)) return n;
  if (npath > 1) {
    dtVcopy(left, apex);
    dtVcopy(right, apex);
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    bool leftIsEnd = false, rightIsEnd = false;  // the side's point is the end of the path
    int i = 0;
    // A side's point becomes a corner, the apex the funnel starts from again; true when the
    // corners stop there.
    auto restartAt = [&](const float* point, int index, bool isEnd) {
      dtVcopy(apex, point);
      apexIndex = index;
      const bool stop = addCorner(apex, isEnd ? DT_STRAIGHTPATH_END : 0, verts, flags, n, max);
      dtVcopy(left, apex);
      dtVcopy(right, apex);
      leftIndex = rightIndex = apexIndex;
      i = apexIndex;
      return stop;
    };
    for (; i < npath; ++i) {
      const float *l = endClamped, *r = endClamped;
      if (i + 1 < npath) {
        const Poly& from = *poly(path[i]);  // path[0], or a neighbour found laid out below
        const Link* link = nullptr;
        for (int k = from.first; k < from.first + from.count && !link; ++k)
          if (links[std::size_t(k)].to == path[i + 1]) link = &links[std::size_t(k)];
        if (link && !link->laidOut) return -1;
        if (!link) {
          // No way on from path[i] (a corridor that does not hold together): the corners end at the
          // nearest point to the end on path[i].
          float closest[3];
          closestOnBoundary(from, end, closest);
          addCorner(closest, 0, verts, flags, n, max);
          return n;
        }
        l = link->left;
        r = link->right;
        // Starting right on the first portal: it is passed.
        float t;
        if (i == 0 && dtDistancePtSegSqr2D(apex, l, r, t) < dtSqr(0.001f)) continue;
      }
      const bool last = i + 1 >= npath;
      if (dtTriArea2D(apex, right, r) <= 0.f) {
        if (dtVequal(apex, right) || dtTriArea2D(apex, left, r) > 0.f) {
          dtVcopy(right, r);  // the funnel narrows from the right
          rightIsEnd = last;
          rightIndex = i;
        } else {
          // The right side crossed the left: the left point is a corner, the funnel starts again there.
          if (restartAt(left, leftIndex, leftIsEnd)) return n;
          continue;
        }
      }
      if (dtTriArea2D(apex, left, l) >= 0.f) {
        if (dtVequal(apex, left) || dtTriArea2D(apex, right, l) < 0.f) {
          dtVcopy(left, l);
          leftIsEnd = last;
          leftIndex = i;
        } else {
          if (restartAt(right, rightIndex, rightIsEnd)) return n;
          continue;
        }
      }
    }
  }
  addCorner(endClamped, DT_STRAIGHTPATH_END, verts, flags, n, max);
  return n;
}

struct Crowd::Queries {
  const dtNavMesh* mesh;
  tbb::enumerable_thread_specific<NavQueryPtr> perThread;
  explicit Queries(const dtNavMesh* m)
      : mesh(m), perThread([m] {
          NavQueryPtr q(dtAllocNavMeshQuery());
          if (q && dtStatusFailed(q->init(m, kQueryNodes))) q.reset();
          return q;
        }) {}
};

Crowd::Crowd() = default;
Crowd::~Crowd() = default;

bool Crowd::init(int capacity, float maxRadius, const dtNavMesh& mesh) {
  mesh_ = &mesh;
  queries_ = std::make_unique<Queries>(&mesh);
  maxRadius_ = maxRadius;
  cellSize_ = std::max(maxRadius * 3.f, 0.1f);
  const auto n = std::size_t(capacity);
  try {
    // Room for every slot, but only the slots taken so far are made (and so take memory): the
    // lowest free slot is taken first, so those in use are the first few.
    capacity_ = capacity;
    eachSlotArray([n](auto& v, std::size_t perSlot, const auto&) {
      v.clear();
      v.reserve(n * perSlot);
    });
    free_.clear();
    for (int i = capacity - 1; i >= 0; --i) free_.push_back(i);
    live_.reserve(n);
    portals_ = std::make_unique<Portals>(mesh);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return queries_->perThread.local() != nullptr;
}

dtNavMeshQuery& Crowd::query() const { return *queries_->perThread.local(); }

int Crowd::add(const glm::vec3& position, dtPolyRef poly, const Params& params) {
  if (free_.empty()) return -1;
  const int i = free_.back();
  free_.pop_back();
  const auto s = std::size_t(i);
  if (s >= active_.size())
    eachSlotArray([m = s + 1](auto& v, std::size_t perSlot, const auto& blank) { v.resize(m * perSlot, blank); });
  active_[s] = 1;
  state_[s] = Target::None;
  pathFlags_[s] = 0;
  params_[s] = params;
  pos_[s] = next_[s] = end_[s] = target_[s] = position;
  vel_[s] = glm::vec3(0.f);
  path_[s * kCorridor] = poly;
  npath_[s] = 1;
  targetPoly_[s] = 0;
  ncorners_[s] = nneighbours_[s] = 0;
  return i;
}

void Crowd::remove(int i) {
  const auto s = std::size_t(i);
  if (!active_[s]) return;
  active_[s] = 0;
  // The lowest free slot is taken first, so the same adds give the same slots.
  free_.insert(std::upper_bound(free_.begin(), free_.end(), i, std::greater<int>()), i);
}

void Crowd::requestMove(int i, dtPolyRef poly, const glm::vec3& target) {
  const auto s = std::size_t(i);
  target_[s] = target;
  targetPoly_[s] = poly;
  state_[s] = Target::Requesting;
}

void Crowd::resetMove(int i) {
  const auto s = std::size_t(i);
  state_[s] = Target::None;
  pathFlags_[s] = 0;
  npath_[s] = 1;  // the polygon it stands on
  ncorners_[s] = 0;
  target_[s] = end_[s] = pos_[s];
  targetPoly_[s] = 0;
}

bool Crowd::slideTarget(int i, dtPolyRef poly, const glm::vec3& target) {
  const auto s = std::size_t(i);
  if (state_[s] != Target::Valid) return false;
  dtPolyRef* path = &path_[s * kCorridor];
  if (pathFlags_[s] & kTruncated) {
    // The end is beyond the corridor; the next search there takes the new one.
    target_[s] = target;
    targetPoly_[s] = poly;
    return true;
  }
  float result[3];
  dtPolyRef visited[kMaxVisited];
  int nvisited = 0;
  const int last = npath_[s] - 1;
  if (dtStatusFailed(query().moveAlongSurface(path[last], &end_[s].x, &target.x, &filter(), result, visited,
                                              &nvisited, kMaxVisited)))
    return false;
  npath_[s] = std::uint8_t(dtMergeCorridorEndMoved(path, npath_[s], kCorridor, visited, nvisited));
  end_[s] = target_[s] = glm::vec3(result[0], result[1], result[2]);
  targetPoly_[s] = path[npath_[s] - 1];
  return true;
}

// The step --------------------------------------------------------------------

void Crowd::step(float dt) {
  if (!mesh_ || dt <= 0.f) return;
  live_.clear();
  for (std::size_t i = 0; i < active_.size(); ++i)
    if (active_[i]) live_.push_back(int(i));
  const int n = int(live_.size());
  if (n == 0) return;

  workers::parallelFor(n, kGrain, [this](int b, int e) { searchPaths(b, e); });
  buildGrid();
  workers::parallelFor(n, kGrain, [this, dt](int b, int e) { steer(b, e, dt); });
  std::swap(vel_, newVel_);
  // Each round reads the places of the round before and writes the pushed ones aside.
  for (int round = 0; round < kCollisionRounds; ++round) {
    workers::parallelFor(n, kGrain, [this](int b, int e) { collide(b, e); });
    std::swap(next_, pushed_);
  }
  workers::parallelFor(n, kGrain, [this](int b, int e) { settle(b, e); });
}

// Paths -------------------------------------------------------------------------

void Crowd::searchPaths(int begin, int end) {
  dtNavMeshQuery& q = query();
  dtPolyRef found[kCorridor];
  for (int k = begin; k < end; ++k) {
    const auto s = std::size_t(live_[std::size_t(k)]);
    const bool renew = state_[s] == Target::Valid && (pathFlags_[s] & kTruncated) &&
                       (npath_[s] <= kRenewAt || ncorners_[s] == 0);
    if (state_[s] != Target::Requesting && !renew) continue;
    dtPolyRef* path = &path_[s * kCorridor];
    int nfound = 0;
    const dtStatus st =
        q.findPath(path[0], targetPoly_[s], &pos_[s].x, &target_[s].x, &filter(), found, &nfound, kCorridor);
    if (dtStatusFailed(st) || nfound == 0) {
      state_[s] = Target::Failed;
      npath_[s] = 1;
      ncorners_[s] = 0;
      continue;
    }
    std::copy(found, found + nfound, path);
    npath_[s] = std::uint8_t(nfound);
    pathFlags_[s] = (st & DT_BUFFER_TOO_SMALL) ? kTruncated : 0;
    end_[s] = target_[s];
    if (path[nfound - 1] != targetPoly_[s])
      q.closestPointOnPoly(path[nfound - 1], &target_[s].x, &end_[s].x, nullptr);
    state_[s] = Target::Valid;
  }
}

// Grid --------------------------------------------------------------------------

void Crowd::buildGrid() {
  float x0 = FLT_MAX, z0 = FLT_MAX, x1 = -FLT_MAX, z1 = -FLT_MAX;
  for (const int i : live_) {
    const glm::vec3& p = pos_[std::size_t(i)];
    x0 = std::min(x0, p.x), z0 = std::min(z0, p.z), x1 = std::max(x1, p.x), z1 = std::max(z1, p.z);
  }
  // Cells of 2 largest radii; coarser when the agents are spread so far apart that the grid
  // would outgrow a few cells an agent.
  cellSize_ = std::max(maxRadius_ * 2.f, 0.1f);
  const double most = 4.0 * double(live_.size()) + 1024.0;
  while (double((x1 - x0) / cellSize_ + 1) * double((z1 - z0) / cellSize_ + 1) > most) cellSize_ *= 2.f;
  gridX_ = x0, gridZ_ = z0;
  gridW_ = int((x1 - x0) / cellSize_) + 1;
  gridH_ = int((z1 - z0) / cellSize_) + 1;
  cellStart_.assign(std::size_t(gridW_) * std::size_t(gridH_) + 1, 0);
  auto cellOf = [this](const glm::vec3& p) {
    const int cx = std::clamp(int((p.x - gridX_) / cellSize_), 0, gridW_ - 1);
    const int cz = std::clamp(int((p.z - gridZ_) / cellSize_), 0, gridH_ - 1);
    return std::size_t(cz) * std::size_t(gridW_) + std::size_t(cx);
  };
  for (const int i : live_) ++cellStart_[cellOf(pos_[std::size_t(i)]) + 1];
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  const std::size_t padded = live_.size() + kLanes - 1;
  cellAgent_.assign(padded, -1);
  for (auto* v : {&cellX_, &cellY_, &cellZ_, &cellHeight_}) v->assign(padded, 0.f);
  std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (const int i : live_) {
    const glm::vec3& p = pos_[std::size_t(i)];
    const auto k = std::size_t(fill[cellOf(p)]++);
    cellAgent_[k] = i;
    cellX_[k] = p.x, cellY_[k] = p.y, cellZ_[k] = p.z;
    cellHeight_[k] = params_[std::size_t(i)].height;
  }
}

void Crowd::findNeighbours(int i, float range) {
  const auto s = std::size_t(i);
  int* found = &neighbours_[s * kNeighbours];
  // Most agents stand in a crowd with their nearest few close by: look near first, and farther
  // only when that did not find them all (what lies farther is behind all that was found).
  const float near = std::min(range, 2.5f * maxRadius_);
  int count = searchCells(i, near, found);
  if (count < kNeighbours && near < range) count = searchCells(i, range, found);
  nneighbours_[s] = std::uint8_t(count);
}

namespace {

/// A neighbour found: its squared distance in the high half (a float of at least zero orders as its
/// bits do), its place in the grid in the low half. Unique, and in the order the nearest are kept:
/// by distance, and among equals by the order of the agents in the grid.
using Found = std::uint64_t;
Found foundKey(float d2, int k) { return (Found(std::bit_cast<std::uint32_t>(d2)) << 32) | Found(std::uint32_t(k)); }

/// Puts the `want` least of list[0..n) first, in order (want <= n). No branch but the loops': the
/// lists are short, and which one is least is anybody's guess.
void pickLeast(Found* list, int n, int want) {
  for (int r = 0; r < want; ++r) {
    int at = r;
    Found least = list[r];
    for (int t = r + 1; t < n; ++t) {
      const bool less = list[t] < least;
      least = less ? list[t] : least;
      at = less ? t : at;
    }
    list[at] = list[r];
    list[r] = least;
  }
}

}  // namespace

int Crowd::searchCells(int i, float range, int* found) const {
  const auto s = std::size_t(i);
  const glm::vec3 p = pos_[s];
  const float h = params_[s].height;
  const int cx0 = std::max(0, int((p.x - range - gridX_) / cellSize_));
  const int cx1 = std::min(gridW_ - 1, int((p.x + range - gridX_) / cellSize_));
  const int cz0 = std::max(0, int((p.z - range - gridZ_) / cellSize_));
  const int cz1 = std::min(gridH_ - 1, int((p.z + range - gridZ_) / cellSize_));
  const float range2 = range * range;
  // Every agent in range is noted, and the nearest few are picked once all are seen (or, when
  // the list fills, from what it holds so far). Whether an agent is taken is a coin toss to the
  // processor, so it is noted without a branch: always written, counted only when taken. The
  // agents are measured four at a time, with the same operations as one at a time.
  constexpr int kList = 64;
  Found list[kList + kLanes];
  int n = 0;
  auto note = [&](float d2, int k, bool take) {
    list[n] = foundKey(d2, k);
    n += int(take);
  };
  auto keepRoom = [&] {  // a full list keeps only the nearest so far
    if (n < kList) return;
    pickLeast(list, n, kNeighbours);
    n = kNeighbours;
  };
  for (int cz = cz0; cz <= cz1; ++cz) {
    // The row's cells from cx0 to cx1 lie one after another in the grid: one run of agents.
    const std::size_t row = std::size_t(cz) * std::size_t(gridW_);
    const int stop = cellStart_[row + std::size_t(cx1) + 1];
    int k = cellStart_[row + std::size_t(cx0)];
#ifdef CB_CROWD_SSE
    const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
    const __m128 ph = _mm_set1_ps(h), half = _mm_set1_ps(0.5f), r2 = _mm_set1_ps(range2);
    const __m128i self = _mm_set1_epi32(i), lane = _mm_setr_epi32(0, 1, 2, 3);
    for (; k < stop; k += kLanes) {
      const auto at = std::size_t(k);
      const __m128 dx = _mm_sub_ps(_mm_loadu_ps(&cellX_[at]), px);
      const __m128 dz = _mm_sub_ps(_mm_loadu_ps(&cellZ_[at]), pz);
      const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
      const __m128 dy = _mm_sub_ps(_mm_loadu_ps(&cellY_[at]), py);
      const __m128 hh = _mm_mul_ps(_mm_add_ps(ph, _mm_loadu_ps(&cellHeight_[at])), half);
      __m128 take = _mm_and_ps(_mm_cmpngt_ps(d2, r2), _mm_cmpnge_ps(_mm_mul_ps(dy, dy), _mm_mul_ps(hh, hh)));
      const __m128i agent = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cellAgent_[at]));
      take = _mm_andnot_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(agent, self)), take);
      // The last four may run past the row: those lanes are left out.
      take = _mm_and_ps(take, _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(stop - k), lane)));
      const int mask = _mm_movemask_ps(take);
      alignas(16) float d[kLanes];
      _mm_store_ps(d, d2);
      for (int l = 0; l < kLanes; ++l) note(d[l], k + l, (mask >> l) & 1);
      keepRoom();
    }
#else
    for (; k < stop; ++k) {
      const auto at = std::size_t(k);
      const float dx = cellX_[at] - p.x, dz = cellZ_[at] - p.z;
      const float d2 = dx * dx + dz * dz;
      const float dy = cellY_[at] - p.y, hh = (h + cellHeight_[at]) * 0.5f;
      note(d2, k, !(d2 > range2) & (cellAgent_[at] != i) & !(dy * dy >= hh * hh));
      keepRoom();
    }
#endif
  }
  const int count = std::min(n, int(kNeighbours));
  pickLeast(list, n, count);
  for (int r = 0; r < count; ++r) found[r] = cellAgent_[std::size_t(std::uint32_t(list[r]))];
  return count;
}

// Steering ----------------------------------------------------------------------

int Crowd::straightPath(const glm::vec3& start, const glm::vec3& end, const dtPolyRef* path, int npath, float* verts,
                        unsigned char* flags, int max) const {
  if (const Portals::Poly* last = npath > 0 ? portals_->poly(path[npath - 1]) : nullptr; last && dtVisfinite(&end.x)) {
    float endClamped[3];
    portals_->closestOnBoundary(*last, &end.x, endClamped);
    const int n = portals_->corners(&start.x, &end.x, endClamped, path, npath, verts, flags, max);
    if (n >= 0) return n;
  }
  int n = 0;
  query().findStraightPath(&start.x, &end.x, path, npath, verts, flags, nullptr, &n, max);
  return n;
}

void Crowd::findCorners(int i, dtNavMeshQuery& q) {
  const auto s = std::size_t(i);
  dtPolyRef* path = &path_[s * kCorridor];
  float verts[(kCorners + 1) * 3];
  unsigned char flags[kCorners + 1];
  const int n = straightPath(pos_[s], end_[s], path, npath_[s], verts, flags, kCorners + 1);
  // The first corner is where the agent stands; passed corners go too.
  int first = 0;
  while (first < n && dist2D(glm::vec3(verts[first * 3], verts[first * 3 + 1], verts[first * 3 + 2]), pos_[s]) <=
                          kCornerReached)
    ++first;
  int count = 0;
  bool endIsLast = false;
  for (int k = first; k < n && count < kCorners; ++k, ++count) {
    corners_[s * kCorners + std::size_t(count)] = glm::vec3(verts[k * 3], verts[k * 3 + 1], verts[k * 3 + 2]);
    endIsLast = (flags[k] & DT_STRAIGHTPATH_END) != 0;
  }
  ncorners_[s] = std::uint8_t(count);
  const bool truncated = pathFlags_[s] & kTruncated;
  pathFlags_[s] = std::uint8_t((truncated ? kTruncated : 0) | (count > 0 && endIsLast && !truncated ? kCornerEnd : 0));
  // At the end of the path the agent stands on it: the end is "reached", no corners left.
  if (count == 0 && !truncated) pathFlags_[s] |= kCornerEnd;

  if ((params_[s].flags & kOptimizeVisibility) && count > 0) {
    glm::vec3 goal = corners_[s * kCorners + std::size_t(count - 1)];
    const float d = dist2D(goal, pos_[s]);
    if (d > 0.01f) {
      const float reach = std::min(d + 0.01f, params_[s].optimizationRange);
      goal = pos_[s] + (goal - pos_[s]) * (reach / d);
      constexpr int kMaxRes = 32;
      dtPolyRef res[kMaxRes];
      float t = 0.f, normal[3];
      int nres = 0;
      q.raycast(path[0], &pos_[s].x, &goal.x, &filter(), &t, normal, res, &nres, kMaxRes);
      if (nres > 1 && t > 0.99f)
        npath_[s] = std::uint8_t(dtMergeCorridorStartShortcut(path, npath_[s], kCorridor, res, nres));
    }
  }
}

glm::vec3 Crowd::avoid(int i, const glm::vec3& desired) const {
  const auto s = std::size_t(i);
  const float speed = len2D(desired);
  const int n = nneighbours_[s];
  if (speed < kRestSpeed || n == 0) return desired;
  const Params& pa = params_[s];
  const float inv = 1.f / std::max(pa.maxSpeed, 0.01f);
  const glm::vec3 p = pos_[s], v = vel_[s];
  const int* nb = &neighbours_[s * kNeighbours];
  Near near[kNeighbours];
  for (int k = 0; k < n; ++k) {
    const auto j = std::size_t(nb[k]);
    const float rx = pos_[j].x - p.x, rz = pos_[j].z - p.z, r = pa.radius + params_[j].radius;
    near[k] = {rx, rz, rx * rx + rz * rz - r * r, -v.x - vel_[j].x, -v.z - vel_[j].z};
  }
  // The heading wanted, the slow one and the first two turns in one pass over the neighbours; the
  // wider turns in a second, only if it comes to them.
  constexpr int kFirst[4] = {0, 5, 1, 2}, kSecond[4] = {3, 4, 3, 4};
  const float leaveScale = kWeightDesired * speed * inv;
  float penalties[std::size(kHeadings)];
  auto weighLanes = [&](const int (&lanes)[4]) {
    Weighed w;
    weigh(lanes, desired, v, leaveScale, inv, near, n, w);
    for (int l = 0; l < 4; ++l) penalties[lanes[l]] = w.penalty[l];
    return w;
  };
  // The heading wanted (the first lane), free of collisions, beats every other: their penalties
  // for leaving it and for the change from the current velocity together outweigh its own for
  // that change.
  if (weighLanes(kFirst).tmin[0] >= kHorizon) return headingOf(0, desired);
  bool secondKnown = false;
  std::size_t best = std::size(kHeadings);  // none: the velocity wanted
  float bestPenalty = FLT_MAX;
  for (std::size_t h = 0; h < std::size(kHeadings); ++h) {
    // No heading can do better than its leaving the wanted one and the least impact penalty.
    if (leaveScale * kLeave[h] + kWeightImpact / 1.1f >= bestPenalty) continue;
    if ((h == 3 || h == 4) && !secondKnown) {
      weighLanes(kSecond);
      secondKnown = true;
    }
    if (penalties[h] < bestPenalty) {
      bestPenalty = penalties[h];
      best = h;
    }
  }
  return best < std::size(kHeadings) ? headingOf(best, desired) : desired;
}

void Crowd::steer(int begin, int end, float dt) {
  dtNavMeshQuery& q = query();
  for (int k = begin; k < end; ++k) {
    const int i = live_[std::size_t(k)];
    const auto s = std::size_t(i);
    const Params& pa = params_[s];
    const bool walking = state_[s] == Target::Valid;
    const bool resting = !walking && vel_[s] == glm::vec3(0.f);
    if (walking) findCorners(i, q);
    // A standing agent heeds only agents touching it.
    findNeighbours(i, walking ? pa.queryRange : std::min(pa.queryRange, pa.radius + maxRadius_ + 0.05f));
    if (resting) {
      next_[s] = pos_[s];
      newVel_[s] = glm::vec3(0.f);
      continue;
    }

    glm::vec3 desired(0.f);
    if (walking && ncorners_[s] > 0) {
      const glm::vec3* c = &corners_[s * kCorners];
      glm::vec3 dir = c[0] - pos_[s];
      dir.y = 0.f;
      if ((pa.flags & kAnticipateTurns) && ncorners_[s] > 1) {
        glm::vec3 d1 = c[1] - pos_[s];
        d1.y = 0.f;
        const float l0 = len2D(dir), l1 = len2D(d1);
        if (l1 > 0.001f) d1 /= l1;
        dir -= d1 * (l0 * 0.5f);
      }
      const float l = len2D(dir);
      if (l > 1e-4f) dir /= l;
      // Easing over the last two radii to the end of the path.
      const float slow = pa.radius * 2.f;
      float scale = 1.f;
      if ((pathFlags_[s] & kCornerEnd) && slow > 0.f)
        scale = std::min(dist2D(pos_[s], c[ncorners_[s] - 1]), slow) / slow;
      desired = dir * (pa.maxSpeed * scale);
    }

    if (pa.flags & kSeparation) {
      const int* nb = &neighbours_[s * kNeighbours];
      glm::vec3 disp(0.f);
      float w = 0.f;
      const float range = pa.queryRange;
      for (int m = 0; m < nneighbours_[s]; ++m) {
        glm::vec3 d = pos_[s] - pos_[std::size_t(nb[m])];
        d.y = 0.f;
        const float dist = len2D(d);
        if (dist < 1e-4f || dist > range) continue;
        const float weight = pa.separationWeight * (1.f - (dist / range) * (dist / range));
        disp += d * (weight / dist);
        w += 1.f;
      }
      if (w > 1e-4f) {
        desired += disp / w;
        const float sp2 = desired.x * desired.x + desired.z * desired.z, want2 = pa.maxSpeed * pa.maxSpeed;
        if (sp2 > want2) desired *= want2 / sp2;
      }
    }
    if (pa.flags & kAvoidance) desired = avoid(i, desired);

    // Accelerate toward it, then move. Neighbours read the velocity of the last step.
    glm::vec3 dv = desired - vel_[s];
    const float ds = glm::length(dv), most = pa.maxAcceleration * dt;
    if (ds > most) dv *= most / ds;
    glm::vec3 v = vel_[s] + dv;
    if (glm::length(v) > kRestSpeed) {
      next_[s] = pos_[s] + v * dt;
    } else {
      v = glm::vec3(0.f);
      next_[s] = pos_[s];
    }
    newVel_[s] = v;
  }
}

// Collisions --------------------------------------------------------------------

void Crowd::collide(int begin, int end) {
  for (int k = begin; k < end; ++k) {
    const int i = live_[std::size_t(k)];
    const auto s = std::size_t(i);
    glm::vec3 disp(0.f);
    float w = 0.f;
    const int* nb = &neighbours_[s * kNeighbours];
    for (int m = 0; m < nneighbours_[s]; ++m) {
      const auto j = std::size_t(nb[m]);
      glm::vec3 d = next_[s] - next_[j];
      d.y = 0.f;
      const float r = params_[s].radius + params_[j].radius;
      const float d2 = d.x * d.x + d.z * d.z;
      if (d2 > r * r) continue;
      const float dist = std::sqrt(d2);
      float pen = r - dist;
      if (dist < 1e-4f) {
        // On the same spot: step aside from the walk, one each way.
        const glm::vec3& v = vel_[s];
        d = std::size_t(i) > j ? glm::vec3(-v.z, 0.f, v.x) : glm::vec3(v.z, 0.f, -v.x);
        pen = 0.01f;
      } else {
        pen = (1.f / dist) * (pen * 0.5f) * kResolveFactor;
      }
      disp += d * pen;
      w += 1.f;
    }
    pushed_[s] = next_[s] + (w > 1e-4f ? disp / w : glm::vec3(0.f));
  }
}

// Settling ----------------------------------------------------------------------

bool Crowd::moveAlong(dtNavMeshQuery& q, dtPolyRef* path, int& npath, const glm::vec3& from, const glm::vec3& to,
                      glm::vec3& at) const {
  float result[3];
  dtPolyRef visited[kMaxVisited];
  int nvisited = 0;
  // Most steps end inside the polygon they start on. The query's move then finds the end there,
  // at the first polygon it looks at, and goes no farther: the end itself, with that polygon alone
  // visited. Its height comes from that polygon's detail triangles, as the query's does.
  const Portals::Poly* on = portals_->poly(path[0]);
  const bool inside = on && dtVisfinite(&from.x) && dtVisfinite(&to.x) && dtPointInPolygon(&to.x, on->verts, on->nverts);
  if (inside) {
    dtVcopy(result, &to.x);
    visited[0] = path[0];
    nvisited = 1;
  } else if (dtStatusFailed(
                 q.moveAlongSurface(path[0], &from.x, &to.x, &filter(), result, visited, &nvisited, kMaxVisited))) {
    return false;
  }
  // A move that stayed on its polygon leaves the corridor starting there.
  npath = dtMergeCorridorStartMoved(path, npath, kCorridor, visited, nvisited);
  float h = from.y;
  if (!inside || !portals_->heightInside(*on, result, h)) q.getPolyHeight(path[0], result, &h);
  at = glm::vec3(result[0], h, result[2]);
  return true;
}

void Crowd::settle(int begin, int end) {
  dtNavMeshQuery& q = query();
  for (int k = begin; k < end; ++k) {
    const auto s = std::size_t(live_[std::size_t(k)]);
    if (next_[s] == pos_[s]) continue;  // at rest and untouched: nothing to do
    int npath = npath_[s];
    if (!moveAlong(q, &path_[s * kCorridor], npath, pos_[s], next_[s], pos_[s])) continue;
    npath_[s] = std::uint8_t(npath);
    if (state_[s] != Target::Valid) {
      npath_[s] = 1;
      end_[s] = pos_[s];
    }
  }
}

}  // namespace cb
