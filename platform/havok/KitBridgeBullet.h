#pragma once
// The layer's private way from kit objects to the Bullet objects behind
// them, and back. Only the layer's .cpp files include this header.
//
// - hkKitBulletShape(shape): the Bullet shape of a kit shape (a list's is a
//   btCompoundShape of its enabled children in key order, each child's
//   shape tagged with its key; a tree over a mesh is a
//   btBvhTriangleMeshShape whose part ids are subparts; a tree over a list
//   is the list's compound).
// - hkKitShapeOf(btShape) / hkKitListChildOf(btShape, key): the kit shape a
//   Bullet shape stands for, or the list and key of a list child.
// - hkKitBulletBody(body), hkKitBulletWorldOf(world) (a btDiscreteDynamicsWorld),
//   hkKitBulletConstraint(constraint).
// - hkKitWorldObjectOf(btObject): the kit world object (entity or phantom)
//   whose collidable a Bullet collision object is; phantoms set it with
//   hkKitTagCollisionObject.
// - Conversions between kit and Bullet maths.
//
// Threads: as the objects they reach.

#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

inline btVector3 hkKitToBullet(const hkVector4f& v) { return btVector3(v.m_quad[0], v.m_quad[1], v.m_quad[2]); }
inline hkVector4f hkKitFromBullet(const btVector3& v) { return hkVector4f(v.x(), v.y(), v.z(), 0.0f); }
inline btQuaternion hkKitToBullet(const hkQuaternionf& q)
{
    return btQuaternion(q.m_vec.m_quad[0], q.m_vec.m_quad[1], q.m_vec.m_quad[2], q.m_vec.m_quad[3]);
}
inline hkQuaternionf hkKitFromBullet(const btQuaternion& q) { return hkQuaternionf(q.x(), q.y(), q.z(), q.w()); }
btTransform hkKitToBullet(const hkTransformf& t);
hkTransformf hkKitFromBullet(const btTransform& t);

// What a Bullet shape's user index 2 says it is.
enum hkKitBulletShapeTag
{
    HK_KIT_SHAPE_TAG_NONE = 0,
    HK_KIT_SHAPE_TAG_OWN = 1,       // user pointer: the hkpShape it stands for
    HK_KIT_SHAPE_TAG_LIST_CHILD = 2 // user pointer: the hkpListShape; user index: the key
};

btCollisionShape* hkKitBulletShape(const hkpShape* shape);
btTriangleIndexVertexArray* hkKitBulletMesh(const hkpExtendedMeshShape* mesh);
// A mesh's welding information (null for none), and giving it one it then
// owns.
btTriangleInfoMap* hkKitMeshWelding(const hkpExtendedMeshShape* mesh);
void hkKitSetMeshWelding(const hkpExtendedMeshShape* mesh, btTriangleInfoMap* welding);
const hkpShape* hkKitShapeOf(const btCollisionShape* shape);
// The list and key of a list child's Bullet shape; false for other shapes.
bool hkKitListChildOf(const btCollisionShape* shape, const hkpListShape*& list, hkpShapeKey& key);

inline btRigidBody* hkKitBulletBody(const hkpRigidBody* body) { return body ? body->getBulletBody() : nullptr; }
// Whether a body known to be in a world is awake.
inline bool hkKitBodyAwake(const hkpRigidBody* body)
{
    return body->getMotionType() != hkpMotion::MOTION_FIXED && body->getBulletBody()->isActive();
}
// hkpRigidBody::isActive, without the virtual call.
inline bool hkKitBodyActive(const hkpRigidBody* body) { return body->getWorld() && hkKitBodyAwake(body); }
btTypedConstraint* hkKitBulletConstraint(const hkpConstraintInstance* constraint);
// The shortest turn from one rotation to another as axis times angle (zero
// when too small to give an axis).
hkVector4f hkKitTurnBetween(const hkQuaternionf& from, const hkQuaternionf& to);

// Fills row `row` of a Bullet joint's rows with a motor's drive about a
// world axis: error is the angle from the present rotation to the target
// about axis, velocity the present rate (body A's angular velocity less
// B's, along axis). Non-position motors drive nothing (the row is left
// free). The layer's own use.
class hkpConstraintMotor;
void hkKitMotorRow(const hkpConstraintMotor* motor, const btVector3& axis, btScalar error, btScalar velocity,
                   btTypedConstraint::btConstraintInfo2* info, int row);
