// The submerged volume of body shapes below a water plane, and its centre,
// against a reference the test computes on its own: each primitive (a box,
// or the subdivided octahedron of a sphere, built here from its points) as
// the convex hull of its corners, integrated column by column below the
// plane.
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsWaterPhantom.h"

#include "platform/havok/KitMath.h"
#include "platform/havok/KitShapes.h"

#include "tests/engine/physics/PublishedPhysicsWorld.h"
#include "tests/platform/havok/KitTestStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using PhysicsSubmergedVolume = CKitTest;

struct SResult
{
    float volume = 0.0f;
    Vec3 centre{};
};

// A convex solid as the planes (n, d) of its hull, n pointing out.
struct SHull
{
    std::vector<Vec4> planes;
    Vec3 min{}, max{};
};

SHull HullOf(const std::vector<Vec3>& points)
{
    SHull hull;
    hull.min = hull.max = points[0];
    for (const Vec3& p : points)
        for (int i = 0; i < 3; ++i)
        {
            hull.min[i] = std::min(hull.min[i], p[i]);
            hull.max[i] = std::max(hull.max[i], p[i]);
        }
    const size_t n = points.size();
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            for (size_t c = b + 1; c < n; ++c)
            {
                Vec3 normal = Cross(points[b] - points[a], points[c] - points[a]);
                if (normal.Length() < 1e-6f)
                    continue;
                normal = normal / normal.Length();
                const float d = -Dot(normal, points[a]);
                int above = 0, below = 0;
                for (const Vec3& p : points)
                {
                    const float s = Dot(normal, p) + d;
                    above += s > 1e-4f;
                    below += s < -1e-4f;
                }
                if (above == 0)
                    hull.planes.push_back(Vec4(normal.x, normal.y, normal.z, d));
                else if (below == 0)
                    hull.planes.push_back(Vec4(-normal.x, -normal.y, -normal.z, -d));
            }
    return hull;
}

std::vector<Vec3> BoxPoints(const Vec3& centre, const Vec3& half)
{
    std::vector<Vec3> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(centre + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z));
    return points;
}

// The octahedron of radius r and its edge midpoints pushed out to r.
std::vector<Vec3> SpherePoints(const Vec3& centre, float r)
{
    const float k = r / std::sqrt(2.0f);
    const std::vector<Vec3> corners = {{0, 0, r}, {0, 0, -r}, {-k, -k, 0}, {k, -k, 0}, {k, k, 0}, {-k, k, 0}};
    std::vector<Vec3> points = corners;
    for (size_t a = 0; a < corners.size(); ++a)
        for (size_t b = a + 1; b < corners.size(); ++b)
        {
            const Vec3 m = (corners[a] + corners[b]) * 0.5f;
            if (m.Length() > 1e-3f) // not the opposite corners
                points.push_back(m * (r / m.Length()));
        }
    for (Vec3& p : points)
        p += centre;
    return points;
}

