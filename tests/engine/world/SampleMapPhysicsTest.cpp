// The sample map standing solid: its sections written by the mesh writer's
// level form and its material cache by the material cache writer into a
// data folder of the test's own, loaded as the map from the sample data's
// level script. Boxes dropped on it come to rest on the floor and the ramp,
// traces report which section, chunk, triangle and materials they hit, and
// the penetration test tells a resting box from one pushed into the floor.
#include "tests/engine/world/SampleMapScene.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// The ramp rises along +x from x = 2 (z 0) to x = 6 (z 1.5) over y -7.5..-4.5.
constexpr float RampStart = 2.0f, RampLength = 4.0f, RampHeight = 1.5f;

class SampleMapPhysicsTest : public CSampleMapScene
{
protected:
    // The section a hit's owner is, SECTION_COUNT for none of them.
    uint32_t SectionOf(const CPhysicsContactInfo& hit) const
    {
        for (uint32_t section = 0; section < SECTION_COUNT; ++section)
            if (hit.m_entity.m_owner == LevelMesh(section))
                return section;
        return SECTION_COUNT;
    }

    // Whether the point lies on the triangle of the section's chunk (its
    // number within the chunk), as the mesh writer made it.
    bool TriangleHolds(uint32_t section, int chunk, int triangle, const Vec4& point) const
    {
        const MeshWriter::SMeshData& mesh = m_sections[section].mesh;
        if (chunk < 0 || size_t(chunk) >= mesh.chunks.size() || triangle < 0 ||
            uint32_t(triangle) >= mesh.chunks[chunk].primCount)
            return false;
        const MeshWriter::SChunk& record = mesh.chunks[chunk];
        Vec3 corner[3];
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t vertex = record.baseIndex + mesh.indices[record.startIndex + 3 * triangle + i];
            const float* p = mesh.vertices[vertex].m_position;
            corner[i] = Vec3(p[0], p[1], p[2]);
        }
        const Vec3 p(point.x, point.y, point.z);
        const Vec3 normal = Cross(corner[1] - corner[0], corner[2] - corner[0]);
        if (std::fabs(Dot(normal.Normalized(), p - corner[0])) > 1e-3f)
            return false;
        // On the inner side of each edge, within a millimetre.
        for (int i = 0; i < 3; ++i)
        {
            const Vec3 edge = corner[(i + 1) % 3] - corner[i];
            const Vec3 inward = Cross(normal, edge).Normalized();
            if (Dot(inward, p - corner[i]) < -1e-3f)
                return false;
        }
        return true;
    }
};

// Signed distance of a point above the ramp's plane.
float AboveRamp(const hkVector4f& point)
{
    const float slope = RampHeight / RampLength;
    return (point(2) - slope * (point(0) - RampStart)) / std::sqrt(1.0f + slope * slope);
}

TEST_F(SampleMapPhysicsTest, BoxesDroppedFromAHeightComeToRestOnTheFloorAndTheRamp)
{
    constexpr float Half = 0.3f;
    const float slope = std::atan2(RampHeight, RampLength);
    // Each box is dropped with its bottom face level with the surface below,
    // that high above it.
    const struct
    {
        const char* where;
        float x, y, height;
        bool onRamp;
    } drops[] = {
        {"open floor", 0.0f, -3.0f, 0.5f, false},
        {"floor by the north-east corner", 8.0f, 8.0f, 0.6f, false},
        {"floor under the low ceiling", -6.0f, -6.0f, 0.5f, false},
        {"foot of the ramp", 3.5f, -6.0f, 0.05f, true},
        {"top of the ramp", 5.0f, -6.5f, 0.1f, true},
    };
    std::vector<hkpRigidBody*> boxes;
    for (const auto& drop : drops)
    {
        const float tilt = drop.onRamp ? slope : 0.0f;
        const float surface = drop.onRamp ? (drop.x - RampStart) * RampHeight / RampLength : 0.0f;
        const float lift = Half + drop.height;
        // Turned about y so that its +z face looks along the surface's normal.
        hkQuaternionf rotation;
        rotation.setAxisAngle(hkVector4f(0.0f, 1.0f, 0.0f), -tilt);
        hkpRigidBody* box = AddBox(Half, Vec3(drop.x - std::sin(tilt) * lift, drop.y, surface + std::cos(tilt) * lift));
        box->setPositionAndRotation(box->getPosition(), rotation);
        boxes.push_back(box);
    }
    // The level's bodies are bouncy: fifteen seconds for the last to settle.
    Bodies().Frames(900);

    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const hkpRigidBody* box = boxes[i];
        const hkVector4f position = box->getPosition();
        SCOPED_TRACE(drops[i].where);
        EXPECT_LT(box->getLinearVelocity().length3(), 0.01f);
        EXPECT_LT(box->getAngularVelocity().length3(), 0.05f);
        // Lying flat on its face: the centre half a box above the surface.
        const float height = drops[i].onRamp ? AboveRamp(position) : position(2);
        EXPECT_NEAR(height, Half, 0.02f);
        // Near where it fell (the level's bodies are bouncy); a box on the
        // ramp may slip down it but stays on it.
        EXPECT_NEAR(position(1), drops[i].y, 1.0f);
        if (drops[i].onRamp)
            EXPECT_TRUE(position(0) > RampStart && position(0) < RampStart + RampLength) << position(0);
        else
            EXPECT_NEAR(position(0), drops[i].x, 1.0f);
    }
}

