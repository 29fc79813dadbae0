#pragma once
// SquirrelBind::CRandom (the scripts' QRandom): numbers from the engine's
// generator GRand, and random directions around a normal drawn from the C
// library's rand. SquirrelBind::CDecal (QDecal): decals spawned from a ray
// hit on world geometry or on a skinned mesh, commanded and removed; the
// script class CDecalInfo is the decal description that the spawns read.
//
// Failure: results only (0 or -1), apart from the two size errors a world
// decal logs ("ERROR: decal sizeX %s = 0\n", "ERROR: decal sizeY %s = 0\n");
// a CDecalInfo made with an argument raises "Invalid CDecalInfo Constructor
// arguments".
// Threads: the thread that runs the VM.

#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CDecalInfo;
class CEntity;
class CPhysicsContactInfo;

namespace SquirrelBind
{
namespace CRandom
{
int Hash();
bool RandomBool();
int Random(int minimum, int maximum);
float RandomFloat();
float RandomFloatRange(float a, float b);
// The normal tilted by an angle in [minTilt, maxTilt] away from itself, then
// turned by one in [minTurn, maxTurn] about itself (radians).
Vec3 RandomVecFromNormalNative(const Vec3& normal, float minTilt, float maxTilt, float minTurn, float maxTurn);
// The same for a normal given as x, y, z (a CPPVec to scripts).
Vec3 RandomVecFromNormal(float x, float y, float z, float minTilt, float maxTilt, float minTurn, float maxTurn);
} // namespace CRandom

namespace CDecal
{
// A world decal's entity id, or 0; 0 also for a skinned-mesh hit.
unsigned Spawn(CDecalInfo* info, CPhysicsContactInfo* contact);
// The skinned mesh's decal id; -1 for anything else.
int SpawnFromPosForSkinnedMesh(CEntity* entity, CDecalInfo* info, CScriptObject position, CScriptObject direction,
                               int bone);
// The decal manager's answer; -1 for anything but a skinned mesh.
float Command1F(CEntity* entity, int decalId, const char* command, float value);
// Fades the decal of that entity id out; a time of 0 or less also removes it.
void Destroy(unsigned id, float fadeTime);
} // namespace CDecal

// The script constructor of CDecalInfo: no argument only; the record comes
// from the script heap, and ReleaseCDecalInfo destroys and frees it.
SQInteger ConstructCDecalInfo(HSQUIRRELVM vm);
SQInteger ReleaseCDecalInfo(SQUserPointer record, SQInteger size);

// Register QRandom; QDecal; CDecalInfo.
void RegisterRandom();
void RegisterDecals();
void RegisterDecalInfo();
} // namespace SquirrelBind