// The hull's part below the world plane, the hull given in the frame t. The
// plane taken into the hull's frame is one more half-space of the part, and
// along each column of a grid over the hull's x-y extent the part is one
// exact interval of z.
SResult Integrate(const SHull& hull, const hkTransformf& t, const Vec4& plane)
{
    constexpr int N = 80;
    hkVector4f normal;
    normal.setRotatedInverseDir(t.getRotation(), hkVector4f(plane.x, plane.y, plane.z));
    const hkVector4f& o = t.getTranslation();
    std::vector<Vec4> planes = hull.planes;
    planes.push_back(Vec4(normal(0), normal(1), normal(2), plane.x * o(0) + plane.y * o(1) + plane.z * o(2) + plane.w));

    const Vec3 size = hull.max - hull.min;
    const double area = double(size.x) * size.y / (N * N);
    double volume = 0.0, sx = 0.0, sy = 0.0, sz = 0.0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
        {
            const float x = hull.min.x + size.x * (i + 0.5f) / N;
            const float y = hull.min.y + size.y * (j + 0.5f) / N;
            float lo = hull.min.z, hi = hull.max.z;
            for (const Vec4& h : planes) // inside: h.z * z + c <= 0
            {
                const float c = h.x * x + h.y * y + h.w;
                if (std::fabs(h.z) < 1e-7f)
                {
                    if (c > 0.0f)
                        hi = lo;
                    continue;
                }
                if (h.z > 0.0f)
                    hi = std::min(hi, -c / h.z);
                else
                    lo = std::max(lo, -c / h.z);
            }
            if (hi <= lo)
                continue;
            const double part = area * (hi - lo);
            volume += part;
            sx += part * x;
            sy += part * y;
            sz += part * 0.5 * (lo + hi);
        }
    SResult r;
    r.volume = float(volume);
    if (volume > 0.0)
    {
        hkVector4f w;
        w.setTransformedPos(t, hkVector4f(float(sx / volume), float(sy / volume), float(sz / volume)));
        r.centre = Vec3(w(0), w(1), w(2));
    }
    return r;
}

hkTransformf Pose(const Vec3& position, float angle, const hkVector4f& axis = hkVector4f(1, 0, 0))
{
    hkQuaternionf turn;
    turn.setAxisAngle(axis, angle);
    return hkTransformf(turn, hkVector4f(position.x, position.y, position.z));
}

Matrix MatrixOf(const hkTransformf& t)
{
    Matrix m;
    HavokTransformToMatrix(&m, t);
    return m;
}

Vec4 Plane(const Vec3& normal, float d)
{
    const float l = normal.Length();
    return Vec4(normal.x / l, normal.y / l, normal.z / l, d / l);
}

hkpShape* Box(const Vec3& half) { return new hkpBoxShape(hkVector4f(half.x, half.y, half.z), 0.0f); }

TEST_F(PhysicsSubmergedVolume, BoxAgainstTheLevelPlane)
{
    CPublishedPhysicsWorld world; // the water joins it, as in play
    CPhysicsWaterPhantom water(1, CPhysicsWaterPhantomInfo{});
    hkpShape* box = Box({1, 1, 1});
    const Vec4 plane(0, 0, 1, 0);
    struct SCase
    {
        const char* name;
        float z;
        float volume;
        Vec3 centre;
    };
    const SCase cases[] = {
        {"three quarters under", -0.5f, 6.0f, {0, 0, -0.75f}},
        {"above", 2.0f, 0.0f, {0, 0, 0}},
        {"deep under", -5.0f, 8.0f, {0, 0, -5.0f}},
        {"lowest corners 0.00005 under: dry", 0.99995f, 0.0f, {0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vec3 centre(7, 7, 7);
        const float v =
            water.ComputeClippedVolume(centre, Matrix::Translation({0, 0, c.z}), hkVector4f(0, 0, 0, 0), box, plane);
        EXPECT_NEAR(v, c.volume, 1e-4f);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-4f);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-4f);
    }
    box->removeReference();
}

