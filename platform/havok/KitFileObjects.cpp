// The physics blocks of the kit file: physics data (systems of bodies and
// constraints) and ragdoll instances (a skeleton with bodies, constraints
// and the body of each bone).
//
// A body is its name, its construction settings (one record, read and
// written by the same template) and its shape tree. A shape is its kind and
// its fields, children after their parent; a list child carries its filter
// word. A constraint is its kind, the indices of its two bodies in the same
// system or ragdoll (B -1: the world) and its kind's fields; a breakable
// one wraps one constraint of another kind. Ragdoll joints and the motor
// of a powered hinge are KitFileJoints.cpp's records.
#include "platform/havok/KitFileObjects.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"

#include <cmath>

using namespace KitFileFormat;

namespace
{
// Least bytes of one body, one shape child and one constraint.
constexpr int KitFileBodyBytes = 64;
// Four bytes of filter word and five for the smallest shape, a sphere: its kind byte and its
// radius. The smallest child of a list thus takes 9 bytes, and this is the item size its count is
// read with. A smaller leaf kind would have to lower it, or good files could be refused.
constexpr int KitFileListChildBytes = 4 + 5;
// The smallest constraint is a ball and socket: 1 byte of kind, two four-byte body indices and two
// pivots of 12 bytes, 33 in all. A new kind with fewer fields would have to lower it.
constexpr int KitFileConstraintBytes = 1 + 8 + 24;
// After the name come 8 bytes of user data, the active flag and the two four-byte counts of bodies
// and constraints, so a system with both lists empty still meets this size.
constexpr int KitFileSystemBytes = NameBytes + 8 + 1 + 8;

// A size of a shape: finite and not negative.
bool KitFileSize(CKitFileIn& in, hkReal& value) { return in.Real(value) && (value >= 0.0f || in.Fail()); }

// Writing applies no sign check. The overload lets the shared body template call one name for both
// directions, and the const reference also accepts values taken from a const object.
bool KitFileSize(CKitFileOut& out, const hkReal& value) { return out.Real(value); }

// The construction settings of a body, its shape and name aside.
template <class TArchive>
bool KitFileTransferBodyInfo(TArchive& archive, hkpRigidBodyCinfo& info)
{
    // The order of these calls is the file layout. Reading and writing share it, so moving a line
    // keeps them agreeing with each other but changes the meaning of files already saved. Results
    // in between are dropped: a failure stays in the archive, and callers ask it afterwards.
    archive.Enum(info.m_motionType, hkpMotion::MOTION_DYNAMIC, hkpMotion::MOTION_CHARACTER);
    archive.Enum(info.m_qualityType, HK_COLLIDABLE_QUALITY_INVALID, HK_COLLIDABLE_QUALITY_KEYFRAMED_REPORTING);
    archive.Value(info.m_collisionFilterInfo);
    KitFileSize(archive, info.m_mass);
    TransferVector3(archive, info.m_centerOfMass);
    // Nine reals, column by column.
    for (int column = 0; column < 3; ++column)
        TransferVector3(archive, info.m_inertiaTensor.getColumn(column));
    // The order of this list is part of the layout too; a new setting put in the middle would
    // shift those after it.
    hkReal* const reals[] = {
        &info.m_friction,      &info.m_restitution,       &info.m_linearDamping,      &info.m_angularDamping,
        &info.m_gravityFactor, &info.m_maxLinearVelocity, &info.m_maxAngularVelocity, &info.m_allowedPenetrationDepth};
    for (hkReal* value : reals)
        archive.Real(*value);
    TransferVector3(archive, info.m_position);
    // The quaternion needs its fourth component, which the three-component vector transfer would
    // leave out.
    for (int i = 0; i < 4; ++i)
        archive.Real(info.m_rotation.m_vec(i));
    TransferVector3(archive, info.m_linearVelocity);
    return TransferVector3(archive, info.m_angularVelocity);
}

// Reading: the shape tree, one reference for the caller; null when the
// input is bad.
const hkpShape* KitFileReadShape(CKitFileIn& in, int depth);

// Reads the count, then a filter word and a shape for each child, one level deeper than the list.
// The list is built after its last child, because its constructor takes them together.
const hkpShape* KitFileReadListShape(CKitFileIn& in, int depth)
{
    int count = 0;
    in.Count(count, KitFileListChildBytes);
    if (count == 0)
    {
        in.Fail(); // a list holds at least one child
        return nullptr;
    }
    // Each entry holds the one reference its reader returned, and this function owns it until the
    // release loop at the end.
    hkArray<const hkpShape*> children;
    hkArray<hkUint32> filters;
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        hkUint32 filter = 0;
        in.Value(filter);
        if (const hkpShape* child = KitFileReadShape(in, depth + 1))
        {
            // Child and filter are added together or not at all, so the two arrays stay the same
            // length and the filter at place i belongs to the child at place i.
            children.pushBack(child);
            filters.pushBack(filter);
        }
    }
    hkpListShape* list = nullptr;
    if (in.Ok())
    {
        list = new hkpListShape(children.begin(), children.getSize());
        // The children of the new list are keyed by their place in the array, so filter 0 goes to
        // key 0 and so on.
        for (int key = 0; key < filters.getSize(); ++key)
            list->setCollisionFilterInfo(hkpShapeKey(key), filters[key]);
    }
    // Runs after success and failure alike. The finished list keeps its children by its own
    // references; if the third of four children was bad, the two already read are freed here and
    // null is returned.
    for (const hkpShape* child : children)
        child->removeReference();
    return list;
}