TEST_F(SampleMapPhysicsTest, AClosestHitReportsTheSectionTriangleChunkAndMaterialNames)
{
    // chunk is the section's render chunk; subPart its place in its sub-mesh.
    const struct
    {
        const char* what;
        Vec3 from, to;
        unsigned mask;
        uint32_t section;
        int chunk, subPart;
        const char* material;
        const char* diffuse;
    } rays[] = {
        {"down onto the floor", Vec3(1, -2, 5), Vec3(1, -2, -5), All_HardGeometry, FLOOR, 0, 0, "floor", "floor"},
        {"down onto the ramp", Vec3(4, -6, 5), Vec3(4, -6, -5), All_HardGeometry, RAMP, 0, 0, "ramp", "wall"},
        {"down onto a tread", Vec3(2.9f, 5, 5), Vec3(2.9f, 5, -5), All_HardGeometry, STEPS, 0, 0, "steps", "wall"},
        {"down onto the low roof", Vec3(-6, -6, 5), Vec3(-6, -6, -5), All_HardGeometry, CEILING, 0, 0, "ceiling",
         "wall"},
        // The roof and its four pillars are the chunks of one sub-mesh.
        {"along x into a pillar", Vec3(-6, -7.85f, 1), Vec3(-9, -7.85f, 1), All_HardGeometry, CEILING, 1, 1, "ceiling",
         "wall"},
        // The walls are four sub-meshes of one chunk each: north, south, east, west.
        {"east into the wall", Vec3(8, 3, 1), Vec3(12, 3, 1), All_HardGeometry, WALLS, 2, 0, "wall", "wall"},
        {"west into the wall", Vec3(-8, 3, 1), Vec3(-12, 3, 1), All_HardGeometry, WALLS, 3, 0, "wall", "wall"},
        {"down onto the belt", Vec3(-4, 0, 5), Vec3(-4, 0, -5), All_HardGeometry, CONVEYOR, 0, 0, "conveyor",
         "conveyor"},
        // The player's blocker is not hard geometry: level rays pass it.
        {"east past the player's blocker", Vec3(4, 0, 1), Vec3(12, 0, 1), All_HardGeometry, WALLS, 2, 0, "wall",
         "wall"},
        {"east into the player's blocker", Vec3(4, 0, 1), Vec3(12, 0, 1), EPL_LevelBlockerPlayer, BLOCKERS, 0, 0,
         "blocker_player", "blocker"},
    };
    for (const auto& ray : rays)
    {
        SCOPED_TRACE(ray.what);
        CPhysicsContactInfo hit;
        ASSERT_TRUE(Physics().Trace(Vec4(ray.from, 0.0f), Vec4(ray.to, 0.0f), ray.mask, hit, true));
        EXPECT_TRUE(hit.m_hit);
        ASSERT_EQ(SectionOf(hit), ray.section);
        EXPECT_EQ(hit.m_entity.m_ownerKind, CPhysicsEntityInfo::OWNER_STATIC_MESH);
        EXPECT_EQ(hit.m_chunk, ray.chunk);
        EXPECT_EQ(hit.m_subPartValue, ray.chunk);
        EXPECT_EQ(hit.m_subPart, ray.subPart);
        EXPECT_TRUE(TriangleHolds(ray.section, hit.m_chunk, hit.m_triangle, hit.m_position))
            << "triangle " << hit.m_triangle << " at " << hit.m_position.x << " " << hit.m_position.y << " "
            << hit.m_position.z;
        EXPECT_STREQ(hit.m_materialName.c_str(), ray.material);
        EXPECT_STREQ(hit.m_secondMaterialName.c_str(), ray.diffuse);

        // Without materials the owner and the place stay, the indices go.
        CPhysicsContactInfo plain;
        ASSERT_TRUE(Physics().Trace(Vec4(ray.from, 0.0f), Vec4(ray.to, 0.0f), ray.mask, plain, false));
        EXPECT_EQ(plain.m_entity.m_owner, hit.m_entity.m_owner);
        EXPECT_EQ(plain.m_fraction, hit.m_fraction);
        EXPECT_EQ(plain.m_chunk, -1);
        EXPECT_EQ(plain.m_triangle, -1);
        EXPECT_TRUE(plain.m_materialName.IsEmpty());
    }
}

