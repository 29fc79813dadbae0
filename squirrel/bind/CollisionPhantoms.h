#pragma once
// SquirrelBind::CPhysicsManager's collision phantoms (script class
// CCollisionPhantom): shapes that scripts keep in the physics world to learn
// what they touch (a box, a flat disc, a body of a skinned mesh's physics
// file placed at one of its attachments, a ragdoll bone's body), moved and
// queried at an attachment, a bone or a point. Every phantom collides with
// CCollisionPhantom::SCRIPT_LAYER_MASK; hits are reported through the world
// script's DirectAgentEvent with the phantom's event code.
//
// Ownership: the phantoms made here are the script's until Phantom_Remove
// (or DeleteScriptPhantoms at shutdown); every function given a removed
// phantom does nothing.
// Failure: nothing is logged. A null or foreign mesh or entity, a body name
// no body has (names compare exactly, case included), an attachment the mesh
// lacks and a bone without a body give a null phantom, false or 0; a
// negative maximum of hits counts as 0.
// Threads: the thread that runs the VM, between physics steps.

class CCollisionPhantom;
class CEntity;

namespace SquirrelBind
{
namespace CPhysicsManager
{
CCollisionPhantom* Phantom_CreateBox(float x, float y, float z, float qw, float qx, float qy, float qz, float hx,
                                     float hy, float hz, int ignoredId, int eventCode);
CCollisionPhantom* Phantom_CreateDisc(float x, float y, float z, float radius, int ignoredId, int eventCode);
CCollisionPhantom* Phantom_CreateSphere(float x, float y, float z, float radius, int ignoredId, int eventCode);
CCollisionPhantom* Phantom_CreateFromAttachment(CEntity* mesh, const char* bodyName, const char* attachmentName,
                                                int ignoredId, int eventCode);
CCollisionPhantom* Phantom_Create_FromBone(CEntity* entity, unsigned bone, int eventCode, int ignoredId,
                                           bool countPhysicsObjectsOnly, bool skipAttachmentCheck);
void Phantom_Remove(CCollisionPhantom* phantom);
bool Phantom_UpdateAndCheckCollision(CCollisionPhantom* phantom, CEntity* mesh, const char* attachmentName,
                                     int maxHits);
int Phantom_UpdateAndCheckCollision_FromBone(CCollisionPhantom* phantom, CEntity* entity, unsigned bone);
int Phantom_UpdateAndCheckCollisionsAt(CCollisionPhantom* phantom, float x, float y, float z, float qw, float qx,
                                       float qy, float qz);

// The phantom a script instance holds, or null once it was removed.
CCollisionPhantom* LivePhantom(CCollisionPhantom* phantom);
// Every phantom scripts still hold, out of the physics world.
void DeleteScriptPhantoms();

// Registers CCollisionPhantom with its functions.
void RegisterPhantoms();
} // namespace CPhysicsManager
} // namespace SquirrelBind
