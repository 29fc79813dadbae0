#pragma once
// CPhysicsSystem: a breakable object made of parts. A kit physics file gives
// the rigid bodies (simplified collision) and constraints; a physics shape
// resource gives a detailed shape per render mesh and the mesh hierarchy.
// Bodies and meshes are matched by name; every matched body becomes a part
// with a record (SPhysicsSystemObject) and a CPhysicsObjectDynamic. A part's
// body collides with a list shape of its simplified shape, its mesh shape
// and, for a shootable part, those of its children, so that the part can
// shed children one at a time while the rest keeps colliding. Breaking
// changes only the records, the list shapes and body poses and reports which
// parts were destroyed and activated; the controller makes and removes the
// entities of those parts.
//
// Body names carry the part's role (letters compared without case): first
// letter "s" (also the default) shootable, "d" destructible; second letter
// "m" keeps the part from colliding with parts of its depth, "g" also gives
// it the kit file's system group. The text up to the first "." is the part's
// name; every further "."-separated piece names a dependant (destructible)
// part that breaks with it.
//
// List shape keys of a part with c children (c counted for shootable parts
// only): 0 own simplified shape, 1..c the children's simplified shapes, c+1
// own mesh shape, c+2..2c+1 the children's mesh shapes. Keys from 256 on
// are always enabled.
//
// Failure: Init logs a warning naming what is missing and answers false;
// the system then has no parts and every operation finds nothing. Part
// indices must be below GetObjectNum(); child slots below the part's child
// count or -1 where stated. SetCollisionGroup refuses (logged) a low layer
// that a level's static geometry or creatures use, and a layer that is not
// exactly one bit.
//
// Ownership: one kit reference on the cloned kit system (which owns the
// bodies and constraints), one resource reference each on the kit resource
// and the shape resource, one kit reference on each part's list shape and
// mesh shape. Part objects that were never handed out (not active) are
// deleted with the system; handed-out ones belong to their entities and
// only forget the system.
//
// Threads: main thread, between physics steps. Init takes a system group
// from the physics world's collision filter.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsLayers.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CAnimAttachment;
class CEntity;
class CEntityStaticMesh;
class CHavokRes;
class CPhysicsAnimationData;
class CPhysicsObjectDynamic;
class CPhysicsShapeRes;
class CPhysicsSystemController;
class CPhysicsWorld;
class CScriptObject;
class hkpConstraintInstance;
class hkpListShape;
class hkpPhysicsSystem;
class hkpRigidBody;
class hkpShape;
class hkpTransformShape;

// The state of a part: the low four bits hold one of the states, bit 16
// the broken flag.
enum EPhysicsSystemState : uint32_t
{
    PSS_NONE = 0,
    PSS_UNKNOWN = 1,
    PSS_NOT_ACTIVE = 2,
    PSS_ACTIVE = 4,
    PSS_DESTROYED = 8,
    PSS_STATE_MASK = 0xF,
    PSS_BROKEN = 16
};

// The record of one part (one mesh of the shape resource).
struct SPhysicsSystemObject
{
    enum EType : int32_t
    {
        TYPE_NONE = 0,
        TYPE_SHOOTABLE = 1,
        TYPE_DESTRUCTIBLE = 2
    };

    // The low four bits of the state.
    uint32_t GetState() const { return m_state & PSS_STATE_MASK; }
    // Replaces the low four bits, keeps the broken flag.
    void SetState(uint32_t state)
    {
        m_state = EPhysicsSystemState((m_state & ~uint32_t(PSS_STATE_MASK)) | (state & PSS_STATE_MASK));
    }
    bool IsBroken() const { return (m_state & PSS_BROKEN) != 0; }
    // c of the list shape's keys: the child count for a shootable part.
    int32_t GetListChildCount() const { return m_type == TYPE_SHOOTABLE ? m_childCount : 0; }

    // The part's body (owned by the cloned kit system); null for a mesh that
    // no body matched.
    hkpRigidBody* m_body = nullptr;
    // The part's object; null once deleted or handed back.
    CPhysicsObjectDynamic* m_object = nullptr;
    int32_t m_type = TYPE_NONE;
    EPhysicsSystemState m_state = PSS_NONE;
    uint8_t m_root = 0;
    uint8_t m_noSameDepthCollision = 0;
    uint8_t m_resourceWideGroup = 0;
    int32_t m_depth = 0;
    int32_t m_childCount = 0;
    int32_t m_firstChild = 0;
    int32_t m_brokenChildren = 0;
    int32_t m_dependantCount = 0;
    int32_t m_firstDependant = 0;
    int32_t m_firstConstraint = 0;
    int32_t m_constraintCount = 0;
    // Inverse of the body's pose in the kit file (before the system was
    // placed).
    hkTransformf m_invInitialTransform;
    // The mesh's detailed shape placed into the body's space; one reference.
    hkpTransformShape* m_meshShape = nullptr;
    // The body's shape as stored in the kit file.
    const hkpShape* m_ownShape = nullptr;
    // The shape the body collides with; one reference.
    hkpListShape* m_listShape = nullptr;
};

