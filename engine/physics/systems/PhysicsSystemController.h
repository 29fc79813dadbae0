#pragma once
// CPhysicsSystemController: one breakable physics system placed in a level
// on behalf of a script. It loads the system (CPhysicsSystem) from a kit
// file and a mesh, gives every active part a part entity (a static mesh that
// draws the part's sub-mesh of the shared mesh and owns the part's physics
// object), keeps the part entities in the agents manager's entities map and
// itself in the agents manager's registry under its owner agent's id, and
// follows the system as parts break off, dissolve and go. Breaks are kept as
// a history, which a new controller replays to rebuild the same state.
//
// Lifecycle: made (no system) -> InitializePhysicSystem (parts made, not in
// the world) -> OnAttach (parts in the world and the map, controller in the
// registry and updated after every step) -> OnDetach -> destroyed. Detach and
// attach may alternate. The owner detaches before destroying; a controller
// destroyed while attached still leaves the registry and the map. At the
// engine's shutdown, before the world and the resources go, every controller
// still alive lets go of all it holds of the engine (ShutdownAll): a script
// may release it later, when only the controller itself is left to free.
//
// Failure: a second InitializePhysicSystem is refused with a warning; a
// system that does not load leaves a controller without parts, on which
// every operation finds nothing. History entries naming a missing part or
// child are skipped with a warning when replayed. Parts are listed in the
// entities map only while the map is laid out (navigation data loaded).
// Collision layers from scripts or saved tables are refused (logged,
// nothing changed) unless each is one bit and the low one is no layer of
// the level's geometry or creatures. Unknown names and indices answer -1 or
// the empty string.
// Script calls that fail are logged by the script host and ignored.
//
// Ownership: the controller owns the system and its part controls; each part
// control owns its part entity (destroyed through the world), which owns the
// part's physics object. One reference on the mesh's geometry resource.
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/world/EntitiesMap.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CEntity;
class CEntityProxy;
class CEntityStaticMesh;
class CScriptObject;
class CForceInfo;
class CGeometryRes;
class CMoveAgent;
class CPhysicsAnimationData;
class CPhysicsObjectDynamic;
class CPhysicsSystem;
class CScriptObject;
class CWorld;

class CPhysicsSystemController
{
public:
    // Seconds between two periodic checks of the parts.
    static constexpr float UPDATE_FREQUENCY = 0.5f;
    // The collision categories of a part's body.
    static constexpr uint32_t PART_COLLISION_CATEGORIES = 0x20000000;

    // The part control: lists one part entity in the entities map, and owns
    // it.
    class CEntityController : public CEntityMapObject
    {
    public:
        // Sets the entity's back pointer to this control.
        explicit CEntityController(CEntityStaticMesh* entity);
        // Clears the back pointer and has the world destroy the entity.
        ~CEntityController() override;

        Vec3 InternalGetEntityPosition() const override;
        CEntity* InternalGetEntity() const override;
        Box InternalGetBBox() const override;
        CEntityStaticMesh* GetEntity() const { return m_entity; }

    private:
        CEntityStaticMesh* m_entity;
    };

    // The result of a break, readable from scripts.
    class CBreakInfo
    {
    public:
        static constexpr uint32_t SUCCESS = 1;                 // the hit entity is a static mesh
        static constexpr uint32_t PARENT_ENTITY_DESTROYED = 2; // the hit part's object was destroyed
        static constexpr uint32_t NEW_ENTITIES = 4;            // at least one part entity was made

        bool IsSuccess() const { return (m_flags & SUCCESS) != 0; }
        bool IsParentEntityDestroyed() const { return (m_flags & PARENT_ENTITY_DESTROYED) != 0; }
        bool ChangedSomething() const { return (m_flags & (PARENT_ENTITY_DESTROYED | NEW_ENTITIES)) != 0; }
        // The index in the part controls of the first part this break made.
        int NewEntitiesIndex() const { return m_newEntitiesIndex; }

        uint32_t m_flags = 0;
        int m_newEntitiesIndex = -1;
    };

