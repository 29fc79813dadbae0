// Loading a breakable system: part records at their meshes' indices, the
// constraint, child and dependant runs, the list shapes with their filter
// words, the roots; and its destruction. The part hierarchy is the shape
// resource's mesh order: depth first, each mesh followed by its children's
// subtrees, so a part's first child is the next index and every further
// child follows the previous child's subtree.
#include "engine/physics/objects/PhysicsSystem.h"

#include "core/base/CharArray.h"
#include "core/log/Log.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace
{
// Parts sink at least this deep before they push back.
constexpr float kSystemMinPenetration = 0.005f;

// The length of a body name's own part, before its first '.'.
int SystemOwnNameLength(const char* name)
{
    // For "d_lid.d_hinge" this gives 5, the length of "d_lid"; a name without a dot counts whole.
    const char* dot = std::strchr(name, '.');
    return dot ? int(dot - name) : int(std::strlen(name));
}

char SystemLowerLetter(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The simplified shapes' layer for a mesh's collision group.
EPhysicsLayer SystemGroupLayer(int group, EPhysicsLayer low)
{
    // Groups without a case of their own, among them -1 (also passed when no mesh is found), 1 and
    // 6, take the system's low layer.
    switch (group)
    {
        case 0: return EPL_NoCollisions;
        case 2: return EPL_LevelBlockerPlayer;
        case 3: return EPL_LevelBlockerCharacter;
        case 4: return EPL_LevelBlockerPlayerAndCharacter;
        case 5: return EPL_OnlyWithStaticGeometry;
        default: return low;
    }
}
} // namespace

CPhysicsSystem::CPhysicsSystem(CPhysicsSystemController* controller)
    : m_controller(controller)
{
}

CPhysicsSystem::~CPhysicsSystem()
{
    // A failed Init resets the resource to null, so this block runs only for a system that loaded
    // fully.
    if (m_havokRes)
    {
        for (uint32_t i = 0; i < m_objects.Count(); ++i)
        {
            SPhysicsSystemObject& object = m_objects[i];
            if (!object.m_body)
                continue;
            // These are the creation references from CreateListShapes and CreateObjectsArray. The
            // pointers are cleared before the part is deleted or detached below, so nothing
            // reached from there finds a released shape.
            if (object.m_listShape)
                object.m_listShape->removeReference();
            if (object.m_meshShape)
                object.m_meshShape->removeReference();
            object.m_listShape = nullptr;
            object.m_meshShape = nullptr;
            CPhysicsObjectDynamic* part = object.m_object;
            if (!part)
                continue;
            // The listener is keyed by the body, so the entry goes while the body still exists;
            // the kit system that holds the bodies is released after the loop.
            if (part->m_userData.m_rollingSettings && GPhysicsWorld->m_contactListener)
                GPhysicsWorld->m_contactListener->RemoveFromListener(object.m_body);
            // A part never handed out is still ours; the others belong to
            // their entities.
            if (object.GetState() == PSS_NOT_ACTIVE)
                delete part;
            else
                part->ClearPhysicsSystem();
            object.m_object = nullptr;
        }
        // The instance was made from the kit resource, so it is released before the resource it
        // came from.
        if (m_havokSystem)
            m_havokSystem->removeReference();
        m_havokRes->RemoveRef(0);
        if (m_shapeRes)
            m_shapeRes->RemoveRef(0);
    }
    m_havokSystem = nullptr;
    m_havokRes = nullptr;
    m_shapeRes = nullptr;
}

bool CPhysicsSystem::IsCollisionGroupAllowed(EPhysicsLayer high, EPhysicsLayer low)
{
    // A layer of no or several bits would give a wrong index in the filter
    // word's 5-bit layer field.
    return std::popcount(uint32_t(high)) == 1 && std::popcount(uint32_t(low)) == 1 &&
           (uint32_t(low) & uint32_t(All_LevelGeometryAndCreatures)) == 0;
}

bool CPhysicsSystem::SetCollisionGroup(EPhysicsLayer high, EPhysicsLayer low)
{
    // A refused pair leaves both earlier layers in place. CreateListShapes copies the layers into
    // the filter words, so a change after Init does not reach shapes that are already built.
    if (!IsCollisionGroupAllowed(high, low))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Invalid collision group! Setting this collision group will lead to crash.");
        return false;
    }
    m_highCollisionGroup = high;
    m_lowCollisionGroup = low;
    return true;
}