// Both transform kinds share one layout, the transform and then the child. They differ in the
// class built and in what the child may be.
const hkpShape* KitFileReadTransformShape(CKitFileIn& in, hkUint8 kind, int depth)
{
    hkTransformf transform;
    TransferTransform(in, transform);
    const hkpShape* child = KitFileReadShape(in, depth + 1);
    // A null child means the input is already marked as failed, so there is nothing to add and
    // nothing to release.
    if (!child)
        return nullptr;
    const hkpShape* shape = nullptr;
    // A plain transform takes any child. The convex one needs the cast to succeed: over a sphere
    // it is built, over a list the input fails, shape stays null and the child is still released
    // below.
    if (kind == SHAPE_TRANSFORM)
        shape = new hkpTransformShape(child, transform);
    else if (dynamic_cast<const hkpConvexShape*>(child))
        shape = new hkpConvexTransformShape(static_cast<const hkpConvexShape*>(child), transform);
    else
        in.Fail(); // a convex transform over a shape that is not convex
    child->removeReference();
    return shape;
}

// Dispatches on the kind byte. Transforms and lists recurse through their own readers; the other
// kinds are leaves, read in two steps, fields first and the object afterwards. Whenever it returns
// null the input has failed too, and the callers rely on that.
const hkpShape* KitFileReadShape(CKitFileIn& in, int depth)
{
    hkUint8 kind = 0;
    // The body's own shape is at depth 0 and each transform or list adds one, so a nested file
    // cannot recurse past MaxShapeDepth levels. The depth is tested first, before another byte is
    // read.
    if (depth >= MaxShapeDepth || !in.Value(kind))
    {
        in.Fail();
        return nullptr;
    }
    // These kinds leave early because they have no radius of their own, while a leaf record ends
    // with one.
    if (kind == SHAPE_TRANSFORM || kind == SHAPE_CONVEX_TRANSFORM)
        return KitFileReadTransformShape(in, kind, depth);
    if (kind == SHAPE_LIST)
        return KitFileReadListShape(in, depth);
    hkVector4f a, b;
    hkReal radius = 0.0f;
    hkReal cylinderRadius = 0.0f;
    hkArray<hkVector4f> vertices;
    switch (kind)
    {
        case SHAPE_SPHERE: break;
        case SHAPE_BOX:
            // Three sizes here match the three components the writer sends as one vector; going
            // one by one lets a negative half extent be refused.
            for (int i = 0; i < 3; ++i)
                KitFileSize(in, a(i));
            break;
        case SHAPE_CAPSULE:
            TransferVector3(in, a);
            TransferVector3(in, b);
            break;
        case SHAPE_CYLINDER:
            TransferVector3(in, a);
            TransferVector3(in, b);
            KitFileSize(in, cylinderRadius);
            break;
        case SHAPE_CONVEX_VERTICES:
            // Sizes the array from the stored count, at 12 bytes for the three reals of a vertex;
            // the loop below fills it.
            in.Array(vertices, 12);
            if (vertices.isEmpty())
                in.Fail();
            for (hkVector4f& vertex : vertices)
                TransferVector3(in, vertex);
            break;
        default: in.Fail(); // a kind this version does not know
    }
    // The radius closes the record of each leaf kind, and for a sphere it is the whole record. The
    // writer puts it last as well.
    KitFileSize(in, radius);
    // No shape exists before this point, so a bad field needs no cleanup.
    if (!in.Ok())
        return nullptr;
    switch (kind)
    {
        case SHAPE_SPHERE: return new hkpSphereShape(radius);
        case SHAPE_BOX: return new hkpBoxShape(a, radius);
        case SHAPE_CAPSULE: return new hkpCapsuleShape(a, b, radius);
        case SHAPE_CYLINDER: return new hkpCylinderShape(a, b, cylinderRadius, radius);
        // Here default can mean convex vertices alone: an unknown kind failed in the first switch,
        // and the other kinds have their own case or returned earlier.
        default: return new hkpConvexVerticesShape(vertices, radius);
    }
}

