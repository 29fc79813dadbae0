#pragma once
// The sample breakable systems: each one a set of box bodies in the
// system's own space (Z up, metres, standing on z = 0 around the origin),
// described once here for both of its files: the kit file the kit writer
// makes of the bodies (tools/kitwriter) and the render mesh made here, one
// named sub-mesh per body, listed depth first, each directly followed by the
// subtrees of its children, with its number of direct children, as the
// physics shape resource reads the hierarchy. Sub-mesh and body share their
// name, letters and dependants included:
//   "crate"    a shootable crate: the core "s_crate" with four side panels
//              that break off one at a time ("sm_crate_px", "sm_crate_nx"
//              collide with no panel; "s_crate_py", "s_crate_ny" with each
//              other only), 1 m on a side.
//   "wall"     a destructible wall 2 m wide, 1.5 m high, 0.5 m thick: the base
//              "d_wallbase.d_wallleft.d_wallright", the upper pieces
//              "d_wallleft.d_walltop" and "d_wallright", and the top
//              "d_walltop"; each piece falls apart into two debris halves
//              ("s_<piece>_a", "s_<piece>_b").
//   "door"     a hinged door: a fixed post "sg_doorframe" 2.2 m high and a
//              leaf "sg_door" of 0.9 × 2 m 5 cm beside it (the kit file
//              joins them by a limited hinge about z on the leaf's near
//              edge).
//   "platform" one body "s_platform", a slab of 2 × 2 × 0.2 m that scripts
//              pin and move.
//   "animated" an animated system whose keyframed bodies follow the bones
//              of its skeleton (the kit file holds the skeleton too): a
//              fixed post "sg_animpost" 2.2 m high, a door leaf "s_door" of
//              0.9 × 2 m beside it that turns with the bone "door" about its
//              hinge, and a platform "s_platform_n01" of 2 × 2 × 0.2 m
//              hanging 2 m below a pivot 3 m up, which swings with the bone
//              "platform".
// Each body's chunk is drawn with the material named after its system.
//
// Failure: an unknown system name gives no pieces (and an empty mesh); the
// write answers false when a file cannot be written whole.
// Thread-safety: plain functions over their arguments.

#include "tools/meshwriter/MeshWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MeshWriter
{
// A body of a sample system: an axis-aligned box.
struct SSystemPiece
{
    std::string name; // the body's and the sub-mesh's name
    float centre[3] = {};
    float halfExtents[3] = {};
    float mass = 0.0f;      // 0 for a fixed body
    bool keyframed = false; // a body moved by its owner, not by forces
    uint32_t childNum = 0;  // direct children; they follow depth first
    std::string material;
};

// The systems' names, in the order above.
const std::vector<std::string>& SystemNames();
// The system's pieces, depth first; empty for another name.
std::vector<SSystemPiece> MakeSystemPieces(const std::string& system);
// The render mesh of the pieces: a box sub-mesh per piece, in their order,
// with their child counts.
SMeshData MakeSystemMesh(const std::vector<SSystemPiece>& pieces);
// Writes the system's mesh as "<path>.metabin" and "<path>.qzm"; false for
// an unknown system or a file that cannot be written.
bool WriteSystemMesh(const std::string& system, const std::string& path);
} // namespace MeshWriter
