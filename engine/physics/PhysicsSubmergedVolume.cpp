// The water volume's measures of body shapes: the volume estimate, and the
// clipping by the water plane, where each shape becomes a closed triangle
// surface around the body's centre of mass and the part below the plane is
// summed as signed tetrahedra over a reference point on the plane, so the
// flat cap of the cut adds nothing.

#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsWaterPhantom.h"
#include "platform/havok/KitShapes.h"

#include <memory>

namespace
{
// Used only to choose the reference vertex, so a surface that merely touches the water counts as
// dry. The triangles themselves are split at distance 0.
constexpr float DryDistance = -1e-4f; // a vertex is wet below this
constexpr float MinVolume = 1e-4f;
// Distances that fit on the stack; the box has 8 vertices and the sphere 30, so neither needs the
// heap.
constexpr int LocalDistances = 64;

// The tetrahedron over (A, B, C) and R: its signed volume, its weighted
// centroid added to the accumulator.
float TetrahedronVolume(Vec3& accumulator, const Vec3& R, const Vec3& A, const Vec3& B, const Vec3& C)
{
    // Positive when the triangle is wound counter-clockwise seen from outside and R lies behind
    // it, negative when R lies in front. The signs let the parts outside the body cancel. For A at
    // the origin, B = (1, 0, 0), C = (0, 1, 0) and R = (0, 0, -1) the result is 1/6.
    const float v = Dot(Cross(C - A, B - A), R - A) / 6.0f;
    accumulator += (A + B + C + R) * (0.25f * v);
    return v;
}

// Half the size of the shape's own bounding box.
hkVector4f LocalHalfSize(const hkpShape* shape)
{
    // Only the size is kept. Where the box lies relative to the shape's origin is lost, and the
    // caller supplies the centre.
    hkAabb box;
    shape->getAabb(hkTransformf::getIdentity(), 0.0f, box);
    hkVector4f half;
    half.setSub(box.m_max, box.m_min);
    half.mul(0.5f);
    half(3) = 0.0f;
    return half;
}

// 4/3 pi.
constexpr float SphereFactor = 4.1887903f;

// The volume of the shape's own box.
float LocalBoxVolume(const hkpShape* shape)
{
    const hkVector4f half = LocalHalfSize(shape);
    return 8.0f * half(0) * half(1) * half(2);
}
} // namespace

// Estimates the whole volume from the shape type, without regard to water. Sphere and box are
// exact; cylinder and capsule scale their bounding box by a factor, and convex vertices count as
// the full box. A null shape or an unlisted type gives 0.
float CPhysicsWaterPhantom::ComputeVolume(const hkpShape* shape)
{
    if (!shape)
        return 0.0f;
    switch (shape->getType())
    {
        case hkcdShapeType::SPHERE:
        {
            const float r = static_cast<const hkpSphereShape*>(shape)->getRadius();
            return SphereFactor * r * r * r;
        }
        case hkcdShapeType::CYLINDER: return LocalBoxVolume(shape) * CylinderFactor;
        case hkcdShapeType::BOX:
        {
            const hkVector4f& half = static_cast<const hkpBoxShape*>(shape)->getHalfExtents();
            // Half extents of 1, 2 and 3 give 8 * 6 = 48.
            return 8.0f * half(0) * half(1) * half(2);
        }
        case hkcdShapeType::CAPSULE: return LocalBoxVolume(shape) * CapsuleFactor;
        case hkcdShapeType::CONVEX_VERTICES: return LocalBoxVolume(shape);
        case hkcdShapeType::LIST:
        {
            const hkpListShape* list = static_cast<const hkpListShape*>(shape);
            float volume = 0.0f;
            // Children are simply added, so where two overlap the shared space counts twice.
            for (hkpShapeKey key = list->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = list->getNextKey(key))
                volume += ComputeVolume(list->getChildShape(key));
            return volume;
        }
        case hkcdShapeType::TRANSFORM:
            // Moving or turning a child does not change its volume, so the wrapper's transform is
            // not needed.
            return ComputeVolume(static_cast<const hkpTransformShape*>(shape)->getChildShape());
        default: return 0.0f;
    }
}