// Writing: false for a shape the format does not carry.
bool KitFileWriteShape(CKitFileOut& out, const hkpShape* shape)
{
    // Also reached for a body that has no shape. The reader insists on one, so such a body cannot
    // be saved.
    if (!shape)
        return out.Fail();
    switch (shape->getType())
    {
        case hkcdShapeType::SPHERE:
            out.Value(hkUint8(SHAPE_SPHERE));
            return out.Real(static_cast<const hkpSphereShape*>(shape)->getRadius());
        case hkcdShapeType::BOX:
        {
            const auto* box = static_cast<const hkpBoxShape*>(shape);
            out.Value(hkUint8(SHAPE_BOX));
            TransferVector3(out, box->getHalfExtents());
            return out.Real(box->getRadius());
        }
        case hkcdShapeType::CAPSULE:
        {
            const auto* capsule = static_cast<const hkpCapsuleShape*>(shape);
            out.Value(hkUint8(SHAPE_CAPSULE));
            TransferVector3(out, capsule->getVertex(0));
            TransferVector3(out, capsule->getVertex(1));
            return out.Real(capsule->getRadius());
        }
        case hkcdShapeType::CYLINDER:
        {
            const auto* cylinder = static_cast<const hkpCylinderShape*>(shape);
            out.Value(hkUint8(SHAPE_CYLINDER));
            TransferVector3(out, cylinder->getVertex(0));
            TransferVector3(out, cylinder->getVertex(1));
            out.Real(cylinder->getCylinderRadius());
            return out.Real(cylinder->getRadius());
        }
        case hkcdShapeType::CONVEX_VERTICES:
        {
            const auto* convex = static_cast<const hkpConvexVerticesShape*>(shape);
            out.Value(hkUint8(SHAPE_CONVEX_VERTICES));
            // Writes the count; the vertices follow in the loop, as the reader expects them.
            out.Array(convex->getVertices(), 0);
            for (const hkVector4f& vertex : convex->getVertices())
                TransferVector3(out, vertex);
            return out.Real(convex->getRadius());
        }
        case hkcdShapeType::TRANSFORM:
        case hkcdShapeType::CONVEX_TRANSFORM:
        {
            const auto* transformShape = static_cast<const hkpTransformShape*>(shape);
            const bool convex = shape->getType() == hkcdShapeType::CONVEX_TRANSFORM;
            out.Value(hkUint8(convex ? SHAPE_CONVEX_TRANSFORM : SHAPE_TRANSFORM));
            // The transfer template serves both directions and so takes a mutable reference, hence
            // the cast.
            TransferTransform(out, const_cast<hkTransformf&>(transformShape->getTransform()));
            return KitFileWriteShape(out, transformShape->getChildShape());
        }
        case hkcdShapeType::LIST:
        {
            const auto* list = static_cast<const hkpListShape*>(shape);
            out.Value(hkUint8(SHAPE_LIST));
            out.Count(list->getNumChildShapes(), 0);
            for (hkpShapeKey key = list->getFirstKey(); key != HK_INVALID_SHAPE_KEY; key = list->getNextKey(key))
            {
                // The filter word goes before its child, since the reader takes it before it
                // recurses.
                out.Value(list->getCollisionFilterInfo(key));
                // The result may be dropped here: a failed child marks the archive, and the final
                // check reports it.
                KitFileWriteShape(out, list->getChildShape(key));
            }
            return out.Ok();
        }
        default: return out.Fail();
    }
}

