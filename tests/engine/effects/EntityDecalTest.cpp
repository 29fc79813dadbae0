// The world decal cut from a triangle soup: its size and place around the
// hit, the texture coordinate of the hit, the frame of an up direction along
// the normal, the facing limit at a corner, a soup that gives nothing, and
// the fades of Destroy.
#include "engine/effects/decals/EntityDecal.h"

#include "tests/engine/effects/DecalTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
using DecalTest::Soup;
using DecalTest::Wall;
using DecalTest::WallY;

const Vec3 WallNormal(0.0f, -1.0f, 0.0f);
const Vec3 Hit(1.0f, WallY, 2.0f);

CDecalInfo Upright()
{
    CDecalInfo info;
    info.SetDirection(0.0f, 0.0f, 1.0f);
    info.m_useNormal = false;
    return info;
}

// (u, v) of a local point through the decal's projection.
Vec2 TextureCoordinate(const CEntityDecal& decal, const Vec3& p)
{
    Matrix projection;
    decal.GetProjection(projection);
    const Vec3 uvw = projection.TransformPoint(p);
    return {uvw.x, uvw.y};
}

// Decals live in a test world; the fixture destroys the ones it made.
class EntityDecalTest : public testing::Test
{
protected:
    ~EntityDecalTest() override
    {
        for (CEntityDecal* decal : m_made)
            m_world->DestroyEntity(decal);
    }

    CEntityDecal& Make()
    {
        m_made.push_back(new CEntityDecal());
        return *m_made.back();
    }

    CTestWorld m_world;
    std::vector<CEntityDecal*> m_made;
};

