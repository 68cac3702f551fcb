/*
 * Checks settings before Navigation adopts them, gathering all violations into one text instead of
 * stopping at the first.
 */
#include "platform/nav/NavSettings.h"

#include <spdlog/fmt/fmt.h>

namespace cb {

std::string NavSettings::validate() const {
  std::string wrong;
  // Each condition states what is allowed, so a NaN fails it too. With maxAgents and cellSize both
  // 0 the result is "maxAgents 0 must be >= 1; cellSize 0 must be > 0".
  auto check = [&wrong](bool ok, const std::string& what) {
    if (ok) return;
    if (!wrong.empty()) wrong += "; ";
    wrong += what;
  };
  check(maxAgents >= 1, fmt::format("maxAgents {} must be >= 1", maxAgents));
  check(maxAgentRadius > 0, fmt::format("maxAgentRadius {} must be > 0", maxAgentRadius));
  check(cellSize > 0, fmt::format("cellSize {} must be > 0", cellSize));
  check(cellHeight > 0, fmt::format("cellHeight {} must be > 0", cellHeight));
  check(agentRadius >= 0, fmt::format("agentRadius {} must be >= 0", agentRadius));
  check(agentHeight > 0, fmt::format("agentHeight {} must be > 0", agentHeight));
  check(agentMaxClimb >= 0, fmt::format("agentMaxClimb {} must be >= 0", agentMaxClimb));
  check(agentMaxSlope >= 0 && agentMaxSlope <= 90, fmt::format("agentMaxSlope {} must be in [0, 90]", agentMaxSlope));
  // One bad component fails the whole vector, and the message shows all three.
  auto positive = [&check](const glm::vec3& v, const char* name) {
    check(v.x > 0 && v.y > 0 && v.z > 0, fmt::format("{} ({}, {}, {}) must be > 0 each", name, v.x, v.y, v.z));
  };
  positive(placementExtents, "placementExtents");
  positive(destinationExtents, "destinationExtents");
  return wrong;
}

}  // namespace cb