// Reads name, settings and shape, in that order, and creates the body once all three are good. The
// caller gets one reference, or null with the input failed.
hkpRigidBody* KitFileReadBody(CKitFileIn& in)
{
    hkStringPtr name;
    in.Name(name);
    hkpRigidBodyCinfo info;
    KitFileTransferBodyInfo(in, info);
    // A rotation far from unit length would reach the simulation as a
    // shear or as nothing at all.
    const hkReal length = std::sqrt(info.m_rotation.m_vec.dot4(info.m_rotation.m_vec));
    // The tolerance is 0.01 either way: the quaternion (0, 0, 0, 1) has length 1 and passes, (0,
    // 0, 0, 1.02) is off by 0.02 and fails, and four zeros are off by 1 and fail.
    if (std::fabs(length - 1.0f) > 1e-2f)
        in.Fail();
    const hkpShape* shape = in.Ok() ? KitFileReadShape(in, 0) : nullptr;
    if (!shape)
        return nullptr;
    info.m_shape = shape;
    auto* body = new hkpRigidBody(info);
    // The body holds the shape by its own reference from here on, so the reader's is given up.
    shape->removeReference();
    body->setName(name);
    return body;
}

// The settings are taken back from the live body, so position and velocities are those at the time
// of the save, not those it was created with.
bool KitFileWriteBody(CKitFileOut& out, const hkpRigidBody* body)
{
    hkpRigidBodyCinfo info;
    body->getCinfo(info);
    out.Name(hkStringPtr(body->getName()));
    KitFileTransferBodyInfo(out, info);
    return KitFileWriteShape(out, body->getShape());
}

// The constraint data of one record; null when the input is bad.
hkpConstraintData* KitFileReadConstraintData(CKitFileIn& in, bool wrapped)
{
    hkUint8 kind = 0;
    in.Value(kind);
    hkVector4f pivotA, pivotB, axisA, axisB;
    hkReal minAngle = 0.0f;
    hkReal maxAngle = 0.0f;
    hkReal threshold = 0.0f;
    hkpConstraintData* inner = nullptr;
    switch (kind)
    {
        case CONSTRAINT_BALL_AND_SOCKET:
            TransferVector3(in, pivotA);
            TransferVector3(in, pivotB);
            break;
        // The joint's reader does its own checking and building, so its result goes straight back
        // to the caller.
        case CONSTRAINT_RAGDOLL: return KitFileObjects::ReadRagdollJoint(in);
        case CONSTRAINT_LIMITED_HINGE:
        case CONSTRAINT_POWERED_HINGE:
            TransferVector3(in, pivotA);
            TransferVector3(in, pivotB);
            TransferVector3(in, axisA);
            TransferVector3(in, axisB);
            in.Real(minAngle);
            in.Real(maxAngle);
            break;
        case CONSTRAINT_BREAKABLE:
            // A breakable constraint wraps one of the others, once.
            KitFileSize(in, threshold);
            // The flag limits the recursion to one level. For a breakable inside a breakable, the
            // inner call finds wrapped true, leaves inner null and fails, and the outer call then
            // returns null as well.
            if (!wrapped && in.Ok())
                inner = KitFileReadConstraintData(in, true);
            if (!inner)
                in.Fail();
            break;
        default: in.Fail();
    }
    if (!in.Ok())
    {
        // Until a breakable constraint takes it over, the wrapped data belongs to this function
        // and has to be released on the way out.
        if (inner)
            inner->removeReference();
        return nullptr;
    }
    if (kind == CONSTRAINT_BALL_AND_SOCKET)
    {
        auto* data = new hkpBallAndSocketConstraintData();
        data->setInBodySpace(pivotA, pivotB);
        return data;
    }
    if (kind == CONSTRAINT_LIMITED_HINGE || kind == CONSTRAINT_POWERED_HINGE)
    {
        auto* data = new hkpLimitedHingeConstraintData();
        data->setInBodySpace(pivotA, pivotB, axisA, axisB);
        data->setMinAngularLimit(minAngle);
        data->setMaxAngularLimit(maxAngle);
        // The motor's fields come after the hinge's and are applied to an existing hinge, so this
        // part is read after the object is made. A failure here has to release it.
        if (kind == CONSTRAINT_POWERED_HINGE && !KitFileObjects::ReadHingeMotor(in, *data))
        {
            data->removeReference();
            return nullptr;
        }
        return data;
    }
    // The breakable kind alone gets this far. Its inner data is not null, because a null one
    // failed the input above.
    auto* breakable = new hkpBreakableConstraintData(inner);
    // The wrapper keeps the wrapped data alive with its own reference.
    inner->removeReference();
    breakable->setThreshold(threshold);
    return breakable;
}