    // One effective break: the part, and the child slot (-1: none named).
    struct SHistoryEntry
    {
        uint32_t m_objectIndex;
        int32_t m_childIndex;
    };

    explicit CPhysicsSystemController(int agentId);
    // Deletes the part controls (and so the part entities), the system and
    // the animation data; lets go of the geometry. After ShutdownAll it
    // touches nothing outside the controller.
    ~CPhysicsSystemController();
    CPhysicsSystemController(const CPhysicsSystemController&) = delete;
    CPhysicsSystemController& operator=(const CPhysicsSystemController&) = delete;

    // Loads the system from the physics file and the mesh at the pose, with
    // the two collision layers, mass scale and quality type (an
    // EPhysicsQualityType), replays the break history and, with createParts,
    // makes the part entities (not yet in the world). The unnamed bool is
    // not read. Always true.
    bool InitializePhysicSystem(const char* physicsFile, const char* meshPath, const Vec3& position,
                                const Quaternion& rotation, uint32_t highLayer, uint32_t lowLayer, float massScale,
                                int qualityType, uint32_t alwaysVisibleLevel, const char* materialSetName, bool,
                                bool createParts);
    void OnAttach(CWorld* world);
    void OnDetach(CWorld* world);
    // The periodic check: removes the parts whose dissolve has run out, and
    // asks the script to dissolve the owner once no part is left.
    void Update();
    // Re-registers under the agent's id and hands it to every part entity.
    void SetOwner(CMoveAgent* agent);
    void OnSetPosition() {}
    void OnSetOrientation() {}
    // The engine's shutdown, while the world and the resource managers still
    // live: every controller leaves the registry and the entities map and
    // deletes its parts, animation data and system, and lets go of its
    // geometry, as a controller without a system.
    static void ShutdownAll();

    // --- Parts ---
    uint32_t GetEntitiesCount() const { return m_partControls.Count(); }
    bool IsDead() const { return m_partControls.Empty(); }
    // The part entity at the index; null out of range.
    CEntityStaticMesh* GetEntity(int index) const;
    // Lists the part in the entities map and appends its control.
    void AddSubMesh(CEntityStaticMesh* part);
    // Unlists the part, deletes its control (and so the entity); nothing
    // for an entity that is not a part of this controller.
    void RemoveSubMesh(CEntity* part);

    // --- Breaking and its history ---
    // Breaks the part the force hit; new parts get the auto-delete test
    // (asking the script when askScript) and, when it passes, are scheduled
    // for deletion (dissolving when dissolve). A hit on an entity that is not
    // a part of this controller is refused (logged) without the success bit.
    CBreakInfo Break(const CForceInfo& force, bool askScript, bool dissolve);
    // Breaks every child off the part without a force or an auto-delete
    // test; the pieces take the part's motion (keyframed and still when the
    // part was keyframed or fixed). The result never has the success bit; an
    // entity that is not a part of this controller is refused (logged).
    CBreakInfo BreakPassive(CEntity* part);
    // RemoveSubMesh after telling the owner's script, making the owner agent
    // let go of the part and taking it out of the world.
    void DestroySubMesh(CEntity* part);
    // Appends a break to the history (scripts restore a saved history with
    // it before InitializePhysicSystem).
    void HistoryPush(unsigned objectIndex, int childIndex);
    int HistoryBreaksCount() const { return static_cast<int>(m_history.Count()); }
    // The entry's object and child slot; -1 (logged) for an index outside the
    // history.
    int HistoryBreakParentIdx(int i) const;
    int HistoryBreakChildIdx(int i) const;