void CPhysicsSystem::GetCollisionGroup(EPhysicsLayer& high, EPhysicsLayer& low) const
{
    high = m_highCollisionGroup;
    low = m_lowCollisionGroup;
}

// Takes the kit resource, its instance and the shape resource in that order, and each failure
// gives back what was taken before it. The build steps then depend on one another: child lists
// need the child counts, list shapes need the child indices and depths, and the roots are placed
// last, after the initial transforms have been recorded. Root indices are appended to the caller's
// array, which is not emptied first.
bool CPhysicsSystem::Init(const String& kitFileName, const String& shapeResName, const Vec3& position,
                          const Quaternion& rotation, TDynArray<uint32_t>& roots, float massScale,
                          hkpCollidableQualityType quality)
{
    m_qualityType = quality;
    m_havokRes = GHavokRes.GetRes(kitFileName, 0);
    if (!m_havokRes)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to load physics system '%s'\n", kitFileName.c_str());
        return false;
    }
    m_havokSystem = m_havokRes->GetHavokPhysicalSystemInstance();
    if (!m_havokSystem)
    {
        m_havokRes->RemoveRef(0);
        m_havokRes = nullptr;
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to get physics system instance from '%s'\n",
                          kitFileName.c_str());
        return false;
    }
    m_shapeRes = GPhysicsShapeRes.GetRes(shapeResName, 0);
    if (!m_shapeRes)
    {
        // The clone goes with the kit resource: nothing else would release it.
        m_havokSystem->removeReference();
        m_havokSystem = nullptr;
        m_havokRes->RemoveRef(0);
        m_havokRes = nullptr;
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to get physics shape resource '%s'\n", shapeResName.c_str());
        return false;
    }
    m_systemGroup = CPhysicsObject::TakeSystemGroup();

    CreateObjectsArray(kitFileName, massScale);
    CreateConstraints();
    CreateChildLists();
    CreateDependantLists();
    CreateListShapes();

    // A shootable part starts as its own simplified shape and its children's
    // detailed ones.
    for (uint32_t i = 0; i < m_objects.Count(); ++i)
    {
        const SPhysicsSystemObject& object = m_objects[i];
        const int c = object.GetListChildCount();
        if (!object.m_listShape || c == 0)
            continue;
        // With c = 2 the list has keys 0 to 5. Keys 3, 1 and 2 are disabled, leaving 0 (the part's
        // simplified shape) and 4 and 5 (the children's detailed ones). A part without list
        // children is skipped above and keeps both of its keys enabled.
        object.m_listShape->disableChild(hkpShapeKey(c + 1));
        for (int key = 1; key <= c; ++key)
            object.m_listShape->disableChild(hkpShapeKey(key));
    }

    ActivateRoots(position, rotation, roots);
    return true;
}