bool KitFileWriteConstraintData(CKitFileOut& out, const hkpConstraintData* data)
{
    // Null data is given the plain hinge type, which has no case below, so it ends in the default
    // and fails like a type the format does not carry.
    switch (data ? data->getType() : hkpConstraintData::CONSTRAINT_TYPE_HINGE)
    {
        case hkpConstraintData::CONSTRAINT_TYPE_BALLANDSOCKET:
        {
            const auto* ball = static_cast<const hkpBallAndSocketConstraintData*>(data);
            out.Value(hkUint8(CONSTRAINT_BALL_AND_SOCKET));
            TransferVector3(out, ball->getPivotA());
            return TransferVector3(out, ball->getPivotB());
        }
        case hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE:
        {
            const auto* hinge = static_cast<const hkpLimitedHingeConstraintData*>(data);
            // One class stands for two kinds in the file: the presence of a motor decides which is
            // written, and so whether motor fields follow the limits.
            const bool powered = hinge->getMotor() != nullptr;
            out.Value(hkUint8(powered ? CONSTRAINT_POWERED_HINGE : CONSTRAINT_LIMITED_HINGE));
            TransferVector3(out, hinge->getPivotA());
            TransferVector3(out, hinge->getPivotB());
            TransferVector3(out, hinge->getAxisA());
            TransferVector3(out, hinge->getAxisB());
            out.Real(hinge->getMinAngularLimit());
            out.Real(hinge->getMaxAngularLimit());
            return powered ? KitFileObjects::WriteHingeMotor(out, *hinge) : out.Ok();
        }
        case hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL:
            out.Value(hkUint8(CONSTRAINT_RAGDOLL));
            return KitFileObjects::WriteRagdollJoint(out, *static_cast<const hkpRagdollConstraintData*>(data));
        case hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE:
        {
            const auto* breakable = static_cast<const hkpBreakableConstraintData*>(data);
            out.Value(hkUint8(CONSTRAINT_BREAKABLE));
            out.Real(breakable->getThreshold());
            // The wrapped constraint is written as a full record with its own kind byte, which the
            // reader's recursive call starts from.
            return KitFileWriteConstraintData(out, breakable->getWrappedConstraintData());
        }
        default: return out.Fail();
    }
}

// A constraint between two of the bodies; null when the input is bad.
hkpConstraintInstance* KitFileReadConstraint(CKitFileIn& in, const hkArray<hkpRigidBody*>& bodies)
{
    hkInt32 a = 0;
    hkInt32 b = -1;
    // With three bodies, A may be 0 to 2 and B may be -1 to 2. The pair 2 and -1 ties body 2 to
    // the world; 2 and 2 is refused below, since a body cannot be joined to itself.
    in.Index(a, bodies.getSize(), false);
    in.Index(b, bodies.getSize(), true);
    if (a == b)
        in.Fail();
    hkpConstraintData* data = in.Ok() ? KitFileReadConstraintData(in, false) : nullptr;
    if (!data)
        return nullptr;
    auto* constraint = new hkpConstraintInstance(bodies[a], b >= 0 ? bodies[b] : nullptr, data);
    // The constraint keeps the data by its own reference.
    data->removeReference();
    return constraint;
}