    // --- Motion (over every part with a body, in part order) ---
    // Stores the pinned flag, then makes the bodies of the parts that show
    // their own sub-mesh keyframed and still (pin), or dynamic again; fixed
    // bodies, and parts shown in their pieces' look, are left alone.
    void Pin(bool pin);
    bool IsPinned() const { return m_pinned != 0; }
    // The same for one static mesh, a part or not, whatever its look; the
    // pinned flag stays.
    void PinEntity(bool pin, CEntity* entity);
    // Pushes the static mesh the force hit: an explosion at the mesh's
    // centre of mass, any other force at the hit position.
    void ApplyForce(const CForceInfo& force);
    void SetFriction(float friction);
    // Activate each body that is not fixed and set its velocity.
    void SetVelocity(float x, float y, float z);
    void SetAngularVelocity(float x, float y, float z);
    // The first part's body's velocity; zero when it is fixed, without
    // parts and, for the linear one, while the animation data animates.
    Vec3 GetVelocity() const;
    Vec3 GetAngularVelocity() const;
    // Kept in the kit's 16-bit form.
    void SetAngularDamping(float damping);
    // Kept in the kit's 8-bit form: GetMaxVelocity reads back the encoded
    // value of the first part's body (0 without parts).
    void SetMaxVelocity(float velocity);
    float GetMaxVelocity() const;
    // Whether the static mesh's physics object has a surface velocity
    // listener; its velocity while enabled, else zero. An entity without a
    // physics object is logged and answered with false or zero.
    static bool HasSurfaceVelocity(CEntity* entity);
    static Vec3 GetSurfaceVelocity(CEntity* entity);
    // The contact listener's rotation watch on the mesh's body (the fourth
    // value is not used); false without a body.
    bool TrackRotation(CEntityStaticMesh* mesh, float minDistance, float secondThreshold, float minAngularSpeed, float,
                       CPhysicsContactEvents::AXIS axis);
    // The constraint listener on every constraint of the entity's bodies;
    // whether there was any.
    bool TrackConstraints(CEntity* entity, float minInterval, float speedThreshold, bool reportReversal, bool angular);
    // The system's debugging table (an empty table without a system).
    CScriptObject GetSystemInfo() const;

    // --- Auto-delete and dissolve ---
    // Whether a loose piece may vanish: its mass in (0, 300], no constraint
    // and, when askScript, the script's "TestAutodelete" agrees (no script
    // to ask: no).
    bool TestAutodeletePart(CPhysicsObjectDynamic* object, bool askScript);
    // The test on the static mesh's object; when it passes, the mesh's
    // ScheduleForDeletion(dissolve).
    void AutodeletePart(CEntityStaticMesh* mesh, bool askScript, bool dissolve);
    // Every part's ScheduleForDeletion(dissolve): its own delayed dissolve,
    // or the world's list of meshes waiting to dissolve.
    void ScheduleForDeletion(bool dissolve);
    // Every part leaves the waiting list and starts dissolving at once, over
    // 0.9 times r_dissolve_time.
    void DissolveSubMeshes();
    void ManualDissolve(float amount);

    // --- Queries ---
    // The index of the first part whose body carries the name; -1 when none.
    int GetEntityIndexByName(const char* name) const;
    // The body name of the part at the index; empty out of range or for a
    // part without a dynamic object.
    String GetEntityNameByIndex(unsigned index) const;
    // The name of the first part whose entity has the id; empty when none.
    String GetEntityNameById(unsigned id) const;
    // The same names as script strings.
    CScriptObject GetEntityNameByIndex4Squirrel(unsigned index) const;
    CScriptObject GetEntityNameById4Squirrel(unsigned id) const;
    // The union of the visible parts' boxes, computed at most once between
    // two Updates (so once a frame); empty without visible parts.
    const Box& GetBoundingBox();
    // The union of the boxes of the visible parts named in the script array,
    // not cached; a null or empty array gives the cached box.
    Box GetBoundingBox(const CScriptObject& names);
    Vec3 GetCenterOfBoundingBox(const CScriptObject& names);
    // Whether the eye sees the box's centre (corner < 0), a corner (bits 1,
    // 2, 4: maximum x, y, z) or, from 8 on, that corner of the box grown by
    // the margin when the way out to it is clear too. Only the agent's
    // entities let the traces through; false without visible parts.
    bool IsBoundingBoxCornerVisible(float x, float y, float z, int agentId, int corner, float margin);
    // The distance from the point to the grown box along the way to its
    // centre (0 inside), the entry point becoming the scripts' last hit; -1
    // when the way does not meet the box.
    float NearestBoundingBoxBorder(float x, float y, float z, float margin);
    // Where the camera's ray through the screen's centre enters the named
    // parts' grown box: the ray's parameter, the entry point becoming the
    // scripts' last hit; -1 when it misses or there is no camera.
    float BoundingBoxSelected(const CScriptObject& names, float margin);
    // A box grown by the margin: a negative one scales each axis by 1 - m
    // about the centre, any other moves every side out by m.
    static Box GrowBoundingBox(const Box& box, float margin);