// A constraint of the cloned kit system and how many of its bodies are in
// the world (it starts at 1 when it has only one body): it is in the world
// while the count is 2.
struct SPhysicsSystemConstraint
{
    hkpConstraintInstance* m_constraint = nullptr;
    int32_t m_attachedCount = 0;
};

class CPhysicsSystem
{
public:
    using ObjectList = TDynArray<SPhysicsSystemObject>;
    using ConstraintList = TDynArray<SPhysicsSystemConstraint>;
    using IndexList = TDynArray<uint32_t>;

    // Empty, collision groups at their defaults (EPL_LevelDynamic for the
    // detailed shapes, EPL_LevelDynamicLowRes for the simplified ones).
    explicit CPhysicsSystem(CPhysicsSystemController* controller);
    ~CPhysicsSystem();
    CPhysicsSystem(const CPhysicsSystem&) = delete;
    CPhysicsSystem& operator=(const CPhysicsSystem&) = delete;

    // --- Collision groups (set before Init) ---
    // Whether SetCollisionGroup takes the pair: each a single layer, the low
    // one sharing no bit with All_LevelGeometryAndCreatures.
    static bool IsCollisionGroupAllowed(EPhysicsLayer high, EPhysicsLayer low);
    // Stores both, or logs and changes nothing when they are not allowed;
    // whether it stored them.
    bool SetCollisionGroup(EPhysicsLayer high, EPhysicsLayer low);
    void GetCollisionGroup(EPhysicsLayer& high, EPhysicsLayer& low) const;

    // Loads the kit file and the shape resource, builds the parts, places
    // the system at (position, rotation) and activates the roots, whose
    // indices are appended to roots. False (logged) when the kit file, its
    // system or the shape resource is missing.
    bool Init(const String& kitFileName, const String& shapeResName, const Vec3& position, const Quaternion& rotation,
              TDynArray<uint32_t>& roots, float massScale, hkpCollidableQualityType quality);

    // --- Parts ---
    hkpRigidBody* GetRigidBody(uint32_t index) const;
    // The record forgets its object (the object is gone or handed back).
    void DeleteRigidBody(uint32_t index);
    // 1 plus the subtree sizes of the part's children.
    int GetChildSize(uint32_t index) const;
    // The part index of the part's child number child.
    int GetChild(uint32_t index, int child) const;
    // The first part whose body name, up to its first ".", equals name
    // without regard to case; -1 when none.
    int GetObjectByName(const String& name) const;
    // As the part object's own attach and detach: the body and the
    // constraints that both of their bodies hold in the world.
    void AttachToPhysicsWorld(CPhysicsWorld& world, uint32_t index);
    void DetachFromPhysicsWorld(CPhysicsWorld& world, uint32_t index);
    // The kit resource's path; empty without one.
    String GetPhysicsSystemResName() const;

    // --- Breaking ---
    // Breaks child slot off a shootable part, or a destructible part with
    // its children and dependants. Appends to destroyed and activated; true
    // when the part was destroyed by this call. Parts that are not active,
    // or broken, and repeated breaks change nothing.
    bool Break(uint32_t index, int slot, TDynArray<uint32_t>& destroyed, TDynArray<uint32_t>& activated);
    // The leaving child's keys off (the first piece to go switches the
    // part's own simplified shape for its children's); counts the break.
    void DisableChild(uint32_t index, int slot);

    // --- List shape keys ---
    // Key slot + 1, respectively slot + c + 2.
    void EnableConvexShapeFromListShape(uint32_t index, int slot, bool enable);
    void EnableMoppShapeFromListShape(uint32_t index, int slot, bool enable);
    void EnableShapeFromListShape(uint32_t index, int key, bool enable);
    bool IsEnabledConvexShapeFromListShape(uint32_t index, int slot) const;
    bool IsEnabledMoppShapeFromListShape(uint32_t index, int slot) const;
    // -1 for slot -1, else the child's part index.
    int GetBreakIndexFromChildIndex(uint32_t index, int slot) const;
    // The child slot whose mesh shape key holds; -1 for key -1 and for a
    // part that is not shootable or has no children.
    int GetLocalIndexFromChildIndex(uint32_t index, int key) const;
    // The part index of the child whose mesh shape key holds; -1 otherwise.
    int GetGlobalIndexFromChildIndex(uint32_t index, int key) const;
    // Places the child's body where it sits inside the part (no velocity is
    // copied).
    void CopyTransformAndVelocities(uint32_t index, int slot);

