#pragma once
// What the state machines' handlers and signals do to nodes and scripts,
// shared by both: delete one unless shared, combine two, start a node from its beginning at a speed, and send a
// script event for the machine's agent. Internal to the blend trees' library.
//
// Failure: a null node is left alone; a script event is dropped without an
// agent, without a script VM with its root table, or with a null name.
//
// Threads: the world's and the scripts' thread.

class CAnimNode;
class CBlendTreeFSM;
class CScriptString;

namespace BlendTreeFSMActions
{
// Deletes a handler or signal that is not a shared instance.
template <class T>
void DeleteUnlessShared(T* owned)
{
    if (owned && !owned->IsGlobalInstance())
        delete owned;
}
// b when a is null, a when b is null, else a new TMulti(a, b).
template <class TMulti, class T>
T* Combine(T* a, T* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return new TMulti(a, b);
}

// SetProgress(0), then SetSpeed(speed).
void StartNode(CAnimNode* node, float speed);
void SetSpeed(CAnimNode* node, float speed);
// The script root's "AgentEvent" (agent id, GAMEPLAY, name).
void ScriptEvent(const CBlendTreeFSM& fsm, const CScriptString& name);
// The controller's animation speed.
float ControllerSpeed(const CBlendTreeFSM& fsm);
} // namespace BlendTreeFSMActions