    // --- Saved state: the collision layers ---
    // Writes the layers as "Phys_CollisionGroupHi" and "Phys_CollisionGroupLo"
    // (nothing without a system). True.
    bool Serialize(CScriptObject& table) const;
    // Applies saved layers as UpdateCollisionGroup does; a table without them
    // changes nothing. False (logged, nothing changed) for a damaged table or
    // layers UpdateCollisionGroup refuses.
    bool Deserialize(CScriptObject& table);
    // Gives every part's shapes the layers and stores them; refused (logged,
    // nothing changed) unless each is one bit and the low one is not a bit
    // of the level's geometry or creatures. Whether they were applied.
    bool UpdateCollisionGroup(int high, int low);
    // The layers for the parts driven by the animation only, not stored;
    // nothing without animation data, refused (logged) unless each is one
    // layer.
    void UpdateCollisionGroupForAnimatedMeshes(int high, int low);
    // --- Animation: an animated skeleton driving bodies by bone names ---
    // Makes the animation data (replacing any earlier one) with the
    // skeleton on a root entity at the pose, maps the system's bodies to its
    // bones, and gives it the blend tree of the definition's class. False,
    // with the animation data kept, without an owner agent or without a
    // blend tree (both logged).
    bool CreateSkeleton(const CScriptObject& definition, const char* skeletonPath, const Vec3& position,
                        const Quaternion& rotation, bool raiseSpeedLimits, bool dynamic);
    CPhysicsAnimationData* GetAnimationData() const { return m_animationData; }
    // Null without animation data.
    CEntityProxy* GetRootEntity() const;
    CAnimAnimatedSkeleton* GetSkeleton() const;
    // The animation data's update before the physics step.
    void UpdateAnimation();
    // The animation data's operations with this system; nothing (false, 0)
    // without animation data, and the blend tree's also without a tree.
    bool PlayAnimation(const char* name);
    bool PlayCustomAnimationFile(const char* name, float blend, bool loop);
    bool IsAnimationPlaying(const char* name) const;
    bool IsCustomAnimationRunning() const;
    bool SetAnimationSpeed(const char* name, float speed);
    float GetAnimationLength(const char* name) const;
    float GetAnimationProgress(const char* name) const;
    void EnableAnimation(bool on);
    void EnableDynamicAnimation(bool dynamic);
    void DynamicAnimationPrepare();
    void DynamicAnimationCleanup();
    void DynamicAnimationBreak();
    void DisableAnimationOnEntity(int entityId);
    CScriptObject SerializeAnimationState();
    bool DeserializeAnimationState(const CScriptObject& table);
    Vec3 GetAttachmentPosition(const char* name) const;
    Quaternion GetAttachmentOrientation(const char* name) const;