// Sums the part of one triangle below the plane, as tetrahedra over R. The caller must pass P1 and
// P2 strictly on opposite sides (d1 * d2 < 0); P3 may be anywhere, even on the plane. Each branch
// keeps the winding of P1, P2, P3, or the signed volumes would no longer add up.
float CPhysicsWaterPhantom::ClippedTetrahedronVolume(Vec3& centreAccumulator, const Vec3& R, Vec3 P1, Vec3 P2, Vec3 P3,
                                                     float d1, float d2, float d3)
{
    // The crossing point by linear interpolation: d1 = -1 and d2 = 3 give -1 / -4, a quarter of
    // the way from P1 to P2. Opposite signs keep the divisor from being zero.
    const Vec3 x12 = P1 + (P2 - P1) * (d1 / (d1 - d2));
    Vec3& acc = centreAccumulator;
    if (d1 < 0.0f)
    {
        if (d3 < 0.0f)
        {
            // P1 and P3 are wet, so the wet part is the quad P1, x12, x23, P3, split into two
            // triangles.
            const Vec3 x23 = P2 + (P3 - P2) * (d2 / (d2 - d3));
            return TetrahedronVolume(acc, R, P1, x12, x23) + TetrahedronVolume(acc, R, P1, x23, P3);
        }
        // Only P1 is wet. With d3 = 0 the fraction is 1 and x13 falls on P3.
        const Vec3 x13 = P1 + (P3 - P1) * (d1 / (d1 - d3));
        return TetrahedronVolume(acc, R, P1, x12, x13);
    }
    if (d3 < 0.0f)
    {
        // P2 and P3 are wet: the quad x12, P2, P3, x13, again as two triangles.
        const Vec3 x13 = P1 + (P3 - P1) * (d1 / (d1 - d3));
        return TetrahedronVolume(acc, R, x12, P2, P3) + TetrahedronVolume(acc, R, x12, P3, x13);
    }
    const Vec3 x23 = P2 + (P3 - P2) * (d2 / (d2 - d3));
    return TetrahedronVolume(acc, R, x12, P2, x23);
}

// Measures the wet part of a closed surface whose triangles wind outward. The work is done in the
// surface's own frame, so the plane is moved once instead of each vertex, and only the centre goes
// back to the world. The plane's normal must have unit length, since the results are used as
// distances.
float CPhysicsWaterPhantom::ComputeClippedVolume(Vec3& centre, const Matrix& transform, const hkGeometry& geometry,
                                                 const Vec4& plane)
{
    hkTransformf t;
    MatrixToHavokTransform(transform, t);
    // The plane in the surface's own frame.
    const hkVector4f worldNormal(plane.x, plane.y, plane.z);
    hkVector4f localNormal;
    localNormal.setRotatedInverseDir(t.getRotation(), worldNormal);
    const Vec3 n = HavokVectorToVec3(localNormal);
    // For normal (0, 0, 1), w = -10 and a body at z = 9 this is -1, so a vertex at local z = 0.5
    // gets -0.5 and is under water.
    const float d = worldNormal.dot3(t.getTranslation()) + plane.w;

    const int count = geometry.m_vertices.getSize();
    float local[LocalDistances];
    std::unique_ptr<float[]> heap;
    float* distances = local;
    if (count > LocalDistances)
    {
        heap.reset(new float[count > 128 ? count : 128]);
        distances = heap.get();
    }

    centre = Vec3(0.0f, 0.0f, 0.0f);
    int reference = -1;
    for (int i = 0; i < count; ++i)
    {
        distances[i] = Dot(n, HavokVectorToVec3(geometry.m_vertices[i])) + d;
        if (distances[i] < DryDistance)
            reference = i;
    }
    if (reference < 0)
        return 0.0f;
    // Drops the wet vertex onto the plane. With R in the plane, the missing cap would only form
    // tetrahedra of zero volume. For a fully submerged body R lies outside it, and the signed sum
    // over the closed surface still gives its volume.
    const Vec3 R = HavokVectorToVec3(geometry.m_vertices[reference]) - n * distances[reference];

    Vec3 acc(0.0f, 0.0f, 0.0f);
    float total = 0.0f;
    for (int i = 0; i < geometry.m_triangles.getSize(); ++i)
    {
        const hkGeometry::Triangle& tri = geometry.m_triangles[i];
        const Vec3 A = HavokVectorToVec3(geometry.m_vertices[tri.m_a]);
        const Vec3 B = HavokVectorToVec3(geometry.m_vertices[tri.m_b]);
        const Vec3 C = HavokVectorToVec3(geometry.m_vertices[tri.m_c]);
        const float dA = distances[tri.m_a];
        const float dB = distances[tri.m_b];
        const float dC = distances[tri.m_c];
        // The vertices are rotated, never swapped, so that the crossing edge comes first and the
        // winding stays. If A and C are on opposite sides but A and B are not, the order is C, A,
        // B.
        if (dA * dB < 0.0f)
            total += ClippedTetrahedronVolume(acc, R, A, B, C, dA, dB, dC);
        else if (dA * dC < 0.0f)
            total += ClippedTetrahedronVolume(acc, R, C, A, B, dC, dA, dB);
        else if (dB * dC < 0.0f)
            total += ClippedTetrahedronVolume(acc, R, B, C, A, dB, dC, dA);
        else if (dA < 0.0f || dB < 0.0f || dC < 0.0f)
            total += TetrahedronVolume(acc, R, A, B, C);
    }
    // Also guards the division below; centre is still the origin here.
    if (total <= MinVolume)
        return 0.0f;

    const Vec3 localCentre = acc / total;
    hkVector4f worldCentre;
    worldCentre.setTransformedPos(t, hkVector4f(localCentre.x, localCentre.y, localCentre.z));
    centre = HavokVectorToVec3(worldCentre);
    return total;
}

