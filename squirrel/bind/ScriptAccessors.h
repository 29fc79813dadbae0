#pragma once
// The accessors that scripts call on instances of the animated skeleton
// (CAnimAnimatedSkeleton), the animation nodes (CAnimNode and its derived
// classes), sound instances (the occlusion inputs of CSoundInstance) and
// console variables (CVar, with the static GetVar and ListenToCVar).
//
// Failure: a method on an instance holding null, or on a console variable
// that has left the registry, fails with "Invalid Instance Type"; GetVar of
// an unknown name gives an instance holding null. A master weight index past
// the skeleton's count writes nothing and reads 0. The CVar setters set
// read-only variables too (the scripts are the game's own).
// Threads: the thread that runs the VM.

class CAnimAnimatedSkeleton;
class CAnimNode;
class CVar;

namespace SquirrelBind
{
// Skeletons and nodes that still exist (the pointer compared, never
// followed, until then), else null: a kept instance of a skeleton, or of a
// node of it, whose mesh went never reaches freed memory.
CAnimAnimatedSkeleton* LiveSkeleton(CAnimAnimatedSkeleton* skeleton);
bool IsLiveAnimNode(const CAnimNode* node);
template <class T>
T* LiveNode(T* node)
{
    return IsLiveAnimNode(node) ? node : nullptr;
}

namespace CAnimAccessors
{
// A fixed weight: the node leaves any master weight.
void SetWeight(CAnimNode* node, float weight);
} // namespace CAnimAccessors

namespace CDebugVars
{
CVar* GetVar(const char* name);
// The variable while the registry still names it, else null.
CVar* LiveVar(CVar* variable);
} // namespace CDebugVars

// Register CAnimAnimatedSkeleton; CAnimNode and its four derived classes
// (before the node creators); CVar.
void RegisterSkeletonAccessors();
void RegisterAnimNodeAccessors();
void RegisterCVarAccessors();
} // namespace SquirrelBind
