#pragma once
// CPhysicsWaterPhantom: the water volume's measures of kit shapes. For now
// the static volume estimate that the physics-kit resource stores on every
// movable body (for buoyancy): spheres exactly, boxes by their half extents,
// cylinders, capsules and convex hulls from their local bounding box (the
// cylinder's and capsule's with the factors of their inscribed solids),
// lists as the sum of their children and transform wrappers as their child.
//
// Failure: none reported. Every other shape kind (meshes, trees, height
// fields) and a null shape count as having no volume, 0; callers divide by
// the estimate only when it is positive.
//
// Threads: keeps nothing between calls; any thread may call it on a shape no
// one changes.

class hkpShape;

class CPhysicsWaterPhantom
{
public:
    static float ComputeVolume(const hkpShape* shape);
};