void CPhysicsSystem::CreateObjectsArray(const String& kitFileName, float massScale)
{
    const CPhysicsShapeRes::MeshList& meshes = m_shapeRes->GetMeshes();
    // One record per mesh, whether or not a body matches it, so a part's index equals its mesh
    // index. Records without a body keep a null m_body, which later steps test for.
    m_objects.Resize(meshes.Count());
    bool moppWarned = false;
    for (hkpRigidBody* body : m_havokSystem->getRigidBodies())
    {
        // Bodies are tied to meshes by their full name; a body with no mesh of that name gets no
        // record and is left as the kit file set it.
        const int mesh = m_shapeRes->FindMesh(String(body->getName()));
        if (mesh < 0)
            continue;
        SPhysicsSystemObject& object = m_objects[uint32_t(mesh)];
        if (object.m_body)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR,
                              "CPhysicsSystem::CreateObjectsArray, rigidBody '%s' duplicate found in '%s', skipping!\n",
                              body->getName(), kitFileName.c_str());
            continue;
        }

        // Bullet quality is tested first because it lies outside the debris to critical range
        // accepted below and would otherwise be replaced by debris.
        if (m_qualityType == HK_COLLIDABLE_QUALITY_BULLET)
        {
            body->setMaxLinearVelocity(50.0f);
            body->setMaxAngularVelocity(10.0f);
        }
        else
        {
            if (m_qualityType < HK_COLLIDABLE_QUALITY_DEBRIS || m_qualityType > HK_COLLIDABLE_QUALITY_CRITICAL)
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING,
                                  "Invalid movement quality detected: %d. Defaulting to DEBRIES.\n",
                                  int(m_qualityType));
                // Storing the replacement in the member makes the warning appear once, not for
                // each following body.
                m_qualityType = HK_COLLIDABLE_QUALITY_DEBRIS;
            }
            body->setMaxLinearVelocity(25.0f);
            body->setMaxAngularVelocity(10.0f);
        }
        body->setQualityType(m_qualityType);
        body->setAllowedPenetrationDepth(std::max(body->getAllowedPenetrationDepth(), kSystemMinPenetration));
        // Inertia grows in proportion to mass for an unchanged shape, so both get the same factor:
        // scale 2 turns mass 10 into 20 and doubles the tensor. Bodies of zero mass, such as fixed
        // ones, are left alone.
        if (massScale != 1.0f && body->getMass() > 0.0f)
        {
            hkMatrix3f inertia;
            body->getInertiaLocal(inertia);
            inertia.mul(massScale);
            body->setInertiaLocal(inertia);
            body->setMass(body->getMass() * massScale);
        }

        hkpRigidBodyCinfo info;
        body->getCinfo(info);
        object.m_body = body;
        object.m_childCount = int32_t(meshes[uint32_t(mesh)].m_childCount);
        // Recorded before ActivateRoots moves the system, so it keeps the pose in which the parts
        // were laid out. CreateListShapes relies on it to place children relative to their parent.
        object.m_invInitialTransform.setInverse(body->getTransform());
        // The mesh's vertices are in the layout's space, and the inverse initial transform brings
        // them into body space: with an unrotated body at x = 10, a vertex at x = 11 lands at x =
        // 1. The creation reference is kept until the destructor.
        object.m_meshShape =
            new hkpTransformShape(m_shapeRes->GetHavokShape(uint32_t(mesh)), object.m_invInitialTransform);
        object.m_ownShape = info.m_shape;
        const char* name = body->getName();
        // The first two letters of the name carry settings, in either case. A name starting "dg"
        // is destructible, does not collide at its own depth and uses the resource's system group;
        // "sm" is shootable with only the depth rule. The test on name[0] keeps an empty name from
        // being read past its end.
        object.m_type = SystemLowerLetter(name[0]) == 'd' ? SPhysicsSystemObject::TYPE_DESTRUCTIBLE
                                                          : SPhysicsSystemObject::TYPE_SHOOTABLE;
        const char second = name[0] ? SystemLowerLetter(name[1]) : '\0';
        object.m_noSameDepthCollision = second == 'm' || second == 'g';
        object.m_resourceWideGroup = second == 'g';
        object.m_state = PSS_NOT_ACTIVE;
        object.m_root = 0;
        object.m_brokenChildren = 0;
        // Stays 0 for top-level parts; CreateChildLists sets the depth of the others.
        object.m_depth = 0;
        object.m_object = new CPhysicsObjectDynamic(this, uint32_t(mesh));

        const hkpShapeType ownType = info.m_shape ? info.m_shape->getType() : hkcdShapeType::INVALID;
        if (!moppWarned && (ownType == hkcdShapeType::MOPP || ownType == hkcdShapeType::BV_TREE))
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Performance Warning: Dynamic Mopp object in '%s'!\n",
                              m_havokRes->GetPath().AsString().c_str());
            moppWarned = true;
        }
    }
}

