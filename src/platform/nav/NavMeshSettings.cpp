/*
 * Exposes the navigation settings as scene fields and copies them into the plain NavSettings that
 * Navigation checks and adopts when the scene has loaded.
 */
#include "platform/nav/NavMeshSettings.h"

#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(NavMeshSettings, t) {
  t.field("maxAgents", &NavMeshSettings::maxAgents).atLeast(1);
  t.field("maxAgentRadius", &NavMeshSettings::maxAgentRadius).atLeast(0.01);
  t.field("optimizeVisibility", &NavMeshSettings::optimizeVisibility);
  t.field("cellSize", &NavMeshSettings::cellSize).atLeast(0.01);
  t.field("cellHeight", &NavMeshSettings::cellHeight).atLeast(0.01);
  t.field("agentRadius", &NavMeshSettings::agentRadius).atLeast(0);
  t.field("agentHeight", &NavMeshSettings::agentHeight).atLeast(0.01);
  t.field("agentMaxClimb", &NavMeshSettings::agentMaxClimb).atLeast(0);
  t.field("agentMaxSlope", &NavMeshSettings::agentMaxSlope).range(0, 90);
  // The extents carry no limit here; NavSettings::validate() rejects any component that is not
  // above 0, and Navigation then keeps its previous settings as a whole.
  t.field("placementExtents", &NavMeshSettings::placementExtents);
  t.field("destinationExtents", &NavMeshSettings::destinationExtents);
}

// Copied field by field, so a new setting needs a line here as well as a member and a
// registration.
NavSettings NavMeshSettings::settings() const {
  NavSettings s;
  s.maxAgents = maxAgents;
  s.maxAgentRadius = maxAgentRadius;
  s.optimizeVisibility = optimizeVisibility;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentMaxClimb = agentMaxClimb;
  s.agentMaxSlope = agentMaxSlope;
  s.placementExtents = placementExtents;
  s.destinationExtents = destinationExtents;
  return s;
}

}  // namespace cb
