#pragma once
// Stand-in for the blend-tree factory until it is built, under its real
// name: for PLAYER (8), ANIMATED_SYSTEM (48) and STATIONARY_GUN (272) it reads a
// definition of that tree from the table for the caller's skeleton and makes
// that tree, which owns the definition and deletes it when it goes (the
// tables' script values go with it); for another "Class" with bit 16 or 32 it makes
// a plain controller on a shared empty definition (an empty blend as its
// tree, so the skeleton's tree is active and its clock moves; no state
// machines, so queries by animation name answer false and custom animation
// files do not play). Every tree is initialised on the caller's skeleton.
//
// Failure: another class, no agent, no skeleton or a table its tree cannot
// read logs "Invalid blend tree type defined!" and gives null. Shutdown
// frees the shared definition when no controller uses it; else it goes
// with the factory.
//
// Threads: main thread only.

#include "engine/blendtree/BlendTreeAnimatedSystem.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreePlayerController.h"
#include "engine/blendtree/BlendTreeStationaryGun.h"

class CAnimAnimatedSkeleton;
class CMoveAgent;
class CScriptObject;

// The blend-tree class bits of a definition's integer "Class".
enum class EBlendTreeClasses : int
{
    PLAYER = 8,
    SIMPLIFIED = 16,
    ANIMATED_SYSTEM = 48,
    STATIONARY_GUN = 272,
    CUTSCENE = 2064,
};

class CBlendTreeFactory
{
public:
    CBlendTreeFactory() = default;
    // Deletes the shared definition.
    ~CBlendTreeFactory();
    CBlendTreeFactory(const CBlendTreeFactory&) = delete;
    CBlendTreeFactory& operator=(const CBlendTreeFactory&) = delete;

    static void Init() {}
    // Frees the shared definition when no controller uses it.
    static void Shutdown();

    // The tree of the table's "Class", initialised on the skeleton with the
    // agent's entity id (0 without entity); the caller owns it.
    CBlendTreeController* CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                          const CScriptObject& table);

private:
    // The tree over a definition read from the table; null when the table
    // does not read.
    template <class TDefinition, class TController>
    CBlendTreeController* CreateReadTree(CMoveAgent& agent, const CAnimAnimatedSkeleton& skeleton,
                                         const CScriptObject& table);
    const CBlendTreeControllerDefinition& GetPlainDefinition();

    CBlendTreeControllerDefinition* m_plainDefinition = nullptr; // owned
};
inline CBlendTreeFactory GBlendTreeFactory;
