#pragma once
// Turns navigation geometry into a Detour navigation mesh with Recast.
//
// One mesh for the whole battlefield (a solo mesh, not tiles): a 200 x 200
// field is 800 x 800 voxels at the default cell size and builds in well under
// a second, and an open field comes out as a few large polygons, so the crowd's
// path searches stay short. Long edges are not split for the same reason.

#include <memory>
#include <string>

class dtNavMesh;
class dtNavMeshQuery;

namespace cb {

struct NavGeometry;
struct NavSettings;

struct NavMeshDeleter {
  void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;
struct NavQueryDeleter {
  void operator()(dtNavMeshQuery* query) const;
};
using NavQueryPtr = std::unique_ptr<dtNavMeshQuery, NavQueryDeleter>;

struct NavMeshBuilder {
  /// The mesh of the walkable upward surfaces of `geometry`, less its carved volumes and a margin
  /// of the agent radius along every edge. Null when nothing is walkable; `error` then says why.
  static NavMeshPtr build(const NavGeometry& geometry, const NavSettings& settings, std::string& error);
};

}  // namespace cb
