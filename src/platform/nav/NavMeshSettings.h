#pragma once
// The navigation settings of a scene (see NavSettings for what each means).
// Read when the scene has loaded, before its mesh is built; one per scene.

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/nav/NavSettings.h"

namespace cb {

class NavMeshSettings : public Component {
 public:
  int maxAgents = NavSettings{}.maxAgents;
  float maxAgentRadius = NavSettings{}.maxAgentRadius;
  bool optimizeVisibility = NavSettings{}.optimizeVisibility;
  float cellSize = NavSettings{}.cellSize;
  float cellHeight = NavSettings{}.cellHeight;
  float agentRadius = NavSettings{}.agentRadius;
  float agentHeight = NavSettings{}.agentHeight;
  float agentMaxClimb = NavSettings{}.agentMaxClimb;
  float agentMaxSlope = NavSettings{}.agentMaxSlope;
  glm::vec3 placementExtents = NavSettings{}.placementExtents;
  glm::vec3 destinationExtents = NavSettings{}.destinationExtents;

  NavSettings settings() const;
};

}  // namespace cb
