#pragma once
// Stand-in for the blend trees until they are built: the blend-tree
// controller, the animated-system tree and the blend-tree factory, under the
// real names and interfaces. A controller spawns no node tree.
//
// A controller initialises its skeleton as the real ones do: no master
// weights, an empty blend standing for the spawned tree under the root (so
// the tree is active and the skeleton's clock moves), and itself recorded as
// the skeleton's controller (not owned). The factory initialises every
// controller it makes.
//
// The controller keeps the names of the animations it is asked to play
// (each with its speed) until they are stopped; lengths and progress are
// unknown (false). It records what the animated skeleton and its leaves tell
// it: finished animations (their ids, in order), and the calls of the saved
// state (it writes nothing, reads nothing, and its checksum is 0). The
// animated-system tree also switches its physics system controller's
// animation on with the first animation and off with the last (through the
// interface the physics systems' library installs, GAnimatedSystemAnimation).
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CCreatureBlendTreeController;
class CMoveAgent;
class CPhysicsSystemController;
class CScriptObject;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

// The blend-tree class bits of a definition's integer "Class".
enum class EBlendTreeClasses : int
{
    SIMPLIFIED = 16,
    ANIMATED_SYSTEM = 48,
    STATIONARY_GUN = 272,
    CUTSCENE = 2064,
};

class CBlendTreeController
{
public:
    virtual ~CBlendTreeController() = default;

    // False (nothing changed) for a null skeleton.
    virtual bool Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId);
    virtual unsigned GetMasterWeightsCount() const { return 0; }
    CAnimAnimatedSkeleton* GetSkeleton() const { return m_skeleton; }

    virtual void Update() { GStandInCalls.Record("CBlendTreeController::Update"); }
    virtual bool IsUpdateable() const { return true; }
    // The creature trees' controller; no stood-in controller is one.
    virtual CCreatureBlendTreeController* AsCreatureBlendTreeController() { return nullptr; }
    virtual bool PlayAnimation(const String& name);
    // A custom animation file: running until StopCustomAnimation.
    virtual bool PlayCustomAnimationFile(const String& name, float blend, bool loop, bool);
    virtual void StopAnimation(const String& name);
    virtual void StopCustomAnimation() { m_customAnimationRunning = false; }
    // A leaf with that finish id ended a loop while weighted.
    virtual void OnAnimationFinished(int id)
    {
        GStandInCalls.Record("CBlendTreeController::OnAnimationFinished");
        m_finishedIds.PushBack(id);
    }
    // The saved state: recorded, nothing written or read.
    virtual void SerializeState(BinarySerialization::CSerializationBuffer&) const
    {
        GStandInCalls.Record("CBlendTreeController::SerializeState");
    }
    virtual void DeserializeState(const BinarySerialization::CDeserializationBuffer&)
    {
        GStandInCalls.Record("CBlendTreeController::DeserializeState");
    }
    virtual uint32_t CalculateChecksum() const
    {
        GStandInCalls.Record("CBlendTreeController::CalculateChecksum");
        return 0;
    }

    bool IsAnimationPlaying(const String& name) const { return Find(name) >= 0; }
    // False for an animation that is not playing.
    bool SetAnimationSpeed(const String& name, float speed);
    float GetAnimationSpeed(const String& name) const;
    // The stand-in has no animation data: always false.
    bool GetAnimationLength(const String& name, float& length) const;
    bool GetAnimationProgress(const String& name, float& progress) const;
    int GetRunningCount() const { return static_cast<int>(m_running.Count()); }
    // The ids OnAnimationFinished received, in order.
    const TDynArray<int>& GetFinishedIds() const { return m_finishedIds; }

    // The animated-system tree's controller, set by the controller.
    void SetPhysicsSystemController(CPhysicsSystemController* controller) { m_physicsSystemController = controller; }
    CPhysicsSystemController* GetPhysicsSystemController() const { return m_physicsSystemController; }

    bool m_customAnimationRunning = false;

protected:
    struct SRunning
    {
        String m_name;
        float m_speed = 1.0f;
    };
    int Find(const String& name) const;

    CAnimAnimatedSkeleton* m_skeleton = nullptr;
    TDynArray<SRunning> m_running;
    TDynArray<int> m_finishedIds;
    CPhysicsSystemController* m_physicsSystemController = nullptr;
};

// What the animated-system blend tree asks of its controller: switch the
// controller's animation data on or off. The physics systems' library, above
// this one, installs it.
class IAnimatedSystemAnimation
{
public:
    virtual void EnableAnimation(CPhysicsSystemController& controller, bool on) = 0;

protected:
    ~IAnimatedSystemAnimation() = default;
};
inline IAnimatedSystemAnimation* GAnimatedSystemAnimation = nullptr;

// The blend tree of an animated physics system: the first animation started
// on an empty list switches the controller's animation on, the stop that
// empties the list (or the end of a custom animation that leaves it empty)
// switches it off.
class CAnimatedSystemBlendTreeController : public CBlendTreeController
{
public:
    bool PlayAnimation(const String& name) override;
    bool PlayCustomAnimationFile(const String& name, float blend, bool loop, bool) override;
    void StopAnimation(const String& name) override;
    void StopCustomAnimation() override;

private:
    void Enable(bool on) const;
};

class CBlendTreeFactory
{
public:
    static void Init() {}
    static void Shutdown() {}
    // The tree of the definition's "Class", initialised on the skeleton: the
    // animated-system tree for ANIMATED_SYSTEM, a plain tree for another
    // class with bit 16 or 32; null (logged) for any other class or without
    // a skeleton.
    CBlendTreeController* CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                          const CScriptObject& definition);
};
inline CBlendTreeFactory GBlendTreeFactory;