// Turns the two body pointers into their places in the list being written, the reverse of the
// lookup in the reader.
bool KitFileWriteConstraint(CKitFileOut& out, const hkpConstraintInstance* constraint,
                            const hkArray<hkpRigidBody*>& bodies)
{
    const hkInt32 a = bodies.indexOf(constraint->getRigidBodyA());
    const hkpRigidBody* bodyB = constraint->getRigidBodyB();
    const hkInt32 b = bodyB ? bodies.indexOf(const_cast<hkpRigidBody*>(bodyB)) : -1;
    // A search that finds nothing also gives -1, the mark for the world. Without the test of
    // bodyB, a constraint to a body outside this list would be saved, and later loaded, as one
    // fixed to the world.
    if (a < 0 || (bodyB && b < 0))
        return out.Fail();
    out.Value(a);
    out.Value(b);
    return KitFileWriteConstraintData(out, constraint->getData());
}

// The bodies and the constraints between them, as systems and ragdolls
// list them; reading appends to the two arrays, each element with one
// reference for the caller.
bool KitFileReadBodiesAndConstraints(CKitFileIn& in, hkArray<hkpRigidBody*>& bodies,
                                     hkArray<hkpConstraintInstance*>& constraints)
{
    // Bodies come first because a constraint is resolved against the finished list. Its indices
    // count from the start of the array, so callers pass empty arrays. After a failure the arrays
    // keep what was read so far, and the caller must release them in either case.
    int count = 0;
    in.Count(count, KitFileBodyBytes);
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        if (hkpRigidBody* body = KitFileReadBody(in))
            bodies.pushBack(body);
    }
    in.Count(count, KitFileConstraintBytes);
    // If the bodies failed, the test of the input keeps this loop from running, whatever count
    // holds.
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        if (hkpConstraintInstance* constraint = KitFileReadConstraint(in, bodies))
            constraints.pushBack(constraint);
    }
    return in.Ok();
}

bool KitFileWriteBodiesAndConstraints(CKitFileOut& out, const hkArray<hkpRigidBody*>& bodies,
                                      const hkArray<hkpConstraintInstance*>& constraints)
{
    // The bodies' order here gives the numbers that the constraints below store. Failures of
    // single elements are collected by the archive and reported once at the end.
    out.Count(bodies.getSize(), 0);
    for (const hkpRigidBody* body : bodies)
        KitFileWriteBody(out, body);
    out.Count(constraints.getSize(), 0);
    for (const hkpConstraintInstance* constraint : constraints)
        KitFileWriteConstraint(out, constraint, bodies);
    return out.Ok();
}

// Gives up the reader's references; objects taken over by a system or ragdoll live on through
// theirs. Entries must not be null, which the readers ensure by adding non-null results alone.
template <class T>
void KitFileRelease(hkArray<T*>& objects)
{
    for (T* object : objects)
        object->removeReference();
    objects.clear();
}
} // namespace