    // --- State ---
    CPhysicsSystem* GetPhysicsSystem() const { return m_system; }
    int GetOwnerAgentId() const { return m_ownerAgentId; }
    const String& GetMeshPath() const { return m_meshPath; }
    // A part has finished dissolving: the next periodic check looks.
    void SetPartsCheckPending() { m_partsCheckPending = 1; }
    bool IsPartsCheckPending() const { return m_partsCheckPending != 0; }
    float GetNextUpdateTime() const { return m_nextUpdateTime; }

private:
    // A part entity for the object, drawing the object's sub-mesh of the
    // mesh at path and owning the object; null when the object has none.
    CEntityStaticMesh* MakePartEntity(uint32_t objectIndex, const String& path);
    // The index of the part's control, or -1.
    int FindPartControl(const CEntity* part) const;
    // Unlists and deletes the control at the index (which destroys its
    // entity), closing the gap.
    void DeletePartControl(uint32_t index);
    // Replays the history into the system; skips (logged) entries that name
    // a missing part or child.
    void ReplayHistory();
    // Whether the entry names a part and, unless -1, a child slot of it.
    bool IsValidHistoryEntry(const SHistoryEntry& entry) const;
    // After a replay: shows the broken parts' pieces and hides the pieces
    // that broke off, in the part entities.
    void FixSubMeshVisibility();
    // Sends the owner's SUBENTITY_BEING_DESTROYED for the entity.
    void SendSubEntityBeingDestroyed(const CEntity* part) const;
    // The part entity of the object's physics object, or null.
    CEntityStaticMesh* GetPartEntityOfObject(uint32_t objectIndex) const;
    // The rigid body name of the object (its sub-mesh's name).
    String GetObjectName(uint32_t objectIndex) const;
    // What the destructor and ShutdownAll release: the registry and map
    // entries, the parts, the animation data, the system and the geometry.
    void ReleaseEngineState();
    // Break's and BreakPassive's steps.
    // The part's object when the entity is a part of this controller, else
    // null (logged with the operation's name).
    CPhysicsObjectDynamic* GetOwnPartObject(const CEntity* part, const char* operation) const;
    // Hides the part's own sub-mesh when it shows it and the object has
    // children; whether it did.
    bool SwitchToPiecesLook(CEntityStaticMesh* part, uint32_t objectIndex);
    // Breaks the object's children slot by slot up to the first break that
    // destroys something, recording each effective one; makePiece(j, broke)
    // for every object made active. Whether the last break destroyed it.
    template <class TMakePiece>
    bool BreakChildren(CEntityStaticMesh* part, uint32_t objectIndex, bool switched, CBreakInfo& result,
                       TMakePiece&& makePiece);
    // A pushed piece of a break (explosion: away from the blast), with the
    // auto-delete test.
    void MakePushedPart(uint32_t objectIndex, CEntityStaticMesh* hitPart, const CForceInfo& force, bool explosion,
                        bool parentDestroyed, bool askScript, bool dissolve);
    // The part of a piece, in the world and the map (pushed first when
    // push); its sub-mesh is hidden in the part it left unless that went.
    CEntityStaticMesh* MakeBrokenOffPart(uint32_t objectIndex, CEntityStaticMesh* hitPart, bool parentDestroyed,
                                         bool push, const Vec3& point, const Vec3& impulse);
    void RemoveDestroyedParts(const TDynArray<uint32_t>& removed, CBreakInfo& result);
    // Tells the owner's script, lets the owner agent go of the part when
    // letOwnerGo, takes it out of the world and deletes its control.
    void DestroyPart(CEntity* part, bool letOwnerGo);
    void ShowPieces(CEntityStaticMesh* hitPart, uint32_t objectIndex);
    // Re-enters the part's body into the physics world (its shape changed).
    void ReattachPhysics(CEntityStaticMesh* part);
    void RefreshHitPart(CEntityStaticMesh* hitPart, const CForceInfo& force);

    // Fields, in order.
    CPhysicsSystem* m_system = nullptr;               // owned
    CPhysicsAnimationData* m_animationData = nullptr; // owned; made by CreateSkeleton
    float m_nextUpdateTime = 0.0f;                    // game time of the next periodic check
    uint8_t m_pinned = 0;
    uint8_t m_partsCheckPending = 0;
    TDynArray<CEntityController*> m_partControls; // owned
    int m_ownerAgentId;
    TDynArray<SHistoryEntry> m_history; // oldest first
    CGeometryRes* m_geometry = nullptr; // one reference
    String m_meshPath;
    uint32_t m_alwaysVisibleLevel = 0; // EAlwaysVisibleLevel
    String m_materialSetName;
    Box m_boundingBox = Box::Empty();
    bool m_boundingBoxValid = false;
    // The controllers alive and not yet shut down, for ShutdownAll: a list
    // through the controllers themselves, so that nothing of it is left to
    // destroy when the last ones go after the engine.
    CPhysicsSystemController* m_previousLive = nullptr;
    CPhysicsSystemController* m_nextLive = nullptr;
    bool m_shutDown = false;
};