// Fills row `row` of a Bullet joint's rows with one angle bound: the angle
// about a world axis along which body A's angular velocity less B's raises
// it, the bound, and whether it bounds the angle from above. The row lets
// the bodies close the gap to the bound within the step and no faster, and
// past the bound takes back half the overshoot per step (more than the
// world's error reduction: with the few solver iterations of a game world a
// loaded limit otherwise rests a few degrees open); it never pushes back
// elastically. The layer's own use.
void hkKitLimitRow(btScalar angle, btScalar bound, bool upper, const btVector3& axis,
                   btTypedConstraint::btConstraintInfo2* info, int row);
// Whether a Bullet joint is the layer's ragdoll joint; the solver settings
// of a group of bodies that holds one (more passes, firmer joints; see
// KitConstraintsRagdoll.cpp). The layer's own use.
bool hkKitIsRagdollJoint(const btTypedConstraint& joint);
void hkKitRagdollSolverInfo(btContactSolverInfo& info);
// Gives the powered kinds in data (through a breakable's wrapped data) copies
// of their motors in place of the shared ones.
void hkKitCloneMotors(hkpConstraintData* data);

// Marks a Bullet collision object as the collidable of a kit world object.
void hkKitTagCollisionObject(btCollisionObject* object, hkpWorldObject* owner);
inline hkpWorldObject* hkKitWorldObjectOf(const btCollisionObject* object)
{
    return object ? static_cast<hkpWorldObject*>(object->getUserPointer()) : nullptr;
}

// While it lives, Bullet's compound child-pair callbacks on this thread ask
// the world's filter about list children of the pair (a, b), as they do in
// the world's own collision detection; without one they let every child
// pair through. For queries that run Bullet's pair tests themselves.
class hkKitScopedChildPairFilter
{
public:
    hkKitScopedChildPairFilter(const btCollisionObject* a, const btCollisionObject* b);
    ~hkKitScopedChildPairFilter();
    hkKitScopedChildPairFilter(const hkKitScopedChildPairFilter&) = delete;
    hkKitScopedChildPairFilter& operator=(const hkKitScopedChildPairFilter&) = delete;

private:
    const btCollisionObject* m_previousA;
    const btCollisionObject* m_previousB;
};

// Whether a pair of leaves of two compounds' trees meets as Bullet's compound
// pair algorithm tests them, placed by the wrappers' transforms and grown by
// the threshold (both compounds must have trees).
bool hkKitCompoundLeavesMeet(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                             btScalar threshold);

// The closest-point algorithms of the layer's worlds for compound against
// compound: two compounds with trees are tested as Bullet's own algorithm
// tests them, without the pair cache that algorithm builds for each query;
// every other pair goes to Bullet's algorithm (see KitCompoundPairs.cpp).
class hkKitCompoundPairQueries : public btCollisionAlgorithmCreateFunc
{
public:
    explicit hkKitCompoundPairQueries(btCollisionAlgorithmCreateFunc* bullet);
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* wrap0,
                                                   const btCollisionObjectWrapper* wrap1) override;

private:
    btCollisionAlgorithmCreateFunc* m_bullet;
};

// Whether a shape tree holds a tree over a mesh with welding information
// (bodies of such shapes ask the contact-added callback about their points);
// the contact-added callback of the layer's worlds, which corrects the
// normals of points on welded triangles at their internal edges.
bool hkKitShapeWelds(const hkpShape* shape, int depth = 0);
// Sets or clears the object's flag for the contact-added callback by its shape.
void hkKitApplyWeldingFlag(btCollisionObject* object, const hkpShape* shape);
bool hkKitWeldContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                      const btCollisionObjectWrapper* wrap1, int part1, int index1);

// Bullet's contact-destroyed callback of the layer's worlds.
bool hkKitContactDestroyed(void* userPersistentData);

// The Bullet world behind an hkpWorld: Bullet's discrete world with the
// step cut into the kit's halves.
class hkKitBulletWorld;
hkKitBulletWorld* hkKitBulletWorldOf(const hkpWorld* world);
btDiscreteDynamicsWorld* hkKitDynamicsWorldOf(const hkpWorld* world);

// Pushes of character bodies (moving by character motion) on dynamic bodies:
// the solver rows of such a contact treat the dynamic body as a wall moving
// at its velocity, so that the character is stopped by it; before the next
// solve the dynamic body gets the impulse the character gave as a force, at
// most the character's maximum force, so that what holds the body (its
// friction) answers the push in that solve.
struct btSolverConstraint;
struct btSolverBody;
void hkKitCharacterContactRows(btAlignedObjectArray<btSolverConstraint>& contacts,
                               const btAlignedObjectArray<btSolverBody>& bodies);
void hkKitPushByCharacters(btDispatcher* dispatcher, btScalar timeStep);
// The near callback's pass over a pair of a character body and another
// body, with the pair's gap manifold (see KitCharacter.cpp); false for other
// pairs, which take Bullet's own pass.
bool hkKitCharacterPairCollision(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info);
