#pragma once
// The procedural models of everything on the battlefield that is not a unit:
// castles and their ruins, the ground's surface, scenery, arrows and the
// markers drawn on the ground. All are low-poly MeshData in their own space.

#include <glm/glm.hpp>

#include "platform/render/MeshData.h"

namespace cb {

/// A castle filling a footprint of `size.x` by `size.z` and `size.y` high, standing on
/// y = 0 and centred on the origin: corner towers with side-coloured roofs and
/// flags, crenellated walls between them, a keep and a gate facing +Z.
MeshData buildCastle(glm::vec3 size);

/// The broken model of a castle of that size: stubs of towers and walls and
/// scattered blocks, about a third of its height.
MeshData buildRubble(glm::vec3 size);

/// The top of a ground box, from `min` to `max` in x and z at height `top`:
/// a grid of cells (about `cellSize` wide, at most `maxCells` along a side)
/// coloured grass and dirt by a smooth noise and displaced gently by it, flat
/// at the edges so it meets the box's sides; plus the box's sides down to
/// `bottom`. The same bounds always give the same mesh. World space.
MeshData buildGround(glm::vec2 min, glm::vec2 max, float top, float bottom, float cellSize = 3.f, int maxCells = 64);

/// The height the ground's surface is displaced by at (x, z), relative to the
/// box's top; what buildGround uses. Within ±kGroundRelief, and 0 on the edges.
float groundRelief(glm::vec2 min, glm::vec2 max, float x, float z);
inline constexpr float kGroundRelief = 0.2f;

/// Scenery for objects that ask for a look: a boulder and a tree, about one unit across.
MeshData buildRock();
MeshData buildTree();

/// An arrow one unit long along +Z, its tip at z = 0.5.
MeshData buildArrow();

/// These take their whole colour from the instance (team weight 1): a disc of
/// radius 1 in the XZ plane (shadows), a ring from 0.82 to 1 (selection rings),
/// and a box -0.5..0.5 on every axis (scenery boxes).
MeshData buildDisc();
MeshData buildRing();
MeshData buildBox();

}  // namespace cb