// Turns the shape into triangles and clips those; lists and transforms recurse to their children.
// Primitives are rebuilt in m_geometry, which each call overwrites, so calls on one phantom must
// not overlap. For a null shape or an unlisted type the answer is 0 and centre is left untouched.
float CPhysicsWaterPhantom::ComputeClippedVolume(Vec3& centre, const Matrix& transform,
                                                 const hkVector4f& localCentreOfMass, const hkpShape* shape,
                                                 const Vec4& plane)
{
    if (!shape)
        return 0.0f;
    float factor = 1.0f;
    switch (shape->getType())
    {
        case hkcdShapeType::SPHERE:
            CreateSphereGeometry(m_geometry, localCentreOfMass, static_cast<const hkpSphereShape*>(shape)->getRadius());
            break;
        case hkcdShapeType::BOX:
            CreateBoxGeometry(m_geometry, localCentreOfMass, static_cast<const hkpBoxShape*>(shape)->getHalfExtents());
            break;
        case hkcdShapeType::CYLINDER:
        case hkcdShapeType::CAPSULE:
        case hkcdShapeType::CONVEX_VERTICES:
            // The bounding box stands in for these shapes. The factor scales only the volume; the
            // centre stays that of the clipped box.
            factor = shape->getType() == hkcdShapeType::CYLINDER  ? CylinderFactor
                     : shape->getType() == hkcdShapeType::CAPSULE ? CapsuleFactor
                                                                  : 1.0f;
            CreateBoxGeometry(m_geometry, localCentreOfMass, LocalHalfSize(shape));
            break;
        case hkcdShapeType::LIST:
        {
            const auto* list = static_cast<const hkpListShape*>(shape);
            centre = Vec3(0.0f, 0.0f, 0.0f);
            Vec3 weighted(0.0f, 0.0f, 0.0f);
            float total = 0.0f;
            for (hkpShapeKey key = list->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = list->getNextKey(key))
            {
                Vec3 childCentre(0.0f, 0.0f, 0.0f);
                const float v =
                    ComputeClippedVolume(childCentre, transform, localCentreOfMass, list->getChildShape(key), plane);
                // Centres are weighted by wet volume: volumes 1 and 3 with centres at z = 0 and z
                // = 4 give z = 3. A dry child adds nothing.
                weighted += childCentre * v;
                total += v;
            }
            if (total > 0.0f)
                centre = weighted / total;
            return total;
        }
        case hkcdShapeType::TRANSFORM:
        {
            const auto* wrapper = static_cast<const hkpTransformShape*>(shape);
            hkTransformf body;
            MatrixToHavokTransform(transform, body);
            hkTransformf combined;
            // The wrapper's transform applies first and the body's second; the reverse order would
            // turn the child's offset wrongly.
            combined.setMul(body, wrapper->getTransform());
            Matrix childTransform;
            HavokTransformToMatrix(&childTransform, combined);
            centre = Vec3(0.0f, 0.0f, 0.0f);
            return ComputeClippedVolume(centre, childTransform, localCentreOfMass, wrapper->getChildShape(), plane);
        }
        default: return 0.0f;
    }
    return ComputeClippedVolume(centre, transform, m_geometry, plane) * factor;
}

