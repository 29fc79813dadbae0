// The physics manager's collision phantoms, owned here for the scripts.
#include "squirrel/bind/CollisionPhantoms.h"

#include "engine/physics/PhysicsCollisionPhantom.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/resource/HavokRes.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/TransformManager.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitShapes.h"
#include "squirrel/bind/EntitiesManagerShared.h"
#include "squirrel/bind/ScriptMethods.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace SquirrelBind
{
namespace CPhysicsManager
{
namespace
{
// The one list that every function here shares, made on first use. Scripts hold raw pointers to
// its phantoms; each phantom is allocated separately, so those pointers stay good when the vector
// grows and moves its elements.
std::vector<std::unique_ptr<CCollisionPhantom>>& OwnedPhantoms()
{
    static std::vector<std::unique_ptr<CCollisionPhantom>> phantoms;
    return phantoms;
}

// A new phantom over the shape, which the phantom then holds alone.
CCollisionPhantom* Own(hkpShape* shape, const Quaternion& rotation, const Vec3& position, int ignoredId, int eventCode)
{
    // The phantom is built over the shape while the caller's reference still keeps that shape
    // alive.
    OwnedPhantoms().push_back(std::make_unique<CCollisionPhantom>(shape, rotation, position, ignoredId, eventCode,
                                                                  CCollisionPhantom::SCRIPT_LAYER_MASK));
    // Gives up the caller's reference, so each creator must bring one. A new Havok shape starts
    // with one; a shape borrowed from a body needs addReference first.
    shape->removeReference();
    return OwnedPhantoms().back().get();
}

// Script entities can be of another kind, so the callers test the result for null before they use
// the mesh.
CEntitySkinnedMesh* SkinnedMesh(CEntity* entity)
{
    return CEntitiesManager::LiveAs<CEntitySkinnedMesh>(entity, CEntitiesManager::MaskSkinnedMesh);
}

// The world transform of the mesh's attachment; false when the mesh has no
// such attachment.
bool AttachmentTransform(const CEntitySkinnedMesh& mesh, const char* name, Vec3& position, Quaternion& rotation)
{
    const int id = mesh.UpdateAttachment(String(name ? name : ""));
    // Negative ids are refused before the cast, which would turn them into huge numbers. With 100
    // ids, 0 to 99 pass while -1 and 100 fail, and the outputs are left untouched.
    if (id < 0 || static_cast<unsigned>(id) >= GTransformManager->GetIdCount())
        return false;
    GTransformManager->GetWorldTransform(id, position, rotation);
    return true;
}

// The body of a ragdoll bone with its place; null for an entity that is not
// a skinned mesh with a ragdoll, or a bone without a body.
const hkpRigidBody* BoneBody(CEntity* entity, unsigned bone, Vec3& position, Quaternion& rotation)
{
    CEntitySkinnedMesh* mesh = SkinnedMesh(entity);
    CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    // A bone number too large for an int becomes -1 and does not wrap to some other negative
    // index. A script's -1, which arrives as 0xFFFFFFFF, is thus -1 again.
    const int index = bone > 0x7FFFFFFFu ? -1 : static_cast<int>(bone);
    const hkpRigidBody* body = ragdoll ? ragdoll->GetRigidBodyForRagdollBone(index) : nullptr;
    if (!body)
        return nullptr;
    // The place comes from two sources: the rotation from the ragdoll's bone, the position from
    // the body itself. Both are written only once a body is found.
    rotation = ragdoll->GetRotationOfBone(index);
    position = HavokVectorToVec3(body->getPosition());
    return body;
}

// The bodies of the mesh's physics file: its first physics system's, or,
// in a file that keeps its bodies in a ragdoll alone, the ragdoll's.
const hkArray<hkpRigidBody*>* PhysicsFileBodies(const CEntitySkinnedMesh& mesh)
{
    // The file is reached through the ragdoll, so a mesh without one gives null here.
    const CPhysicsRagdoll* ragdoll = mesh.GetRagdoll();
    const CHavokRes* resource = ragdoll ? ragdoll->GetResource() : nullptr;
    if (!resource)
        return nullptr;
    // Only the first system is looked at. If it exists its bodies are the answer, even when there
    // are none, and the ragdoll is not tried.
    if (const hkpPhysicsData* data = resource->GetPhysicaData())
        if (data->getPhysicsSystems().getSize() > 0)
            return &data->getPhysicsSystems()[0]->getRigidBodies();
    const hkaRagdollInstance* instance = resource->GetHavokRagdollInstance();
    return instance ? &instance->getRigidBodyArray() : nullptr;
}
} // namespace

// Compares addresses and never reads through the pointer, so a script may pass one whose phantom
// is already gone. The query functions call this before they touch the phantom.
CCollisionPhantom* LivePhantom(CCollisionPhantom* phantom)
{
    const auto& owned = OwnedPhantoms();
    return phantom && std::any_of(owned.begin(), owned.end(), [phantom](const auto& o) { return o.get() == phantom; })
               ? phantom
               : nullptr;
}

CCollisionPhantom* Phantom_CreateBox(float x, float y, float z, float qw, float qx, float qy, float qz, float hx,
                                     float hy, float hz, int ignoredId, int eventCode)
{
    // Havok boxes take half extents: hx = 1 gives a box 2 wide. The rotation is passed with w
    // first.
    return Own(new hkpBoxShape(hkVector4f(hx, hy, hz)), Quaternion(qw, qx, qy, qz), Vec3(x, y, z), ignoredId,
               eventCode);
}

CCollisionPhantom* Phantom_CreateDisc(float x, float y, float z, float radius, int ignoredId, int eventCode)
{
    // The disc is a very short cylinder whose axis runs along z from 0.01 to -0.01. With the
    // identity rotation it lies flat in the x-y plane.
    return Own(new hkpCylinderShape(hkVector4f(0.0f, 0.0f, 0.01f), hkVector4f(0.0f, 0.0f, -0.01f), radius),
               Quaternion::Identity(), Vec3(x, y, z), ignoredId, eventCode);
}

CCollisionPhantom* Phantom_CreateSphere(float x, float y, float z, float radius, int ignoredId, int eventCode)
{
    return Own(new hkpSphereShape(radius), Quaternion::Identity(), Vec3(x, y, z), ignoredId, eventCode);
}

CCollisionPhantom* Phantom_CreateFromAttachment(CEntity* entity, const char* bodyName, const char* attachmentName,
                                                int ignoredId, int eventCode)
{
    const CEntitySkinnedMesh* mesh = SkinnedMesh(entity);
    const hkArray<hkpRigidBody*>* bodies = mesh && bodyName ? PhysicsFileBodies(*mesh) : nullptr;
    if (!bodies)
        return nullptr;
    // The first body with the name wins. Bodies without a name are skipped before strcmp, which
    // must not be given null.
    const hkpRigidBody* const* found = std::find_if(bodies->begin(), bodies->end(),
                                                    [bodyName](const hkpRigidBody* b)
                                                    { return b->getName() && !std::strcmp(b->getName(), bodyName); });
    Vec3 position;
    Quaternion rotation;
    // The order matters: the end of the array is ruled out before the found body is read, and the
    // attachment is looked up last.
    if (found == bodies->end() || !(*found)->getShape() ||
        !AttachmentTransform(*mesh, attachmentName, position, rotation))
        return nullptr;
    auto* shape = const_cast<hkpShape*>((*found)->getShape());
    // The shape still belongs to the body, so a reference is added for Own to give up. Without it,
    // Own would drop the body's reference.
    shape->addReference();
    return Own(shape, rotation, position, ignoredId, eventCode);
}

// The event code comes before the ignored id here, the reverse of the other creators. Both are
// ints, so a mix-up compiles without a word.
CCollisionPhantom* Phantom_Create_FromBone(CEntity* entity, unsigned bone, int eventCode, int ignoredId,
                                           bool countPhysicsObjectsOnly, bool skipAttachmentCheck)
{
    Vec3 position;
    Quaternion rotation;
    const hkpRigidBody* body = BoneBody(entity, bone, position, rotation);
    if (!body || !body->getShape())
        return nullptr;
    auto* shape = const_cast<hkpShape*>(body->getShape());
    shape->addReference();
    CCollisionPhantom* phantom = Own(shape, rotation, position, ignoredId, eventCode);
    // The constructor call in Own takes neither flag, so they are set on the finished phantom,
    // before the script can query it.
    phantom->m_staticOnly = countPhysicsObjectsOnly;
    phantom->m_skipAttachmentTest = skipAttachmentCheck;
    return phantom;
}

void Phantom_Remove(CCollisionPhantom* phantom)
{
    auto& owned = OwnedPhantoms();
    // Erasing the owner destroys the phantom. A null or already removed pointer matches no entry,
    // so a second removal changes nothing.
    owned.erase(std::remove_if(owned.begin(), owned.end(), [phantom](const auto& o) { return o.get() == phantom; }),
                owned.end());
}

bool Phantom_UpdateAndCheckCollision(CCollisionPhantom* phantom, CEntity* entity, const char* attachmentName,
                                     int maxHits)
{
    const CEntitySkinnedMesh* mesh = SkinnedMesh(entity);
    Vec3 position;
    Quaternion rotation;
    if (!(phantom = LivePhantom(phantom)) || !mesh || !AttachmentTransform(*mesh, attachmentName, position, rotation))
        return false;
    // The clamp comes before the cast: -1 becomes 0 and not 4294967295.
    return phantom->CheckCollisions(rotation, position, static_cast<unsigned>(std::max(0, maxHits))) > 0;
}

int Phantom_UpdateAndCheckCollision_FromBone(CCollisionPhantom* phantom, CEntity* entity, unsigned bone)
{
    Vec3 position;
    Quaternion rotation;
    if (!(phantom = LivePhantom(phantom)) || !BoneBody(entity, bone, position, rotation))
        return 0;
    // Answers the number of collisions, where the attachment version answers only whether there
    // were some. There is no maximum to pass.
    return phantom->GetNumberOfCollisions(rotation, position);
}

int Phantom_UpdateAndCheckCollisionsAt(CCollisionPhantom* phantom, float x, float y, float z, float qw, float qx,
                                       float qy, float qz)
{
    // Scripts cannot choose a maximum in this version, so this fixed one is passed for them.
    constexpr unsigned MaxHits = 64;
    if (!(phantom = LivePhantom(phantom)))
        return 0;
    return phantom->CheckCollisions(Quaternion(qw, qx, qy, qz), Vec3(x, y, z), MaxHits);
}

// The list itself stays usable, so phantoms can be made again afterwards. Pointers that scripts
// still hold are no longer found by LivePhantom.
void DeleteScriptPhantoms() { OwnedPhantoms().clear(); }

void RegisterPhantoms()
{
    SqPlus::SQClassDefNoConstructor<CCollisionPhantom> phantom("CCollisionPhantom");
    // All are static functions, so scripts pass the phantom as an ordinary first argument. That is
    // why the functions check it themselves.
    phantom.StaticFunc(&Phantom_CreateFromAttachment, "Phantom_CreateFromAttachment")
        .StaticFunc(&Phantom_Create_FromBone, "Phantom_Create_FromBone")
        .StaticFunc(&Phantom_CreateDisc, "Phantom_CreateDisc")
        .StaticFunc(&Phantom_CreateBox, "Phantom_CreateBox")
        .StaticFunc(&Phantom_UpdateAndCheckCollision, "Phantom_UpdateAndCheckCollision")
        .StaticFunc(&Phantom_UpdateAndCheckCollisionsAt, "Phantom_UpdateAndCheckCollisionsAt")
        .StaticFunc(&Phantom_UpdateAndCheckCollision_FromBone, "Phantom_UpdateAndCheckCollision_FromBone")
        .StaticFunc(&Phantom_Remove, "Phantom_Remove");
}
} // namespace CPhysicsManager
} // namespace SquirrelBind
