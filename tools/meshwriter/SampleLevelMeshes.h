#pragma once
// The sample level's geometry: its sections, each one mesh file pair of
// named sub-meshes, Z up, in metres, around the floor's centre at the
// origin. The floor is 20 m square with its top at z = 0, walls 1.5 m high
// stand around it; a ramp and a flight of steps rise along +x, a low
// ceiling on pillars stands in one corner, a conveyor strip lies on the
// floor and two blockers stand in the open. A chunk's material is named
// after its section's surface ("floor", "ramp", "steps", "ceiling", "wall",
// "conveyor", "blocker_player", "blocker_character"); the engine finds it in
// the "materials" folder beside the section files. The chunk's material
// record names its "Diffuse" texture as well ("floor", "wall", "conveyor",
// "blocker"), as the material does.
//
// Failure: WriteLevelSections answers false when a file cannot be written
// whole (the files written before it stay).
// Thread-safety: plain functions over their arguments.

#include "tools/meshwriter/MeshWriter.h"

#include <string>
#include <vector>

namespace MeshWriter
{
struct SLevelSection
{
    std::string name; // the file name, without extension
    SMeshData mesh;
};

// The sections in the level's order: floor, ramp, steps, ceiling, walls,
// conveyor, blockers.
std::vector<SLevelSection> MakeSampleLevelSections();
// The ground the sample level's foliage grows on, over the floor's
// south-east corner (x 7 to 10, y -8 to -4, z 0, facing up): a grid of 1 m
// squares in one mesh "Grass" whose vertices carry the density in their
// green byte, 255 inside and 0 on the border.
SMeshData MakeSampleFoliageSpawn();
// Writes each section as "<folder>/<name>.metabin" and "<folder>/<name>.qzm".
bool WriteLevelSections(const std::vector<SLevelSection>& sections, const std::string& folder);
} // namespace MeshWriter