namespace KitFileObjects
{
const char* RagdollInstanceClassName() { return hkaRagdollInstance::staticClass().getName(); }

const char* PhysicsDataClassName() { return hkpPhysicsData::staticClass().getName(); }

bool ReadRagdollInstance(CKitFileIn& in, const char* name, const SSkeletonTable& skeletons, hkResource& resource)
{
    const hkaSkeleton* skeleton = nullptr;
    // Nothing has been created yet, so a bad skeleton reference can return at once.
    if (!TransferSkeletonRef(in, skeletons, skeleton))
        return false;
    hkArray<hkpRigidBody*> bodies;
    hkArray<hkpConstraintInstance*> constraints;
    hkArray<int> boneToBody;
    KitFileReadBodiesAndConstraints(in, bodies, constraints);
    in.Array(boneToBody, 4);
    // Every bone has its entry.
    if (boneToBody.getSize() != skeleton->m_bones.getSize())
        in.Fail();
    // A bone without a body has -1. With two bodies and three bones, the map 0, -1, 1 is accepted,
    // while 0, 2, 1 fails because there is no body 2.
    for (int& body : boneToBody)
        in.Index(body, bodies.getSize(), true);
    // The resource receives the ragdoll when everything has passed, so a bad block adds no object
    // to it.
    if (in.Ok())
        resource.adoptObject(name, new hkaRagdollInstance(bodies, constraints, skeleton, boneToBody));
    // Needed on both paths: after success the instance holds its own references, after failure
    // this frees what had been read.
    KitFileRelease(bodies);
    KitFileRelease(constraints);
    return in.Ok();
}

bool WriteRagdollInstance(CKitFileOut& out, const void* object, const SSkeletonTable& skeletons)
{
    // The cast is unchecked; the caller must have matched the object's class before.
    const auto* ragdoll = static_cast<const hkaRagdollInstance*>(object);
    const hkaSkeleton* skeleton = ragdoll->getSkeleton();
    if (!TransferSkeletonRef(out, skeletons, skeleton))
        return false;
    KitFileWriteBodiesAndConstraints(out, ragdoll->getRigidBodyArray(), ragdoll->getConstraintArray());
    out.Array(ragdoll->getBoneToRigidBodyMap(), 0);
    for (int body : ragdoll->getBoneToRigidBodyMap())
        out.Value(hkInt32(body));
    return out.Ok();
}

bool ReadPhysicsData(CKitFileIn& in, const char* name, hkResource& resource)
{
    auto* data = new hkpPhysicsData();
    // Unlike a ragdoll, the data is handed to the resource before its contents are read. After a
    // failure the resource owns a partly filled object, so the caller must go by the result and
    // not by the object being there.
    resource.adoptObject(name, data);
    int count = 0;
    in.Count(count, KitFileSystemBytes);
    for (int i = 0; i < count && in.Ok(); ++i)
    {
        auto* system = new hkpPhysicsSystem();
        data->addPhysicsSystem(system);
        // The data now holds the one reference to the system, which keeps the pointer valid for
        // the rest of the loop.
        system->removeReference();
        hkStringPtr systemName;
        // The file stores 64 bits whatever the width of hkUlong, so the layout does not depend on
        // the platform.
        hkUint64 userData = 0;
        hkBool active = true;
        in.Name(systemName);
        in.Value(userData);
        in.Bool(active);
        system->setName(systemName);
        system->setUserData(static_cast<hkUlong>(userData));
        system->setActive(active);
        // New arrays for each system make the indices start at 0 again, so a constraint can join
        // bodies of its own system only.
        hkArray<hkpRigidBody*> bodies;
        hkArray<hkpConstraintInstance*> constraints;
        KitFileReadBodiesAndConstraints(in, bodies, constraints);
        for (hkpRigidBody* body : bodies)
            system->addRigidBody(body);
        for (hkpConstraintInstance* constraint : constraints)
            system->addConstraint(constraint);
        // The system has taken its own references above, and these are the reader's.
        KitFileRelease(bodies);
        KitFileRelease(constraints);
    }
    return in.Ok();
}

bool WritePhysicsData(CKitFileOut& out, const void* object)
{
    const auto* data = static_cast<const hkpPhysicsData*>(object);
    out.Count(data->getPhysicsSystems().getSize(), 0);
    for (const hkpPhysicsSystem* system : data->getPhysicsSystems())
    {
        out.Name(hkStringPtr(system->getName()));
        out.Value(hkUint64(system->getUserData()));
        out.Bool(system->isActive());
        // Each system writes its bodies in full: a body listed in two systems is stored twice and
        // loads as two. A constraint that uses a body its system does not list makes the save
        // fail.
        KitFileWriteBodiesAndConstraints(out, system->getRigidBodies(), system->getConstraints());
    }
    return out.Ok();
}
} // namespace KitFileObjects