TEST_F(PhysicsSubmergedVolume, EachShapeKindUnderAcrossAndAbove)
{
    CPublishedPhysicsWorld world; // the water joins it, as in play
    CPhysicsWaterPhantom water(1, CPhysicsWaterPhantomInfo{});
    const Vec3 com(0.2f, -0.1f, 0.3f); // the primitive stands around the centre of mass
    const hkTransformf childPose = Pose({0.5f, 0.0f, -0.4f}, 0.6f, hkVector4f(0, 1, 0));
    struct SCase
    {
        const char* name;
        std::function<hkpShape*()> make;
        // The reference solids (in the frame combined with the child pose
        // when nested) and the factor on the volume.
        std::vector<std::vector<Vec3>> solids;
        bool nested;
        float factor;
    };
    std::vector<hkVector4f> hullPoints = {{-1, -0.5f, -0.3f}, {1, 0.5f, 0.3f}, {0.2f, 0.4f, -0.3f}, {-1, 0.5f, 0.3f}};
    const SCase cases[] = {
        {"box",
         [] {
             return Box({1, 0.5f, 0.75f});
         },
         {BoxPoints(com, {1, 0.5f, 0.75f})},
         false,
         1.0f},
        {"closed sphere", [] { return new hkpSphereShape(1.5f); }, {SpherePoints(com, 1.5f)}, false, 1.0f},
        {"cylinder: its box, pi/4",
         [] { return new hkpCylinderShape(hkVector4f(0, 0, -1), hkVector4f(0, 0, 1), 0.5f, 0.0f); },
         {BoxPoints(com, {0.5f, 0.5f, 1})},
         false,
         0.7853982f},
        {"capsule: its box, 5pi/24",
         [] { return new hkpCapsuleShape(hkVector4f(0, 0, -1), hkVector4f(0, 0, 1), 0.5f); },
         {BoxPoints(com, {0.5f, 0.5f, 1.5f})},
         false,
         0.65449846f},
        {"hull: its box",
         [&]
         {
             hkArray<hkVector4f> points;
             for (const hkVector4f& p : hullPoints)
                 points.pushBack(p);
             return new hkpConvexVerticesShape(points, 0.0f);
         },
         {BoxPoints(com, {1, 0.5f, 0.3f})},
         false,
         1.0f},
        {"list of a box and a sphere",
         []
         {
             hkpShape* children[] = {Box({0.5f, 0.5f, 0.5f}), new hkpSphereShape(1.0f)};
             hkpShape* list = new hkpListShape(children, 2);
             for (hkpShape* child : children)
                 child->removeReference();
             return list;
         },
         {BoxPoints(com, {0.5f, 0.5f, 0.5f}), SpherePoints(com, 1.0f)},
         false,
         1.0f},
        {"transform of a box",
         [&]
         {
             hkpShape* child = Box({0.6f, 0.4f, 0.8f});
             hkpShape* shape = new hkpTransformShape(child, childPose);
             child->removeReference();
             return shape;
         },
         {BoxPoints(com, {0.6f, 0.4f, 0.8f})},
         true,
         1.0f},
    };
    const hkTransformf body = Pose({1.0f, -2.0f, 3.0f}, 0.4f);
    struct SPlane
    {
        const char* name;
        Vec4 plane;
    };
    const SPlane planes[] = {
        {"under", Plane({0, 0, 1}, -10.0f)},
        {"across a tilted plane", Plane({0.3f, -0.2f, 1}, -3.1f)},
        {"across the level", Plane({0, 0, 1}, -2.8f)},
        {"above", Plane({0, 0, 1}, 4.0f)},
    };
    for (const SCase& c : cases)
        for (const SPlane& p : planes)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            hkTransformf frame = body;
            if (c.nested)
                frame.setMul(body, childPose);
            SResult expected;
            Vec3 weighted{};
            float full = 0.0f;
            for (const std::vector<Vec3>& solid : c.solids)
            {
                const SHull hull = HullOf(solid);
                const SResult part = Integrate(hull, frame, p.plane);
                expected.volume += part.volume * c.factor;
                weighted += part.centre * part.volume;
                full += Integrate(hull, frame, Plane({0, 0, 1}, -100.0f)).volume * c.factor;
            }
            if (expected.volume > 0.0f)
                expected.centre = weighted / (expected.volume / c.factor);

            hkpShape* shape = c.make();
            Vec3 centre(7, 7, 7);
            const float v =
                water.ComputeClippedVolume(centre, MatrixOf(body), hkVector4f(com.x, com.y, com.z), shape, p.plane);
            shape->removeReference();
            EXPECT_NEAR(v, expected.volume, 0.02f * full);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(centre[i], expected.centre[i], 0.03f) << "axis " << i;
        }
}

