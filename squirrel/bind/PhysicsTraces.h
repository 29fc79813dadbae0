#pragma once
// SquirrelBind::CPhysicsManager's ray casts (script class QPhysic) and the
// script class CPhysicsContactInfo that reads one hit. Trace and TraceWater
// answer a new record owned by its script instance; TraceMulti and
// TraceMultiSorted (nearest first) refill one manager-wide hit list, read by
// index with GetTraceMultiContactInfo. Every cast also meets the level's
// static obstacles (layer 0x10000), whatever the mask.
//
// QPhysic holds every physics query of the manager, registered here in one
// run. The readers of CPhysicsContactInfo take the record as their first
// argument, whatever they are called on: HitNormal answers the normal's
// rotation (a CPPQuat), HitNormalVector a copy of the normal (a CPPVec),
// HitPos a CPPVec (of the class CContactPosition, derived from CPPVec) that
// is the record's own position: writing it changes the record, and it keeps
// the record's instance alive.
//
// Failure: a miss answers a record whose Hit is false (no entity, bone -1);
// an index outside the list answers such a default record; without a
// physics world every cast misses. A reader given no record raises "Invalid
// Instance Type". Nothing is logged.
// Threads: the thread that runs the VM; the hit list has no lock.

#include "core/base/DynArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/SqPlusDispatch.h"

class CPhysicsContactInfo;

namespace SquirrelBind
{
namespace CPhysicsManager
{
// The native side of QPhysic, which holds static functions only.
struct SPhysicClass
{
};

CPhysicsContactInfo Trace(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials);
int TraceMulti(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials);
int TraceMultiSorted(float x1, float y1, float z1, float x2, float y2, float z2, unsigned mask, bool materials);
// The hits of the latest multi-hit cast.
const TDynArray<CPhysicsContactInfo>& ContactInfos();
// Sorts hits nearest to from first.
void SortHits(TDynArray<CPhysicsContactInfo>& hits, const Vec3& from);

// Registers CPhysicsContactInfo (with its position view) and QPhysic.
void RegisterTraces();
} // namespace CPhysicsManager
} // namespace SquirrelBind
