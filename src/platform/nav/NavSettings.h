#pragma once
// Settings of the navigation: how the mesh is built and how big the crowd is.
// A scene sets them with a NavMeshSettings component; code with
// Navigation::setSettings(). Both take effect at the next build.

#include <string>

#include <glm/glm.hpp>

namespace cb {

struct NavSettings {
  // The crowd.
  /// Agents the crowd can hold at once; enabling more logs an error and leaves the rest standing.
  /// [Limit: >= 1] 10,000 covers a 5,000 against 5,000 battle.
  int maxAgents = 10000;
  /// The largest agent radius the crowd's neighbour grid is tuned for (cells are 2x this). Bigger
  /// agents still work, only their neighbour searches cost more. [Limit: > 0]
  float maxAgentRadius = 1.f;
  /// Shortcut each walking agent's path by a ray cast along the mesh every step. On a battlefield of
  /// large open polygons the corridor's funnel already gives straight paths, so this costs about a
  /// ray cast per agent per step for little gain; turn it on for mazes of small polygons.
  bool optimizeVisibility = false;

  // The mesh.
  float cellSize = 0.25f;      ///< Horizontal voxel size, units: half the agent radius. [Limit: > 0]
  float cellHeight = 0.1f;     ///< Vertical voxel size, units; agents may stand up to this high. [Limit: > 0]
  float agentRadius = 0.5f;    ///< Clearance kept from ledges and carved obstacles, units. [Limit: >= 0]
  float agentHeight = 2.f;     ///< Headroom an agent needs, units. [Limit: > 0]
  float agentMaxClimb = 0.4f;  ///< Highest step walked up or down, units. [Limit: >= 0]
  float agentMaxSlope = 45.f;  ///< Steepest walkable slope, degrees. [Limit: 0 to 90]
  /// Half extents of the box searched for the mesh around an agent that is placed or warped;
  /// farther away counts as off the mesh. [Limit: > 0 each]
  glm::vec3 placementExtents{5.f, 5.f, 5.f};
  /// The same around a destination. Wide enough to reach the mesh from the middle of a castle
  /// carved out of it. [Limit: > 0 each]
  glm::vec3 destinationExtents{25.f, 10.f, 25.f};

  /// Empty when every value is within its limits, else what is wrong.
  std::string validate() const;
};

}  // namespace cb
