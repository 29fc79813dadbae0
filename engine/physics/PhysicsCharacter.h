#pragma once
// CPhysicsCharacter: the engine's character controller. One kit character
// body whose shape is a list of capsules, cylinders and candy hulls (twelve-
// sided hulls with flat-topped caps), each child with a filter word of its
// own and a system group of its own; around it the character's movement
// state: the velocity measured after the step, the velocity last asked for,
// the force velocity, the ground record, pins that make the body keyframed,
// a continuous move to a target and the per-frame arbitration of forces.
//
// The class is abstract: the player's and the NPCs' characters add the
// pre-physics tick that turns a wanted movement into a body velocity. The
// owner (a movement behaviour) creates the character, calls
// CreateCharacterController at once, attaches it, runs the derived tick
// before the world's step and PostPhysicsTick after it, detaches it and
// destroys it. The world is Z-up; the body's origin is the character's feet.
//
// Pins: 0x04 interpolation, 0x08 and 0x10 settling after AttachToPhysicsWorld
// (cleared by the first and second stepped PostPhysicsTick), 0x20 stopped,
// 0x40 animation-driven, 0x80 continuous move; other bits are the owners'.
// Any pin, or forced keyframing, keeps the body keyframed; when the last pin
// goes (and keyframing is not forced) it returns to character motion.
//
// Failure: nothing reports an error. Every operation that touches the body
// relies on CreateCharacterController having run. Queries on a body outside
// a world answer as if nothing were near (IsCurrentLocationValid: true).
// Removing an empty shape slot does nothing. A refused force changes nothing.
//
// Threads: main thread, between steps. The surface velocity listener writes
// m_surfaceVelocity, m_surfaceContactCount and m_surfaceVelocityFlag in kit
// callbacks on the stepping thread while the main thread waits for the step.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsUserData.h"
#include "platform/havok/KitArray.h"
#include "platform/havok/KitCharacter.h"

#include <cstdint>

class CMoveAgent;
class CPhysicsWorld;
class hkpCollisionInput;
class hkpListShape;
class hkpShape;

// One shape asked of CreateCharacterController: kind 0 a capsule, 1 a
// cylinder, any other a candy hull; a, b, c are the add operation's three
// floats (radius, top, bottom; for a candy radius, height, cap height).
struct CCharacterCollisionShapes
{
    uint32_t m_kind = 0;
    EPhysicsLayer m_layer = EPL_Character;
    float m_a = 0.0f;
    float m_b = 0.0f;
    float m_c = 0.0f;
    uint32_t m_extra = 0;
};

class CPhysicsCharacter : public CPhysicsUserData
{
public:
    // Implemented by the movement behaviours; every operation has a default.
    class COwner
    {
    public:
        virtual CMoveAgent* GetMoveAgent() const { return nullptr; }
        virtual void OnHighVelocity(const Vec3& velocity) { (void)velocity; }
        // On landing, with the fall speed.
        virtual void OnFallenFromHeight(float speed) { (void)speed; }
        // A fall began.
        virtual void OnFall() {}

    protected:
        ~COwner() = default;
    };

    // Pin bits that the class itself sets.
    enum EPin : uint16_t
    {
        PIN_INTERPOLATION = 0x04,
        PIN_SETTLE_FIRST = 0x08,
        PIN_SETTLE_SECOND = 0x10,
        PIN_STOPPED = 0x20,
        PIN_ANIMATION = 0x40,
        PIN_CONTINUOUS = 0x80,
    };

    // The two middle floats (the agent's radius and height) are not used.
    // No body exists until CreateCharacterController.
    CPhysicsCharacter(COwner* owner, float radius, float height, float mass);
    // Releases the shapes, the list and the body; the owner detaches first.
    virtual ~CPhysicsCharacter();
    CPhysicsCharacter(const CPhysicsCharacter&) = delete;
    CPhysicsCharacter& operator=(const CPhysicsCharacter&) = delete;

    // Builds the body from the shapes (a default capsule spanning 0..2 with
    // radius 0.5 for an empty list); releases an earlier body first.
    void CreateCharacterController(const TDynArray<CCharacterCollisionShapes>& shapes, float maxForce, float friction);

    // --- Virtual operations, in slot order ---
    // Base: nothing unless the world stepped this frame; then the settling
    // pins, the rotation back to identity and the measured velocity.
    virtual void PostPhysicsTick();
    // Keyframed with the two settling pins, then queued into the world.
    virtual void AttachToPhysicsWorld(CPhysicsWorld* world);
    virtual void DetachFromPhysicsWorld(CPhysicsWorld* world);
    // Ends a continuous move.
    virtual void SetWorldPosition(const Vec3& position);
    virtual bool IsOnGround() { return m_onGround; }
    virtual void ApplyForce(const Vec3& force, bool set, int priority) = 0;
    // Each add answers the slot; a capsule or cylinder spans bottom..top.
    virtual unsigned AddShapeCapsule(EPhysicsLayer layer, float radius, float top, float bottom, unsigned extra);
    virtual unsigned AddShapeCylinder(EPhysicsLayer layer, float radius, float top, float bottom, unsigned extra);
    virtual unsigned AddShapeCandy(EPhysicsLayer layer, float radius, float height, float capHeight, unsigned extra);
    virtual void SetMovementSpeed(float speed) { m_movementSpeed = speed; }
    virtual void ZeroVelocity();
    // The list shape again from the present shapes and their stored words.
    virtual void UpdateShapes();
    // The mass the kit body gets; derived classes must say, and may call
    // the base, which answers the stored mass.
    virtual float RigidBodyMass() const = 0;