void CPhysicsSystem::CreateConstraints()
{
    const hkArray<hkpConstraintInstance*>& constraints = m_havokSystem->getConstraints();
    for (hkpConstraintInstance* constraint : constraints)
    {
        SPhysicsSystemConstraint record;
        record.m_constraint = constraint;
        // The count starts at 1 when one side is the world, as that side never attaches. Both
        // kinds then enter the physics world when the count goes from 1 to 2: after one attached
        // part here, after two for a constraint between bodies.
        record.m_attachedCount = !constraint->getRigidBodyA() || !constraint->getRigidBodyB() ? 1 : 0;
        m_constraints.PushBack(record);
    }
    for (uint32_t i = 0; i < m_objects.Count(); ++i)
    {
        SPhysicsSystemObject& object = m_objects[i];
        // The constraints of a part form one run in m_constraintIndices, starting here. A
        // constraint between two parts is listed in both runs, and its position is the same in the
        // kit array and in m_constraints.
        object.m_firstConstraint = int32_t(m_constraintIndices.Count());
        // A part without a body would match every constraint to the world.
        if (!object.m_body)
            continue;
        for (int c = 0; c < constraints.getSize(); ++c)
        {
            if (constraints[c]->getRigidBodyA() != object.m_body && constraints[c]->getRigidBodyB() != object.m_body)
                continue;
            m_constraintIndices.PushBack(uint32_t(c));
            ++object.m_constraintCount;
        }
    }
}

// Turns child counts into explicit indices. With counts 2, 1, 0, 0, part 0 gets children 1 and 3,
// because the subtree of part 1 covers 1 and 2; part 1 gets child 2. Parents come before their
// children, so a parent's depth is final when its children take depth + 1.
void CPhysicsSystem::CreateChildLists()
{
    for (uint32_t i = 0; i < m_objects.Count(); ++i)
    {
        SPhysicsSystemObject& object = m_objects[i];
        object.m_firstChild = int32_t(m_childIndices.Count());
        uint32_t next = i + 1;
        for (int k = 0; k < object.m_childCount; ++k)
        {
            // A resource whose child counts run past its last mesh keeps
            // the children it has.
            if (next >= m_objects.Count())
            {
                object.m_childCount = k;
                break;
            }
            m_childIndices.PushBack(next);
            m_objects[next].m_depth = object.m_depth + 1;
            next += uint32_t(GetChildSize(next));
        }
    }
}

void CPhysicsSystem::CreateDependantLists()
{
    for (uint32_t i = 0; i < m_objects.Count(); ++i)
    {
        SPhysicsSystemObject& object = m_objects[i];
        if (!object.m_body)
            continue;
        object.m_firstDependant = int32_t(m_dependantIndices.Count());
        const char* name = object.m_body->getName();
        const char* piece = std::strchr(name, '.');
        // Each piece after the first dot names one dependant: "s_box.d_lid.d_side" lists d_lid and
        // d_side. Unknown names, the part itself and parts that are not destructible are logged
        // and left out, so the stored run holds valid indices only.
        while (piece)
        {
            ++piece;
            const int length = SystemOwnNameLength(piece);
            const String pieceName(std::string(piece, size_t(length)).c_str());
            const int dependant = GetObjectByName(pieceName);
            if (dependant < 0 || uint32_t(dependant) == i ||
                m_objects[uint32_t(dependant)].m_type != SPhysicsSystemObject::TYPE_DESTRUCTIBLE)
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Invalid dependent object found %s in %s\n", pieceName.c_str(),
                                  name);
            else
            {
                m_dependantIndices.PushBack(uint32_t(dependant));
                ++object.m_dependantCount;
            }
            piece = std::strchr(piece, '.');
        }
    }
}

uint32_t CPhysicsSystem::SimplifiedFilterInfo(const SPhysicsSystemObject& object) const
{
    const int mesh = m_shapeRes->FindMesh(String(object.m_body->getName()));
    const int group = mesh >= 0 ? m_shapeRes->GetMeshes()[uint32_t(mesh)].m_collisionGroup : -1;
    const EPhysicsLayer layer = SystemGroupLayer(group, m_lowCollisionGroup);
    const uint32_t systemGroup = object.m_resourceWideGroup ? m_havokRes->GetSystemGroup() : m_systemGroup;
    // This must be read before CreateListShapes sets the body's word to zero. A nonzero word from
    // the kit file goes through updates of its layer and system group only; the depth rule below
    // serves bodies without one.
    const uint32_t stored = object.m_body->getCollisionFilterInfo();
    if (stored != 0)
        return CPhysicsCollisionFilter::UpdateSystemGroup(CPhysicsCollisionFilter::UpdatePhysicsLayer(stored, layer),
                                                          systemGroup);
    // Within the system's group: subsystem 2d+1 collides with the parts of
    // its depth, 2d (the flagged parts) with none of them.
    const uint32_t depth = uint32_t(object.m_depth);
    // At depth 1 a plain part gets subsystem 3 and a flagged one 2, and both ignore subsystem 2.
    // Two plain parts therefore collide, while a flagged part meets neither kind. The fields are 5
    // bits wide, so depths up to 15 fit.
    const uint32_t subSystem = object.m_noSameDepthCollision ? 2 * depth : 2 * depth + 1;
    const uint32_t word = systemGroup << 16 | subSystem << 5 | (2 * depth) << 10;
    return CPhysicsCollisionFilter::UpdatePhysicsLayer(word, layer);
}