    // --- Layers, states and placing ---
    // Rewrites the layers of the part's list shape (the simplified keys get
    // low, the mesh keys high); the stored groups do not change.
    void UpdateCollisionGroup(uint32_t index, EPhysicsLayer high, EPhysicsLayer low);
    // The same for every part in index order.
    void UpdateCollisionGroup(EPhysicsLayer high, EPhysicsLayer low);
    // Replaces the low four bits of the part's state.
    void SetObjectState(uint32_t index, EPhysicsSystemState state);
    // Moves the whole cloned kit system (the rotation is not normalised).
    void SetTransform(const Vec3& position, const Quaternion& rotation);
    // Whether the body of any root part is active.
    bool IsActive() const;
    // Appends the indices of the active parts in index order.
    void GetActiveMeshes(TDynArray<uint32_t>& active) const;
    // Deletes the objects of destroyed parts that still have one.
    void DeleteDestroyedMeshes();

    // --- Parts by name and attachments ---
    // The first root with an object whose full body name equals name is
    // placed at (position, rotation) and made active; its index, or 0 when
    // there is none.
    uint32_t GetPhysicsObject(const String& name, const Vec3& position, const Quaternion& rotation);
    // GetPhysicsObject with the attachment's name and world pose.
    uint32_t GetObjectForAttachment(const CAnimAttachment& attachment);

    // --- Constraints ---
    // Appends, once each in record order, every constraint in the world one
    // of whose bodies belongs to the entity.
    void GetConstraints(const CEntity* entity, TDynArray<hkpConstraintInstance*>& constraints) const;
    // The n-th of them (from 0), or null.
    hkpConstraintInstance* GetConstraint(const CEntity* entity, int n) const;
    // Hands each of them to the constraint listener with the four values;
    // whether there was any.
    bool TrackConstraints(const CEntity* entity, float minInterval, float speedThreshold, bool reportReversal,
                          bool angular);
    // The rotation watch of the contact listener on the entity's body; false
    // when its physics object has no body.
    bool TrackRotation(CEntityStaticMesh* entity, float minDistance, float secondThreshold, float minAngularSpeed,
                       CPhysicsContactEvents::AXIS axis);

    // --- Debugging tables ---
    // One field per root part, named by the part's name.
    CScriptObject GetDebugInfo(const CPhysicsAnimationData* animationData) const;
    // The part's state, type, whether it is animated and its children's
    // tables; name becomes its body name (empty without an object).
    CScriptObject GetObjectDebugInfo(uint32_t index, const CPhysicsAnimationData* animationData, String& name) const;

    // --- Reading the records ---
    uint32_t GetObjectNum() const { return m_objects.Count(); }
    const SPhysicsSystemObject& GetObject(uint32_t index) const { return m_objects[index]; }
    SPhysicsSystemObject& GetObject(uint32_t index) { return m_objects[index]; }
    const ObjectList& GetObjects() const { return m_objects; }
    const IndexList& GetConstraintIndices() const { return m_constraintIndices; }
    const ConstraintList& GetConstraintRecords() const { return m_constraints; }
    const IndexList& GetChildIndices() const { return m_childIndices; }
    const IndexList& GetDependantIndices() const { return m_dependantIndices; }
    hkpPhysicsSystem* GetHavokSystem() const { return m_havokSystem; }
    CHavokRes* GetHavokRes() const { return m_havokRes; }
    CPhysicsShapeRes* GetPhysicsShapeRes() const { return m_shapeRes; }
    CPhysicsSystemController* GetController() const { return m_controller; }
    uint32_t GetSystemGroup() const { return m_systemGroup; }
    hkpCollidableQualityType GetQualityType() const { return m_qualityType; }
    // The part index of child slot slot of the part.
    uint32_t GetChildIndex(uint32_t index, int slot) const
    {
        return m_childIndices[uint32_t(m_objects[index].m_firstChild + slot)];
    }

private:
    // Init's steps, in their order.
    void CreateObjectsArray(const String& kitFileName, float massScale);
    void CreateConstraints();
    void CreateChildLists();
    void CreateDependantLists();
    void CreateListShapes();
    void ActivateRoots(const Vec3& position, const Quaternion& rotation, TDynArray<uint32_t>& roots);
    // The simplified filter word of a part with a body.
    uint32_t SimplifiedFilterInfo(const SPhysicsSystemObject& object) const;
    // Places the child's body where it sits inside the part now.
    void PlaceChild(uint32_t index, uint32_t child);
    // Whether a list-shape key of the part is enabled (keys from 256 on
    // always are).
    bool IsKeyEnabled(uint32_t index, int key) const;

    ObjectList m_objects;
    IndexList m_constraintIndices;
    ConstraintList m_constraints;
    IndexList m_childIndices;
    IndexList m_dependantIndices;
    hkpPhysicsSystem* m_havokSystem = nullptr;
    CHavokRes* m_havokRes = nullptr;
    CPhysicsShapeRes* m_shapeRes = nullptr;
    CPhysicsSystemController* m_controller;
    uint32_t m_systemGroup = 0;
    EPhysicsLayer m_highCollisionGroup = EPL_LevelDynamic;
    EPhysicsLayer m_lowCollisionGroup = EPL_LevelDynamicLowRes;
    hkpCollidableQualityType m_qualityType = HK_COLLIDABLE_QUALITY_DEBRIS;
};