TEST_F(SampleMapPhysicsTest, AnAllHitsTraceReturnsEveryHitAndShrinksOnAMiss)
{
    // Each hit as (section, height), in height order.
    const auto hits = [this](const TDynArray<CPhysicsContactInfo>& results)
    {
        std::vector<std::pair<uint32_t, float>> found;
        for (const CPhysicsContactInfo& hit : results)
        {
            EXPECT_TRUE(hit.m_hit);
            EXPECT_NEAR(hit.m_fraction * 10.0f, 5.0f - hit.m_position.z, 1e-3f);
            found.emplace_back(SectionOf(hit), std::round(hit.m_position.z * 100.0f) / 100.0f);
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return found;
    };
    TDynArray<CPhysicsContactInfo> results;

    // Down through the low roof (2.2 to 2.0 m) and the floor (0 to -0.5 m).
    EXPECT_EQ(Physics().Trace(Vec4(-6.3f, -5.6f, 5, 0), Vec4(-6.3f, -5.6f, -5, 0), All_HardGeometry, results, true), 4);
    ASSERT_EQ(results.Count(), 4u);
    EXPECT_EQ(hits(results), (std::vector<std::pair<uint32_t, float>>{
                                 {CEILING, 2.2f}, {CEILING, 2.0f}, {FLOOR, 0.0f}, {FLOOR, -0.5f}}));
    for (const CPhysicsContactInfo& hit : results)
        EXPECT_STREQ(hit.m_materialName.c_str(), hit.m_entity.m_owner == LevelMesh(FLOOR) ? "floor" : "ceiling");

    // The open floor alone.
    EXPECT_EQ(Physics().Trace(Vec4(0, -3, 5, 0), Vec4(0, -3, -5, 0), All_HardGeometry, results, true), 2);
    ASSERT_EQ(results.Count(), 2u);
    EXPECT_EQ(hits(results), (std::vector<std::pair<uint32_t, float>>{{FLOOR, 0.0f}, {FLOOR, -0.5f}}));

    // Above the level: nothing, and nothing kept.
    EXPECT_EQ(Physics().Trace(Vec4(0, -3, 5, 0), Vec4(0, -3, 4, 0), All_HardGeometry, results, true), 0);
    EXPECT_EQ(results.Count(), 0u);
    CPhysicsContactInfo closest;
    closest.m_hit = true;
    closest.m_chunk = 7;
    EXPECT_FALSE(Physics().Trace(Vec4(0, -3, 5, 0), Vec4(0, -3, 4, 0), All_HardGeometry, closest, true));
    EXPECT_FALSE(closest.m_hit);
    EXPECT_EQ(closest.m_chunk, 7);
}

TEST_F(SampleMapPhysicsTest, PenetrationTellsARestingBoxFromOnePushedIntoTheFloor)
{
    constexpr float Half = 0.3f, Tolerance = 0.01f;
    hkpRigidBody* box = AddBox(Half, Vec3(1.0f, 3.0f, 1.0f));
    Bodies().Frames(240);
    ASSERT_NEAR(box->getPosition()(2), Half, 0.02f);
    EXPECT_FALSE(Physics().IsPenetrating(box, Tolerance, nullptr));

    // Placed by hand with its bottom that deep in the floor.
    const struct
    {
        float depth;
        bool penetrating;
    } cases[] = {{0.0f, false}, {0.005f, false}, {0.02f, true}, {0.2f, true}};
    for (const auto& placed : cases)
    {
        box->setPositionAndRotation(hkVector4f(1.0f, 3.0f, Half - placed.depth), hkQuaternionf::getIdentity());
        EXPECT_EQ(Physics().IsPenetrating(box, Tolerance, nullptr), placed.penetrating) << placed.depth;
    }
}
} // namespace