void CPhysicsWaterPhantom::CreateBoxGeometry(hkGeometry& geometry, const hkVector4f& centre, const hkVector4f& half)
{
    geometry.m_vertices.setSize(8);
    for (int i = 0; i < 8; ++i)
    {
        // The bits of the index choose the corner: 4 for x, 2 for y, 1 for z. Corner 6 is (+, +,
        // -). The triangle table relies on this numbering.
        const float sx = (i & 4) ? 1.0f : -1.0f;
        const float sy = (i & 2) ? 1.0f : -1.0f;
        const float sz = (i & 1) ? 1.0f : -1.0f;
        geometry.m_vertices[i].set(centre(0) + sx * half(0), centre(1) + sy * half(1), centre(2) + sz * half(2));
    }
    // Two triangles per side, each counter-clockwise seen from outside. A reversed one would
    // subtract volume instead of adding it.
    static constexpr int Triangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {6, 3, 7}, {6, 2, 3}, {4, 6, 5}, {6, 7, 5},
                                             {4, 5, 0}, {0, 5, 1}, {5, 7, 1}, {7, 3, 1}, {0, 6, 4}, {0, 2, 6}};
    geometry.m_triangles.setSize(12);
    for (int i = 0; i < 12; ++i)
        geometry.m_triangles[i].set(Triangles[i][0], Triangles[i][1], Triangles[i][2], -1);
}

// Builds an octahedron and splits each of its 8 faces into 4, giving 32 triangles. The vertices
// are the 6 corners plus 3 midpoints per face, 30 in all; faces sharing an edge hold their own
// copy of its midpoint. The result lies inside the true sphere, so its volume is a little smaller.
void CPhysicsWaterPhantom::CreateSphereGeometry(hkGeometry& geometry, const hkVector4f& centre, float radius)
{
    // Puts the four corners around the middle at the radius: for radius 1, k is about 0.707 and
    // (k, k, 0) has length 1.
    const float k = radius / 1.4142135f;
    geometry.m_vertices.setSize(30);
    geometry.m_vertices[0].set(0.0f, 0.0f, radius);
    geometry.m_vertices[1].set(0.0f, 0.0f, -radius);
    geometry.m_vertices[2].set(-k, -k, 0.0f);
    geometry.m_vertices[3].set(k, -k, 0.0f);
    geometry.m_vertices[4].set(k, k, 0.0f);
    geometry.m_vertices[5].set(-k, k, 0.0f);
    static constexpr int Faces[8][3] = {{0, 3, 4}, {0, 4, 5}, {0, 5, 2}, {0, 2, 3},
                                        {1, 4, 3}, {1, 5, 4}, {1, 2, 5}, {1, 3, 2}};
    geometry.m_triangles.setSize(32);
    // The midpoint of two corners pushed out to the radius.
    auto midpoint = [&](int index, int p, int q)
    {
        hkVector4f m;
        m.setInterpolate(geometry.m_vertices[p], geometry.m_vertices[q], 0.5f);
        const float length = m.length3();
        if (length > 0.0f)
            m.mul(radius / length);
        m(3) = 0.0f;
        geometry.m_vertices[index] = m;
    };
    for (int i = 0; i < 8; ++i)
    {
        const int a = Faces[i][0], b = Faces[i][1], c = Faces[i][2];
        // Face 0 owns vertices 6 to 8 and face 7 owns 27 to 29, so no two faces write the same
        // slot.
        const int ab = 6 + 3 * i, bc = 7 + 3 * i, ac = 8 + 3 * i;
        midpoint(ab, a, b);
        midpoint(bc, b, c);
        midpoint(ac, a, c);
        // Each face gives way to its centre triangle, so the surface is closed.
        geometry.m_triangles[i].set(ab, bc, ac, -1);
        geometry.m_triangles[8 + 3 * i].set(a, ab, ac, -1);
        geometry.m_triangles[9 + 3 * i].set(ab, b, bc, -1);
        geometry.m_triangles[10 + 3 * i].set(bc, c, ac, -1);
    }
    // The centre is added last because midpoint measures lengths from the origin.
    for (int i = 0; i < 30; ++i)
        geometry.m_vertices[i].add(centre);
    // Adding the centre may have brought in its fourth component, so it is cleared.
    for (int i = 0; i < 30; ++i)
        geometry.m_vertices[i](3) = 0.0f;
}
