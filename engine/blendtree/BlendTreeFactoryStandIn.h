#pragma once
// Stand-in for the blend-tree factory and the per-actor trees until they are
// built, under their real names: the factory makes a real controller for a
// table whose "Class" has bit 16 or 32, the animated-system tree for
// ANIMATED_SYSTEM (48), initialised on the caller's skeleton; it reads
// nothing of the table. Every controller of one kind shares one empty
// definition the factory keeps (no nodes, no state machines), so queries by
// animation name answer false and custom animation files do not play.
//
// The animated-system tree switches its physics system controller's
// animation on when its list of running animations stops being empty and
// off when it empties again (through the interface the physics systems'
// library installs, GAnimatedSystemAnimation). Its definition holds one
// custom handler, active from the start, that takes every PLAY and STOP:
// PLAY of a name adds it to the list, STOP of it takes it out. A custom
// animation file that plays runs under "CustomNode", the name whose STOP
// takes the custom slot states back to their default state.
//
// Failure: another class, no agent or no skeleton logs "Invalid blend tree
// type defined!" and gives null. Shutdown frees the definitions no
// controller uses; the rest go with the factory.
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/blendtree/BlendTreeController.h"

class CAnimAnimatedSkeleton;
class CMoveAgent;
class CPhysicsSystemController;
class CScriptObject;

// The blend-tree class bits of a definition's integer "Class".
enum class EBlendTreeClasses : int
{
    SIMPLIFIED = 16,
    ANIMATED_SYSTEM = 48,
    STATIONARY_GUN = 272,
    CUTSCENE = 2064,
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

// The blend tree of an animated physics system.
class CAnimatedSystemBlendTreeController : public CBlendTreeController
{
public:
    CAnimatedSystemBlendTreeController(CMoveAgent& agent, const CBlendTreeControllerDefinition& definition);

    // A file that plays runs under "CustomNode" until its STOP.
    bool PlayCustomAnimationFile(const String& file, float blendTime, bool loop, bool cachedOnly) override;

    // The first name on an empty list switches the animation on; the one
    // whose removal empties it switches it off. A name already there, or one
    // that is not, changes nothing.
    void AnimationRun(const String& name);
    void AnimationStop(const String& name);
    const TDynArray<String>& GetRunningAnimations() const { return m_running; }

    // Set by the physics animation data once the factory has made the tree.
    void SetPhysicsSystemController(CPhysicsSystemController* controller) { m_physicsSystemController = controller; }
    CPhysicsSystemController* GetPhysicsSystemController() const { return m_physicsSystemController; }

private:
    void EnableAnimation(bool on) const;

    TDynArray<String> m_running;
    CPhysicsSystemController* m_physicsSystemController = nullptr; // not owned
};

class CBlendTreeFactory
{
public:
    CBlendTreeFactory() = default;
    // Deletes the definitions still kept.
    ~CBlendTreeFactory();
    CBlendTreeFactory(const CBlendTreeFactory&) = delete;
    CBlendTreeFactory& operator=(const CBlendTreeFactory&) = delete;

    static void Init() {}
    // Frees the definitions that no controller uses.
    static void Shutdown();

    // The tree of the table's "Class", initialised on the skeleton with the
    // agent's entity id (0 without entity); the caller owns it.
    CBlendTreeController* CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                          const CScriptObject& table);

private:
    enum EKind
    {
        KIND_PLAIN,
        KIND_ANIMATED_SYSTEM,
        KIND_COUNT,
    };
    const CBlendTreeControllerDefinition& GetDefinition(EKind kind);

    CBlendTreeControllerDefinition* m_definitions[KIND_COUNT] = {}; // owned
};
inline CBlendTreeFactory GBlendTreeFactory;
