#pragma once
// CPhysicsWaterPhantom: one water volume, a box-shaped caching phantom in
// the physics world whose top face is the water surface. Each update it
// tags the bodies inside with (identifier << 16) | stamp, raises a splash
// when a body comes in from out of the water, and pushes the buoyant bodies
// up by the weight of the water they displace, drags them toward the flow
// and damps their spin. A volume whose bodies all sleep and that has not
// moved only keeps their tags current.
//
// It also measures kit shapes: the static volume estimate that the
// physics-kit resource stores on every movable body, and the clipped
// (submerged) volume of a shape below a plane with the centre of that part.
// The clipping replaces the shape by a closed triangle surface around the
// body's centre of mass (a box, or a subdivided octahedron for spheres) and
// sums signed tetrahedra over it; the estimate and the clipping know
// spheres, cylinders, boxes, capsules, convex hulls, lists and transform
// wrappers.
//
// Failure: none reported. Every other shape kind (meshes, trees, height
// fields) and a null shape count as having no volume, 0; a submerged volume
// of 1e-4 or less is 0 with the centre at the origin; callers divide by the
// estimate only when it is positive.
//
// With surface effects the volume files its world box in the water
// renderer's particle areas (through the physics world host) while it lives,
// and, while the renderer is enabled, floats the bodies on the renderer's
// waves at their centres of mass instead of its flat surface.
//
// Ownership: the kit world holds the phantom, the phantom its box shape;
// destroying the volume takes the phantom out of the world and removes its
// water-renderer registration.
// Threads: everything on the main thread between steps, but ComputeVolume,
// which keeps nothing and may run anywhere on a shape no one changes.

#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsPhantom.h"
#include "platform/havok/KitGeometry.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CPhysicsWater;
class hkpBoxShape;
class hkpCachingShapePhantom;
class hkpRigidBody;
class hkpShape;

// The creation record of a volume, in the order of the script call's
// arguments' meaning.
struct CPhysicsWaterPhantomInfo
{
    int m_agentId = -1;                             // receives the volume's events
    Vec3 m_halfExtents{};                           // of the water box
    Vec3 m_position{};                              // centre of the box
    Quaternion m_rotation = Quaternion::Identity(); // of the box
    Vec3 m_flow{};                                  // in the box's own frame
    float m_density = 0.0f;                         // 0: no buoyancy; negative: relative to the body
    float m_linearDrag = 0.0f;                      // per unit of displaced mass
    float m_angularDrag = 0.0f;
    bool m_surfaceEffects = false; // surface rendering and waves
};

class CPhysicsWaterPhantom : public IPhantom
{
public:
    enum EFlags : uint8_t
    {
        FLAG_BUSY = 1,
        FLAG_ENABLED = 2,
        FLAG_FLOWING = 4,
        FLAG_BUOYANT = 8,
        FLAG_RELATIVE_DENSITY = 16,
        FLAG_SURFACE_EFFECTS = 32,
        FLAG_MOVED = 64,
    };

    // Builds the volume and adds its phantom to the physics world (none when
    // GPhysicsWorld is null).
    CPhysicsWaterPhantom(uint16_t id, const CPhysicsWaterPhantomInfo& info);
    ~CPhysicsWaterPhantom() override;
    CPhysicsWaterPhantom(const CPhysicsWaterPhantom&) = delete;
    CPhysicsWaterPhantom& operator=(const CPhysicsWaterPhantom&) = delete;

    int GetPhantomType() const override { return PHANTOM_WATER; }
    int GetAgentId() const override { return m_agentId; }
    uint16_t GetId() const { return m_id; }

    // Moves the volume unless the transform is the current one within 0.001;
    // recomputes the surface plane and makes the next update run in full.
    void SetTransform(const Quaternion& rotation, const Vec3& position);
    void SetEnabled(bool enabled);
    // Stored as given; the flags stay as they were.
    void SetDensity(float density) { m_density = density; }
    // World space, stored as given; the flags stay as they were.
    void SetFlow(const Vec3& flow) { m_flow = flow; }
    // Resizes the water box; the surface plane and the water-renderer
    // registration stay as they were. Bodies that the new box takes in are
    // found after the next step.
    void SetHalfExtents(const Vec3& halfExtents);

    // Tags, splashes and buoyancy for this step (see the top of this file).
    void Update(CPhysicsWater* water);

    const Vec4& GetSurfacePlane() const { return m_surfacePlane; }
    const Vec3& GetFlow() const { return m_flow; }
    float GetDensity() const { return m_density; }
    uint8_t GetFlags() const { return m_flags; }
    hkpCachingShapePhantom* GetKitPhantom() const { return m_phantom; }

    // The volume estimate of a shape.
    static float ComputeVolume(const hkpShape* shape);
    // The submerged volume of a shape whose body has the transform and local
    // centre of mass, below the plane (n, d); centre gets the world position
    // of the submerged part's centre. Uses the scratch geometry.
    float ComputeClippedVolume(Vec3& centre, const Matrix& transform, const hkVector4f& localCentreOfMass,
                               const hkpShape* shape, const Vec4& plane);
    // The same for a closed surface given in the transform's local frame.
    static float ComputeClippedVolume(Vec3& centre, const Matrix& transform, const hkGeometry& geometry,
                                      const Vec4& plane);
    // The signed volume a triangle crossing the plane (d1 * d2 < 0) adds
    // over R, its share of the centre added to centreAccumulator.
    static float ClippedTetrahedronVolume(Vec3& centreAccumulator, const Vec3& R, Vec3 P1, Vec3 P2, Vec3 P3, float d1,
                                          float d2, float d3);
    static void CreateBoxGeometry(hkGeometry& geometry, const hkVector4f& centre, const hkVector4f& half);
    // A closed 32-triangle sphere-like surface (a subdivided octahedron).
    static void CreateSphereGeometry(hkGeometry& geometry, const hkVector4f& centre, float radius);

    // pi/4 (a cylinder in its box) and 5pi/24 (a capsule in its box).
    static constexpr float CylinderFactor = 0.7853982f;
    static constexpr float CapsuleFactor = 0.65449846f;

private:
    void ComputeSurfacePlane(const Quaternion& rotation, const Vec3& position, float halfExtentZ);
    // Buoyancy, drag and spin damping for one body inside.
    void PushBody(hkpRigidBody* body);

    // Fields in this order.
    hkGeometry m_geometry;                       // scratch of the clipping
    hkpCachingShapePhantom* m_phantom = nullptr; // held by the kit world
    hkpBoxShape* m_box = nullptr;                // held by the phantom
    uint16_t m_id;
    int m_agentId;
    Vec3 m_flow;         // world space
    Vec4 m_surfacePlane; // unit normal, distance
    float m_linearDrag;
    float m_angularDrag;
    float m_density;
    uint16_t m_lastStamp = 0;
    uint8_t m_flags = 0;
};
