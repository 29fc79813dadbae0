#pragma once
// The navigation tests' sample level: the navigation mesh writer's "sample"
// shape (the sample level's floor inside the walls, holes where its blockers
// and the low ceiling's pillars stand, and the ceiling's roof as an island no
// link reaches; see tools/navmeshwriter/NavmeshWriter.h) made into an area in
// memory, with one graph for agents of size 0.75, painted, and the points the
// planning and query tests name.
//
// Points (z 0 on the floor, 2.2 on the roof; all at the centres of cells of
// the mesh):
// - Open: the floor's open middle south of the blockers, every wall and hole
//   over 2 away.
// - ClearFrom, ClearTo: 11 apart along y = -8.5, nothing between (the
//   pillars' holes end at y -8).
// - DetourFrom, DetourTo: either side of the player's blocker (its hole is
//   x 5..7, y -2..2) along y = 0.5: the line between meets the hole, a path
//   goes round it.
// - Island: the roof's middle, the other region (its own colour).
// - PillarPlace: open floor where the tests stand the "pillar" occluder
//   (PathlibSampleLevelPillarFile), nothing else within 2.
// The graph's usable nodes carry two colours, the floor's and the roof's; a
// few nodes in the strip of width 1 between the west wall and the
// characters' blocker are too close to both and unusable (colour -1).
//
// SPathlibSampleLevel owns an area of its own; CPathlibSampleLevelTest makes
// the process-wide manager's area the sample level for each test and unloads
// it afterwards (leaving the manager as it found it). Failure: making the
// level fails (false, a test assertion) when graph generation fails. Main
// thread only.

#include "src/pathlib/AreaDescription.h"
#include "src/pathlib/NavigationGraph.h"
#include "src/pathlib/PathfindManager.h"
#include "tests/src/pathlib/PathlibTestAreas.h"
#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

namespace PathlibSampleLevel
{
inline constexpr float AgentSize = 0.75f;
inline constexpr float RoofZ = 2.2f;
inline const Vec3 Open{0.5f, -4.5f, 0.0f};
inline const Vec3 ClearFrom{-2.5f, -8.5f, 0.0f};
inline const Vec3 ClearTo{8.5f, -8.5f, 0.0f};
inline const Vec3 DetourFrom{3.5f, 0.5f, 0.0f};
inline const Vec3 DetourTo{8.5f, 0.5f, 0.0f};
inline const Vec3 Island{-6.5f, -6.5f, RoofZ};
inline const Vec3 PillarPlace{-1.5f, 6.5f, 0.0f};
// The pillar's shape name, as SpawnOccluder takes it.
inline constexpr const char* Pillar = "pillar";
} // namespace PathlibSampleLevel

// Makes area the sample level as a loaded area would be: the mesh, the
// occluders map initialised over it, one graph of size 0.75 generated and
// painted. False when generation fails.
inline bool PathlibMakeSampleLevel(PathLib::CAreaDescription& area)
{
    NavmeshWriter::SShape shape;
    NavmeshWriter::MakeNamedShape("sample", shape);
    NavmeshWriter::ApplyShape(shape, area.GetNavmesh());
    area.GetOccludersMap().Initialize();
    if (!area.GeneratePathfindData(PathlibTestInput({PathlibSampleLevel::AgentSize})))
        return false;
    area.PaintGraphs();
    return true;
}

// The pillar's ".occluder" file as an in-memory file (made afresh), so that
// the occluders map finds the shape by its name; false when it cannot be
// written.
inline bool PathlibSampleLevelPillarFile()
{
    PathlibTestFreshFile(std::string(PathlibSampleLevel::Pillar) + ".occluder");
    return NavmeshWriter::WriteOccluder(PathlibSampleLevel::Pillar, PathlibSampleLevel::Pillar);
}

// An area of its own made the sample level.
struct SPathlibSampleLevel
{
    PathLib::CAreaDescription area;
    bool made = PathlibMakeSampleLevel(area);

    PathLib::CNavigationGraph& Graph() const { return *area.GetGraph(0); }
};

// The manager's area made the sample level for each test, unloaded after it.
class CPathlibSampleLevelTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PathlibMakeSampleLevel(Area())); }
    void TearDown() override { Area().UnloadArea(); }

    static PathLib::CAreaDescription& Area() { return *GPathfindManager.GetNavmesh(); }
    static PathLib::CNavigationGraph& Graph() { return *Area().GetGraph(0); }
};