TEST_F(PhysicsSubmergedVolume, ListCentreIsTheWetChildrensMean)
{
    CPublishedPhysicsWorld world; // the water joins it, as in play
    CPhysicsWaterPhantom water(1, CPhysicsWaterPhantomInfo{});
    // Two boxes side by side in transforms: 8 at x = -3, 1 at x = 2.
    auto placed = [](hkpShape* child, float x)
    {
        hkpShape* shape = new hkpTransformShape(child, Pose({x, 0, 0}, 0.0f));
        child->removeReference();
        return shape;
    };
    hkpShape* children[] = {placed(Box({1, 1, 1}), -3.0f), placed(Box({0.5f, 0.5f, 0.5f}), 2.0f)};
    hkpShape* list = new hkpListShape(children, 2);
    for (hkpShape* child : children)
        child->removeReference();

    Vec3 centre;
    EXPECT_NEAR(water.ComputeClippedVolume(centre, Matrix::Translation({0, 0, -5}), hkVector4f(0, 0, 0, 0), list,
                                           Vec4(0, 0, 1, 0)),
                9.0f, 1e-4f);
    EXPECT_NEAR(centre.x, (8.0f * -3.0f + 1.0f * 2.0f) / 9.0f, 1e-4f);
    EXPECT_NEAR(centre.z, -5.0f, 1e-4f);

    // Only the big box reaches below z = -0.8 when the list stands at 0.
    EXPECT_NEAR(
        water.ComputeClippedVolume(centre, Matrix::Identity(), hkVector4f(0, 0, 0, 0), list, Vec4(0, 0, 1, 0.8f)),
        4.0f * 0.2f, 1e-4f);
    EXPECT_NEAR(centre.x, -3.0f, 1e-4f);
    EXPECT_NEAR(centre.z, -0.9f, 1e-4f);
    list->removeReference();
}

// An octahedron face left in place of its centre triangle would cut into
// the sphere and leave its surface open: the closed surface's volume is that
// of the hull of its 30 points.
TEST_F(PhysicsSubmergedVolume, SphereSurfaceIsClosedAndFacesOut)
{
    hkGeometry geometry;
    CPhysicsWaterPhantom::CreateSphereGeometry(geometry, hkVector4f(1, 2, 3), 2.0f);
    ASSERT_EQ(geometry.m_vertices.getSize(), 30);
    ASSERT_EQ(geometry.m_triangles.getSize(), 32);
    // Every edge (between vertex positions; faces make their own midpoints)
    // is shared by exactly two triangles, once each way.
    int same[30];
    for (int i = 0; i < 30; ++i)
    {
        same[i] = i;
        for (int j = 0; j < i && same[i] == i; ++j)
            if (geometry.m_vertices[i].equals3(geometry.m_vertices[j], 1e-5f))
                same[i] = j;
    }
    int edges[30][30] = {};
    for (int i = 0; i < 32; ++i)
    {
        const hkGeometry::Triangle& t = geometry.m_triangles[i];
        ++edges[same[t.m_a]][same[t.m_b]];
        ++edges[same[t.m_b]][same[t.m_c]];
        ++edges[same[t.m_c]][same[t.m_a]];
        EXPECT_EQ(t.m_material, -1);
    }
    for (int a = 0; a < 30; ++a)
        for (int b = 0; b < 30; ++b)
            if (edges[a][b])
            {
                EXPECT_EQ(edges[a][b], 1);
                EXPECT_EQ(edges[b][a], 1) << a << "-" << b;
            }
    Vec3 centre;
    const float v =
        CPhysicsWaterPhantom::ComputeClippedVolume(centre, Matrix::Identity(), geometry, Plane({0, 0, 1}, -50.0f));
    const SResult hull =
        Integrate(HullOf(SpherePoints({1, 2, 3}, 2.0f)), hkTransformf::getIdentity(), Plane({0, 0, 1}, -50.0f));
    EXPECT_NEAR(v, hull.volume, 0.01f * hull.volume);
    EXPECT_NEAR(centre.x, 1.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 2.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 3.0f, 1e-4f);
}
} // namespace
