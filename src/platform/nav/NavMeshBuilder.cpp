/*
 * Builds a single-tile Detour mesh by running Recast's stages in a fixed order, each working on
 * the result of the one before. Triangles become voxels, voxels lose whatever an agent cannot
 * stand on, and the remaining area is cut into regions, outlines and polygons. A failed stage ends
 * the build with a null mesh and a text in `error`, to which BuildContext adds what Recast
 * reported. Intermediate results belong to smart pointers local to build(), so every return
 * releases them.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <cmath>
#include <vector>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>
#include <spdlog/spdlog.h>

#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavSettings.h"

namespace cb {

// Detour allocates these objects through its own allocator, so they must go back through its free
// functions and not through delete.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavQueryDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }

namespace {

/// Polygon flag of walkable ground; the crowd's filter lets only flagged polygons through.
constexpr unsigned short kWalkFlag = 0x01;

// Recast reports through its context; errors end up in the build's error text.
class BuildContext : public rcContext {
 public:
  std::string errors;

 protected:
  // The message is taken by its length. Several errors are joined with "; ", warnings go to the
  // log without failing the build, and progress messages are dropped.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    const std::string text(msg, std::size_t(len));
    if (category == RC_LOG_ERROR) {
      if (!errors.empty()) errors += "; ";
      errors += text;
    } else if (category == RC_LOG_WARNING) {
      spdlog::warn("navigation mesh: {}", text);
    }
  }
};

// One deleter serves all the Recast types: the overload is chosen by the pointer's type.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastFree>;

}  // namespace

NavMeshPtr NavMeshBuilder::build(const NavGeometry& geometry, const NavSettings& s, std::string& error) {
  error.clear();
  if (geometry.empty()) {
    error = "no ground geometry (no active object is tagged \"Battle ground\")";
    return nullptr;
  }
  BuildContext ctx;
  // Returns nullptr so that a stage can report and leave in one statement; Recast's own errors
  // follow the step's name when there are any.
  auto failed = [&](const char* step) {
    error = std::string(step) + " failed" + (ctx.errors.empty() ? "" : ": " + ctx.errors);
    return nullptr;
  };

  // 1. The voxel grid over the ground, one agent height above it.
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast counts these in voxels. Headroom and radius round up and the climb rounds down, so
  // rounding errs toward the stricter limit. The default settings give 2 / 0.1 = 20 voxels of
  // height, 0.4 / 0.1 = 4 of climb and 0.5 / 0.25 = 2 of radius.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  // 0 turns edge splitting off.
  cfg.maxEdgeLen = 0;
  cfg.maxSimplificationError = 1.3f;
  // Areas count grid cells: at a cell size of 0.25, isolated regions under 64 cells (4 square
  // units) are dropped, and those under 400 (25 square units) are merged into neighbours where
  // possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Detour refuses polygons with more vertices than this.
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6.f;
  cfg.detailSampleMaxError = cfg.ch;
  cfg.bmin[0] = geometry.boundsMin.x - cfg.cs;
  cfg.bmin[2] = geometry.boundsMin.z - cfg.cs;
  cfg.bmax[0] = geometry.boundsMax.x + cfg.cs;
  cfg.bmax[2] = geometry.boundsMax.z + cfg.cs;
  // Recast rounds a surface up to the next voxel boundary; putting the main ground's top just
  // below one keeps agents standing on it instead of a voxel above it.
  const float below = geometry.mainSurface - geometry.boundsMin.y;
  // With ch = 0.1, the main surface at 0 and the lowest vertex at -0.55, floor(5.5) + 2 = 7 puts
  // the grid's bottom at -0.699. The surface then lies 6.99 voxels up and rounds to 7, which is
  // 0.001 above its true height. Adding 2 and not 1 keeps the bottom under the lowest vertex
  // despite the 0.01 shift.
  cfg.bmin[1] = geometry.mainSurface - (std::floor(below / cfg.ch) + 2.f) * cfg.ch + 0.01f * cfg.ch;
  cfg.bmax[1] = geometry.boundsMax.y + s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return failed("creating the voxel grid");

  // 2. Voxelise the ground; upward faces no steeper than the slope limit are walkable.
  const int nverts = int(geometry.vertices.size() / 3);
  const int ntris = int(geometry.triangles.size() / 3);
  // Marking only touches triangles that pass the slope test, so the rest must start as
  // RC_NULL_AREA. They are still voxelised, and so still block the space they fill. The test takes
  // the normal from the winding, so a triangle wound the wrong way would not be walkable.
  std::vector<unsigned char> areas(std::size_t(ntris), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), nverts, geometry.triangles.data(),
                          ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), nverts, geometry.triangles.data(), areas.data(), ntris,
                            *solid, cfg.walkableClimb))
    return failed("voxelising the ground");

  // 3. Drop what an agent cannot stand on: ledges, low ceilings.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return failed("compacting the voxel grid");
  // The later stages read only the compact form, so the large voxel grid is released early.
  solid.reset();

  // 4. Carve the obstacles before eroding, so the agent radius is kept from them as from ledges.
  for (const NavGeometry::Volume& v : geometry.carved) {
    std::vector<float> outline;
    // The footprint's second coordinate is world z. Recast takes the height range from the
    // separate minY and maxY arguments.
    for (const glm::vec2& p : v.footprint) outline.insert(outline.end(), {p.x, v.minY, p.y});
    rcMarkConvexPolyArea(&ctx, outline.data(), int(v.footprint.size()), v.minY, v.maxY, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return failed("keeping the agent radius from edges");

  // 5. Regions, their outlines and the polygons inside them.
  if (!rcBuildDistanceField(&ctx, *chf)) return failed("building the distance field");
  // The regions grow from the distance field built just above. The border is 0 because a single
  // tile has no neighbours to match.
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return failed("building regions");
  RcPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return failed("tracing region outlines");
  RcPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) return failed("building polygons");
  RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return failed("building the height detail");
  // An empty result is no error to Recast, so it needs its own check and message.
  if (polys->npolys == 0) {
    error = "nothing is walkable (the ground is too small, too steep or covered by obstacles)";
    return nullptr;
  }
  // Vertex indices have 16 bits and Detour refuses this many; larger cells give simpler outlines
  // with fewer vertices.
  if (polys->nverts >= 0xffff) {
    error = "the mesh has too many vertices (" + std::to_string(polys->nverts) + "); raise cellSize";
    return nullptr;
  }
  // Recast leaves the flags at 0, and a Detour filter skips polygons without a flag it includes,
  // so unset flags would hide the whole mesh from queries.
  for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  // 6. Detour's runtime mesh.
  dtNavMeshCreateParams params{};
  // These pointers only borrow the arrays of `polys` and `detail`; dtCreateNavMeshData() copies
  // them into one block, so both can be freed on return.
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // Detour wants these in world units, unlike the voxel counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The tree speeds up box searches such as findNearestPoly().
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "packing the mesh for Detour failed";
    return nullptr;
  }
  NavMeshPtr mesh(dtAllocNavMesh());
  // DT_TILE_FREE_DATA hands the block to the mesh, which frees it with itself, but only once
  // init() succeeds; on failure it is still owned here and must be freed.
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    error = "loading the mesh into Detour failed";
    return nullptr;
  }
  return mesh;
}

}  // namespace cb