    // --- Shapes ---
    void RemoveShape(unsigned slot);
    // The body keeps its current list until the next UpdateShapes.
    void RemoveAllShapes();
    // Children whose stored layer index is a bit of mask get layer; the
    // stored words stay, so UpdateShapes restores them.
    void ChangeCollisionLayer(EPhysicsLayer layer, unsigned mask);
    // Ghost-layer children collide with nothing while ghost is on.
    void SetGhostMode(bool ghost);

    // --- World and motion ---
    bool IsAddedToWorld() const;
    // Keyframed until the derived tick reaches the target.
    void SetWorldPositionContinuous(const Vec3& position);
    Vec3 GetWorldPosition() const;
    void Pin(unsigned short mask);
    void UnPin(unsigned short mask);
    // The body is keyframed or fixed.
    bool IsPinned() const;
    void ForceKeyframed();
    void UnforceKeyframed();
    // Switch motion without looking at pins or forced keyframing.
    void EnableKeyframedMovement();
    void DisableKeyframedMovement();
    void SetLinearVelocity(const Vec3& velocity);
    void SetMass(float mass);
    // The force arbitration: false while pinned, or for a weaker priority
    // within the frame of a stronger accepted one.
    bool ApplyForceTest(int priority);

    // --- Queries ---
    // The measured horizontal speed fell below a fifth of the asked one.
    bool CheckIsBlocked() const;
    // Whether the list shape fits at position; with pushOut > 0 a touching
    // candidate is moved along the contact normal once and written back
    // when it fits there.
    bool IsPositionAvailable(Vec3& position, float pushOut);
    // The body overlaps nothing deeper than depth; input null uses the
    // world's.
    bool IsCurrentLocationValid(float depth, const hkpCollisionInput* input = nullptr) const;
    bool IsInWater() const;
    // The ground summary over the support points; pushes the supporters
    // with the character's weight for this frame.
    void GetGround(const hkArray<hkpCharacterRigidBody::SupportInfo>& supports, hkpSurfaceInfo& ground);

    void Debug_RenderShape();
    // 1 all, 2 measured, 3 asked, 4 force velocity.
    void Debug_RenderVectors(int mode);

    COwner* GetOwner() const { return m_owner; }
    hkpCharacterRigidBody* GetCharacterBody() const { return m_characterBody; }
    hkpListShape* GetListShape() const { return m_listShape; }
    unsigned short GetPins() const { return m_pins; }
    bool IsForcedKeyframed() const { return m_forcedKeyframed; }
    // The position a continuous move (pin 0x80) keeps the character at.
    const Vec3& GetContinuousTarget() const { return m_continuousTarget; }

protected:
    // The two motion switches every pin path uses.
    void GoKeyframed();
    void GoCharacterMotion();
    // A freed slot, or a new one at the end.
    unsigned GetShapeIndex();
    // Stores the shape with its own system group and refreshes the list.
    unsigned StoreShape(hkpShape* shape, EPhysicsLayer layer);
    // Re-filters the body in its world after children changed words.
    void RefilterBody(bool disableOnly);

public:
    // Fields in this order.
    float m_mass;
    float m_movementSpeed = 1.0f;
    float m_maxSlope = 60.0f; // degrees
    float m_lastSupportedTime = 0.0f;
    Vec3 m_surfaceVelocity{0.0f, 0.0f, 0.0f};
    int32_t m_surfaceContactCount = 0;
    Vec3 m_previousGroundVelocity{0.0f, 0.0f, 0.0f};
    Vec3 m_groundAngularVelocity{0.0f, 0.0f, 0.0f};
    Vec3 linearVelocity{0.0f, 0.0f, 0.0f};      // x, y: forces and dashes; z: kept by the ticks
    Vec3 vLastVelocityOutput{0.0f, 0.0f, 0.0f}; // measured after the last step
    Vec3 vLastVelocityInput{0.0f, 0.0f, 0.0f};  // last asked of the body
    Vec3 m_continuousTarget{0.0f, 0.0f, 0.0f};
    uint16_t m_pins = 0;
    uint8_t m_pendingUnpinMask = 0;
    bool m_forcedKeyframed = false;
    bool m_movingToTarget = false;
    bool m_wasSupported = false;
    bool m_onGround = true;
    bool m_supported = true;
    bool m_surfaceVelocityFlag = false;
    hkpCharacterRigidBody* m_characterBody = nullptr;
    hkpSurfaceInfo m_ground;
    TDynArray<hkpShape*> m_shapes;          // by slot; null for an empty one
    TDynArray<uint32_t> m_shapeFilterWords; // by slot
    TDynArray<int> m_freeShapeSlots;        // stack
    hkpListShape* m_listShape = nullptr;
    COwner* m_owner;
    bool m_dashActive = false;
    bool m_forceActive = false;
    int8_t m_lastForcePriority = 0;
    uint32_t m_lastForceFrame = 0;
};