TEST_F(EntityDecalTest, CutAroundTheHitOnAWall)
{
    const struct
    {
        const char* what;
        float centreX, centreY;
        Box bounds; // of the vertices, x and z
    } cases[] = {
        {"default: centred on the hit", 0.5f, 0.5f, {{0.95f, WallY, 1.95f}, {1.05f, WallY, 2.05f}}},
        {"centre X 0: the hit on the -X edge", 0.0f, 0.5f, {{1.0f, WallY, 1.95f}, {1.1f, WallY, 2.05f}}},
        {"centre Y 0: the hit on the +Y edge", 0.5f, 0.0f, {{0.95f, WallY, 1.9f}, {1.05f, WallY, 2.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDecalInfo info = Upright();
        info.m_centerX = c.centreX;
        info.m_centerY = c.centreY;
        CEntityDecal& decal = Make();
        ASSERT_TRUE(
            decal.CutTriangles(info, CEntityDecal::PlaceFrame(info, Hit, WallNormal), Matrix::Identity(), Wall()));
        unsigned triangles = 0;
        const UtilVertex* vertices = nullptr;
        decal.GetTris(triangles, vertices);
        ASSERT_GT(triangles, 0u);
        for (unsigned i = 0; i < 3 * triangles; ++i)
        {
            EXPECT_EQ(vertices[i].m_color, 0xFFFFFFFFu);
            EXPECT_EQ(vertices[i].m_uv.x, 0.0f);
        }
        // The 0.01 added to the up direction tilts the square a little.
        const Box& box = decal.GetLocalBox();
        for (int axis : {0, 2})
        {
            EXPECT_NEAR((&box.min.x)[axis], (&c.bounds.min.x)[axis], 2e-3f) << axis;
            EXPECT_NEAR((&box.max.x)[axis], (&c.bounds.max.x)[axis], 2e-3f) << axis;
        }
        EXPECT_NEAR(box.min.y, WallY, 1e-5f);
        EXPECT_NEAR(box.max.y, WallY, 1e-5f);
        const Vec2 uv = TextureCoordinate(decal, Hit);
        EXPECT_NEAR(uv.x, c.centreX, 1e-4f);
        EXPECT_NEAR(uv.y, c.centreY, 1e-4f);
        Matrix tangent;
        decal.GetTangentSpace(tangent);
        EXPECT_NEAR(Dot(tangent.Row(2).Xyz(), WallNormal), 1.0f, 1e-5f) << "the decal's normal is the wall's";
    }
}

TEST_F(EntityDecalTest, AnUpDirectionAlongTheNormalStillGivesAFrame)
{
    CDecalInfo info = Upright();
    info.SetDirection(WallNormal.x, WallNormal.y, WallNormal.z);
    const Matrix frame = CEntityDecal::PlaceFrame(info, Hit, WallNormal);
    EXPECT_NEAR(frame.Row(0).Xyz().Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(frame.Row(1).Xyz().Length(), 1.0f, 1e-5f);
    CEntityDecal& decal = Make();
    EXPECT_TRUE(decal.CutTriangles(info, frame, Matrix::Identity(), Wall()));
    const Vec2 uv = TextureCoordinate(decal, Hit);
    EXPECT_NEAR(uv.x, 0.5f, 1e-4f);
    EXPECT_NEAR(uv.y, 0.5f, 1e-4f);
}

TEST_F(EntityDecalTest, AFaceTurnedAwayGetsNothing)
{
    // A floor meeting the wall just below the hit, inside the decal's box.
    TDynArray<Vec3> corner = Wall();
    for (const Vec3& p : {Vec3(-10, 0, 1.97f), Vec3(10, WallY, 1.97f), Vec3(10, 0, 1.97f), Vec3(-10, 0, 1.97f),
                          Vec3(-10, WallY, 1.97f), Vec3(10, WallY, 1.97f)})
        corner.PushBack(p);
    const CDecalInfo info = Upright();
    CEntityDecal& decal = Make();
    ASSERT_TRUE(decal.CutTriangles(info, CEntityDecal::PlaceFrame(info, Hit, WallNormal), Matrix::Identity(), corner));
    EXPECT_NEAR(decal.GetLocalBox().min.y, WallY, 1e-5f) << "nothing on the floor";
    EXPECT_NEAR(decal.GetLocalBox().min.z, 1.95f, 2e-3f) << "the wall below the floor's line keeps its part";

    // A wall seen from behind, and triangles far from the hit, give nothing.
    const TDynArray<Vec3> behind = Soup({Vec3(-10, WallY, -10), Vec3(10, WallY, 10), Vec3(10, WallY, -10)});
    const TDynArray<Vec3> far = Soup({Vec3(5, WallY, 5), Vec3(6, WallY, 5), Vec3(6, WallY, 6)});
    for (const TDynArray<Vec3>* soup : {&behind, &far})
    {
        CEntityDecal& none = Make();
        EXPECT_FALSE(
            none.CutTriangles(info, CEntityDecal::PlaceFrame(info, Hit, WallNormal), Matrix::Identity(), *soup));
        unsigned triangles = 1;
        const UtilVertex* vertices = nullptr;
        none.GetTris(triangles, vertices);
        EXPECT_EQ(triangles, 0u);
    }
}

TEST_F(EntityDecalTest, DestroyFadesOrRemoves)
{
    const struct
    {
        float time;
        float step;
        int steps;
        float alpha; // after the steps
    } fades[] = {
        {2.0f, 1.0f, 1, 0.5f},
        {2.0f, 1.0f, 2, 0.0f},
        {0.0001f, 0.0005f, 1, 0.5f}, // at least 0.001 s
        {0.0001f, 0.0005f, 2, 0.0f},
    };
    for (const auto& c : fades)
    {
        SCOPED_TRACE(testing::Message() << c.time << " s, " << c.steps << " steps");
        CEntityDecal* decal = &Make();
        decal->Attach(m_world.Get());
        decal->Destroy(c.time);
        for (int i = 0; i < c.steps; ++i)
            decal->Tick(c.step);
        EXPECT_NEAR(decal->GetCommon().m_alpha, c.alpha, 1e-4f);
        EXPECT_TRUE(decal->IsAttached()) << "a faded decal stays until destroyed";
        EXPECT_EQ(decal->UsePostTransformTick(), 2);
        decal->Destroy(0.0f);
        EXPECT_FALSE(decal->IsAttached());
        EXPECT_EQ(decal->UsePostTransformTick(), 0);
        decal->Destroy(0.0f); // out of the world already: nothing
    }
}
} // namespace
