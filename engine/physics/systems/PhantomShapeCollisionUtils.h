#pragma once
// CPhantomShapeCollisionUtils: query shapes kept in the physics world by
// code, each with its own filter (the phantom layer against the layers of a
// mask), whose closest points (one per touched object) go to a script
// callback one by one. The utility is not part of the script API.
//
// Failure: nothing is reported; without a physics world a phantom stays out
// of any world and finds nothing. The callback's failure counts as false.
// Ownership: CreateShapePhantom hands the phantom to the caller, who gives
// it back to DestroyPhantom, which takes it out of the world and frees it
// with its kit phantom and filter. The kit phantom holds its shape.
// Threads: main thread only (script calls); the one collector serves one
// query at a time and holds no kit memory between queries.

#include "engine/physics/PhysicsCollisionPhantomCollector.h"
#include "platform/havok/KitMath.h"
#include "squirrel/host/ScriptObject.h"

#include <optional>

class hkpGroupFilter;
class hkpShape;
class hkpSimpleShapePhantom;

class CPhantomShapeCollisionUtils
{
public:
    struct CPhantom
    {
        hkpSimpleShapePhantom* m_phantom = nullptr;
        hkpGroupFilter* m_filter = nullptr;
    };

    static CPhantom* CreateShapePhantom(hkpShape* shape, const hkVector4f& position, const hkQuaternionf& rotation,
                                        int layerMask);
    static void DestroyPhantom(CPhantom* phantom);
    // Calls callback(agent, distance, position x, y, z, normal x, y, z) for
    // each touched object not of the ignored agent, in gathering order, until
    // it answers true or, with a hitLimit above 0, hitLimit calls were made.
    // Objects without an entity info are skipped.
    static void GetClosestPoints(CPhantom* phantom, const CScriptObject& callback, int ignoredAgent, int hitLimit);
    // A sphere of the radius at (x, y, z), unturned.
    static CPhantom* Script_CreateSphere(float x, float y, float z, float radius, int layerMask);

    // Made for a query and dropped after it, so that no kit memory outlives
    // the query.
    static std::optional<CPhysicsClosestPerOwnerCdPointCollector> s_collector;
};