// Gives each body a list of its own shapes and those of its direct children, so that a child can
// be shown or hidden by its key. Key 0 is the part's simplified shape, 1 to c the children's, c +
// 1 the part's detailed shape and c + 2 to 2c + 1 the children's. Children contribute their
// original shapes, not their lists, so lists do not nest and the order of parts does not matter.
void CPhysicsSystem::CreateListShapes()
{
    for (uint32_t i = 0; i < m_objects.Count(); ++i)
    {
        SPhysicsSystemObject& object = m_objects[i];
        if (!object.m_body)
            continue;
        const int c = object.GetListChildCount();
        const int n = c + 1;
        TDynArray<const hkpShape*> shapes;
        shapes.Resize(uint32_t(2 * n));
        // Shapes made here, whose creation references go once the list holds
        // them.
        TDynArray<const hkpShape*> made;
        shapes[0] = object.m_ownShape;
        shapes[uint32_t(c + 1)] = object.m_meshShape;
        for (int k = 0; k < c; ++k)
        {
            const SPhysicsSystemObject& child = m_objects[GetChildIndex(i, k)];
            const hkpShape* own = nullptr;
            const hkpShape* mesh = nullptr;
            if (child.m_body)
            {
                // The child's pose in the part's body space.
                hkTransformf childInitial, placement;
                // Inverting the stored inverse gives back the child's initial pose, and the
                // parent's inverse makes it relative: unrotated, a parent at x = 10 and a child at
                // x = 12 give an offset of 2.
                childInitial.setInverse(child.m_invInitialTransform);
                placement.setMul(object.m_invInitialTransform, childInitial);
                own = new hkpTransformShape(child.m_ownShape, placement);
                mesh = new hkpTransformShape(child.m_meshShape, placement);
            }
            else
            {
                // A child mesh without a body keeps its keys with shapes that
                // meet nothing.
                own = new hkpExtendedMeshShape();
                mesh = new hkpExtendedMeshShape();
            }
            made.PushBack(own);
            made.PushBack(mesh);
            shapes[uint32_t(k + 1)] = own;
            shapes[uint32_t(c + 2 + k)] = mesh;
        }
        // The list takes references of its own, including one to the part's simplified shape. That
        // has to happen before setShape replaces this shape on the body.
        hkpListShape* list =
            new hkpListShape(shapes.Data(), int(shapes.Count()), hkpListShape::REFERENCE_POLICY_INCREMENT);
        for (const hkpShape* shape : made)
            shape->removeReference();

        const uint32_t simplified = SimplifiedFilterInfo(object);
        // The children's simplified keys carry the parent's word as well, since they act as part
        // of its body while in its list.
        for (int key = 0; key < n; ++key)
            list->setCollisionFilterInfo(hkpShapeKey(key), simplified);
        for (int key = n; key < 2 * n; ++key)
            list->setCollisionFilterInfo(hkpShapeKey(key), CPhysicsObject::CreateFilterInfo(m_highCollisionGroup));

        object.m_listShape = list;
        object.m_body->setCollisionFilterInfo(0);
        object.m_body->setShape(list);
    }
}

void CPhysicsSystem::ActivateRoots(const Vec3& position, const Quaternion& rotation, TDynArray<uint32_t>& roots)
{
    hkVector4f kitPosition;
    Vec3ToHavokVector(position, kitPosition);
    hkQuaternionf kitRotation;
    QuaternionToHavokQuaternion(rotation.Normalized(), kitRotation);
    // Moves all bodies together, so the parts keep their places relative to one another. The
    // rotation is normalised first because the kit expects a unit quaternion.
    m_havokSystem->transform(hkTransformf(kitRotation, kitPosition));
    // Stepping by subtree size visits top-level parts only; the size is at least 1, so the loop
    // ends. A root made active here is no longer deleted by the destructor, and the caller takes
    // it over through the returned indices.
    for (uint32_t i = 0; i < m_objects.Count(); i += uint32_t(GetChildSize(i)))
    {
        SPhysicsSystemObject& object = m_objects[i];
        if (!object.m_object)
            continue;
        object.SetState(PSS_ACTIVE);
        object.m_root = 1;
        roots.PushBack(i);
    }
}

// Null for a mesh that no body matched; the index itself is not checked.
hkpRigidBody* CPhysicsSystem::GetRigidBody(uint32_t index) const { return m_objects[index].m_body; }

// Only forgets the part object, so the destructor does not touch one that is gone. The body and
// its shapes stay until the system is destroyed.
void CPhysicsSystem::DeleteRigidBody(uint32_t index) { m_objects[index].m_object = nullptr; }

// Counts the part and all its descendants by walking the depth-first order: counts 2, 1, 0, 0 give
// 4 for part 0 and 2 for part 1. The bound on next stops child counts that run past the array,
// which matters while CreateChildLists has yet to trim them.
int CPhysicsSystem::GetChildSize(uint32_t index) const
{
    int size = 1;
    uint32_t next = index + 1;
    for (int k = 0; k < m_objects[index].m_childCount && next < m_objects.Count(); ++k)
    {
        const int childSize = GetChildSize(next);
        size += childSize;
        next += uint32_t(childSize);
    }
    return size;
}

// Finds the child by skipping the subtrees before it, without the index lists. The child number
// must be below the part's child count, since a larger one walks into parts outside the subtree.
int CPhysicsSystem::GetChild(uint32_t index, int child) const
{
    uint32_t next = index + 1;
    for (int k = 0; k < child; ++k)
        next += uint32_t(GetChildSize(next));
    return int(next);
}

int CPhysicsSystem::GetObjectByName(const String& name) const
{
    for (uint32_t i = 0; i < m_objects.Count(); ++i)
    {
        const hkpRigidBody* body = m_objects[i].m_body;
        if (!body)
            continue;
        const char* bodyName = body->getName();
        const int length = SystemOwnNameLength(bodyName);
        // Comparing lengths first stops a prefix from matching: "door" does not find "door2". The
        // first match in mesh order wins.
        if (name.Length() == length && CompareStrings(name.c_str(), bodyName, length, false) == 0)
            return int(i);
    }
    return -1;
}

void CPhysicsSystem::AttachToPhysicsWorld(CPhysicsWorld& world, uint32_t index)
{
    const SPhysicsSystemObject& object = m_objects[index];
    // The body enters the world before its constraints, as a constraint can only be added once
    // both of its bodies are there. The part must have a body.
    world.AddEntity(object.m_body);
    for (int k = 0; k < object.m_constraintCount; ++k)
    {
        SPhysicsSystemConstraint& constraint =
            m_constraints[m_constraintIndices[uint32_t(object.m_firstConstraint + k)]];
        if (constraint.m_attachedCount++ == 1)
            world.AddConstraint(constraint.m_constraint);
    }
}

void CPhysicsSystem::DetachFromPhysicsWorld(CPhysicsWorld& world, uint32_t index)
{
    const SPhysicsSystemObject& object = m_objects[index];
    for (int k = 0; k < object.m_constraintCount; ++k)
    {
        SPhysicsSystemConstraint& constraint =
            m_constraints[m_constraintIndices[uint32_t(object.m_firstConstraint + k)]];
        // The mirror of attaching: the first of two parts to leave takes the count from 2 to 1 and
        // removes the constraint, and the second finds nothing to remove. Constraints go before
        // the body they hold. Attach and detach calls must be paired to keep the counts right.
        if (constraint.m_attachedCount-- == 2)
            world.RemoveConstraint(constraint.m_constraint);
    }
    world.RemoveEntity(object.m_body);
}

String CPhysicsSystem::GetPhysicsSystemResName() const
{
    // Empty until Init has taken the kit resource, and again after a failed Init.
    return m_havokRes ? m_havokRes->GetPath().AsString() : String();
}
