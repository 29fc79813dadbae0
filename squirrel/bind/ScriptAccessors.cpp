/*
 * Gives scripts their calls on animated skeletons, animation nodes and console variables. A script
 * instance keeps a native pointer that can outlive its object, so the instance methods are
 * registered through AddCheckedMethod with a Live function, which looks the pointer up and yields
 * null once the object is gone. That covers the receiver; for pointers passed as arguments, small
 * wrappers do the same lookup, while others bound an index or keep returned text alive.
 * CExistingClass serves a different need: it adds functions to a class that is already in the root
 * table, found by name.
 */
#include "squirrel/bind/ScriptAccessors.h"

#include "core/base/String.h"

#include <cstdint>
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "squirrel/bind/InputManager.h"
#include "squirrel/bind/RenderAndDebug.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/ScriptInterface.h"

namespace SquirrelBind
{
// Looks the name up in the root table and keeps a handle to the class found there. If the name is
// missing, or holds something other than a class, m_class stays unset and RawFunc adds nothing.
CExistingClass::CExistingClass(const char* name)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    // A successful sq_get puts the value where the key was, so -1 is then the slot's content. A
    // failed one leaves no value to look at, so the result has to be tested before the type.
    if (sq_get(vm, -2) >= 0 && sq_gettype(vm, -1) == OT_CLASS)
        m_class = CScriptObject::CopyFromStack(-1);
    // Going back to the saved height drops the table and the value alike, so the stack is balanced
    // whether or not the lookup succeeded.
    sq_settop(vm, top);
}

// Adds a function that reads its arguments from the VM stack itself. Returns the same object on
// both paths, so calls can be chained even when the class was not found.
CExistingClass& CExistingClass::RawFunc(SQNativeFunction function, const char* name, const char* typeMask)
{
    if (m_class.IsNull())
        return *this;
    // CreateFunction is not told which class to fill: it works on the object pushed here, so the
    // push must come first and the pop must take the class off again afterwards.
    sq_pushobject(SquirrelVM::_VM, m_class.GetObject());
    SquirrelVM::CreateFunction(function, name, typeMask);
    sq_poptop(SquirrelVM::_VM);
    return *this;
}

// Serves as the receiver check in the skeleton rows and as the argument check in DynamicActivate.
// Null comes out as null whatever IsLive answers for it.
CAnimAnimatedSkeleton* LiveSkeleton(CAnimAnimatedSkeleton* skeleton)
{
    return CAnimAnimatedSkeleton::IsLive(skeleton) ? skeleton : nullptr;
}

// The part of LiveNode that does not depend on the type. The template in the header converts a
// derived node to CAnimNode for this call and then returns the pointer in its own type.
bool IsLiveAnimNode(const CAnimNode* node) { return CAnimAnimatedSkeleton::IsLiveNode(node); }

namespace
{

// The skeleton's root node takes the node as its child (none for a node
// that is gone).
void SetBlendTreeRoot(CAnimAnimatedSkeleton* skeleton, CAnimNode* node)
{
    // The row's Live function has vouched for the skeleton but not for the node, which is looked
    // up here. Activation comes second so that it works on the new tree.
    skeleton->SetBlendTreeRoot(LiveNode(node));
    skeleton->ActivateAnimations();
}

// The unsigned index also covers negative numbers: -1 converts to 4294967295, fails the comparison
// and reads 0. With a count of 3, indices 0 to 2 reach the skeleton.
float GetBlendTreeMasterWeight(CAnimAnimatedSkeleton* skeleton, unsigned index)
{
    return index < skeleton->GetBlendTreeMasterWeightsCount() ? skeleton->GetBlendTreeMasterWeight(index) : 0.0f;
}

// Writing does not grow the list: a script has to set the count with
// SetBlendTreeMasterWeightsCount first, or the weight is dropped without an error.
void SetBlendTreeMasterWeight(CAnimAnimatedSkeleton* skeleton, unsigned index, float weight)
{
    if (index < skeleton->GetBlendTreeMasterWeightsCount())
        skeleton->SetBlendTreeMasterWeight(index, weight);
}

// Kept until the next call; the binding copies it into a script string.
const char* KeptText(const String& text)
{
    // Static, because the returned pointer must still be valid after this function ends.
    // GetDescription and GetAnimationName share this one buffer, so native code that needs both
    // texts at once must copy the first before asking for the second.
    static String kept;
    kept = text;
    return kept.c_str();
}

const char* GetDescription(CAnimNode* node) { return KeptText(node->GetDescription()); }

// A node without an animation reads 0 and its length is not asked for.
float GetAnimationLength(CAnimNodeAnimation* node) { return node->GetAnimation() ? node->GetAnimationLength() : 0.0f; }
const char* GetAnimationName(CAnimNodeAnimation* node) { return KeptText(node->GetAnimationName()); }
// The control's address folded into 32 bits: the same for the same control.
unsigned GetAnimation(CAnimNodeAnimation* node)
{
    const auto address = reinterpret_cast<uintptr_t>(node->GetAnimation());
    // The high half is XORed into the low half: 0x0000000100002000 gives 0x00002000 ^ 0x00000001 =
    // 0x00002001, and no animation gives 0. The widening to 64 bits comes before the shift because
    // shifting a 32-bit uintptr_t by 32 is undefined. The result is good for comparing, not for
    // getting the pointer back.
    return static_cast<unsigned>(address ^ (static_cast<uint64_t>(address) >> 32));
}
// A null skeleton activates nothing.
void DynamicActivate(CAnimNodeAnimation* node, CAnimAnimatedSkeleton* skeleton)
{
    // The assignment inside the condition replaces the argument with its checked value, so the
    // call below cannot use the unchecked pointer.
    if ((skeleton = LiveSkeleton(skeleton)))
        node->DynamicActivate(skeleton);
}
// A child that is gone is skipped silently, and the blend node keeps the children it has.
void AddBlendChild(CAnimNodeBlend* node, CAnimNode* child)
{
    if ((child = LiveNode(child)))
        node->AddChild(child);
}
// -1 for a child that is gone.
int AddSelectChild(CAnimNodeSelect* node, CAnimNode* child)
{
    // The assignment is complete before either branch is evaluated, so AddChild gets the checked
    // pointer.
    return (child = LiveNode(child)) ? static_cast<int>(node->AddChild(child)) : -1;
}
// Unlike the child wrappers, this one makes the call even for a node that is gone, passing null as
// the input.
void SetInput(CAnimNodeOverride* node, CAnimNode* input) { node->SetInput(LiveNode(input)); }

void OverrideBone(CAnimNodeOverride* node, const char* boneName, float weight)
{
    node->OverrideBone(TextOrEmpty(boneName), weight);
}

// Three wrappers under separate names give each value type its own function address, which
// AddCheckedMethod takes as a template argument.
void SetInt(CVar* variable, int value) { variable->ForceSet(value); }
void SetFloat(CVar* variable, float value) { variable->ForceSet(value); }
void SetString(CVar* variable, const char* value) { variable->ForceSet(TextOrEmpty(value)); }

template <class T, class TDef>
void AddIsNull(TDef& definition)
{
    // IsNull is static and takes the node as an argument, because a checked method would fail on
    // exactly the null and gone nodes it has to answer for. The plus sign turns the lambda into a
    // plain function pointer.
    definition.StaticFunc(
        +[](T* node) { return LiveNode(node) == nullptr; }, "IsNull");
}
} // namespace

namespace
{
// The node's weight settings, which only the node's own class may write.
struct SNodeWeight : CAnimNode
{
    // Naming the member through the derived struct satisfies the access rule, while the member
    // pointer's type still belongs to the base. It therefore applies to any CAnimNode without a
    // cast, and no SNodeWeight object is ever created.
    static SAnimNodeWeight& Of(CAnimNode* node) { return node->*(&SNodeWeight::m_weight); }
};
} // namespace

namespace CAnimAccessors
{
// Follows the pointer without a lookup. The script row puts LiveNode in front of it; a native
// caller must pass a node that exists.
void SetWeight(CAnimNode* node, float weight)
{
    SAnimNodeWeight& settings = SNodeWeight::Of(node);
    settings.m_mode = SAnimNodeWeight::MODE_FIXED;
    settings.SetWeight(weight);
}
} // namespace CAnimAccessors

namespace CDebugVars
{
// Null is caught before a String is built from it.
CVar* GetVar(const char* name) { return name ? GVars.FindVar(String(name)) : nullptr; }
// The pointer is compared, never followed, until the registry vouches for it.
CVar* LiveVar(CVar* variable) { return GVars.Holds(variable) ? variable : nullptr; }
} // namespace CDebugVars

void RegisterSkeletonAccessors()
{
    using T = CAnimAnimatedSkeleton;
    // Registered without a constructor: scripts get their skeleton instances from native calls.
    SqPlus::SQClassDefNoConstructor<T> skeleton("CAnimAnimatedSkeleton");
    skeleton.StaticFunc(&Null<T>, "Null");
    // Static for the same reason as in AddIsNull: it must answer for instances that the checked
    // rows below refuse.
    skeleton.StaticFunc(
        +[](T* s) { return LiveSkeleton(s) == nullptr; }, "IsNull");
    AddCheckedMethod<T, &T::SetBlendTreeActive, &LiveSkeleton>(skeleton, "SetBlendTreeActive");
    // The free function is bound here in place of the member of the same name, so that the node
    // argument is checked. The two master weight rows do the same for the index.
    AddCheckedMethod<T, &SetBlendTreeRoot, &LiveSkeleton>(skeleton, "SetBlendTreeRoot");
    AddCheckedMethod<T, &T::GetBlendTreeRoot, &LiveSkeleton>(skeleton, "GetBlendTreeRoot");
    AddCheckedMethod<T, &T::GetMovementDeltaVector, &LiveSkeleton>(skeleton, "GetMovementDelta");
    AddCheckedMethod<T, &GetBlendTreeMasterWeight, &LiveSkeleton>(skeleton, "GetBlendTreeMasterWeight");
    AddCheckedMethod<T, &T::SetBlendTreeMasterWeightsCount, &LiveSkeleton>(skeleton, "SetBlendTreeMasterWeightsCount");
    AddCheckedMethod<T, &SetBlendTreeMasterWeight, &LiveSkeleton>(skeleton, "SetBlendTreeMasterWeight");
    AddCheckedMethod<T, &T::GetAttachmentGlobalPosition, &LiveSkeleton>(skeleton, "GetAttachmentGlobalPosition");
    AddCheckedMethod<T, &T::GetAttachmentGlobalOrientation, &LiveSkeleton>(skeleton, "GetAttachmentGlobalOrientation");
    AddCheckedMethod<T, &T::SetUseFovCorrection, &LiveSkeleton>(skeleton, "SetUseFovCorrection");
    AddCheckedMethod<T, &T::GetFloatTrackIndex, &LiveSkeleton>(skeleton, "GetFloatTrackIndex");
    AddCheckedMethod<T, &T::GetFloatTrack, &LiveSkeleton>(skeleton, "GetFloatTrack");
}

// The node classes, CAnimNode first: the derived classes register their own
// rows of the inherited names, which replace CAnimNode's on them.
void RegisterAnimNodeAccessors()
{
    // A Squirrel class copies its base's members when it is created, so CAnimNode needs its
    // complete set of rows before the first derived class below is defined.
    SqPlus::SQClassDefNoConstructor<CAnimNode> node("CAnimNode");
    AddIsNull<CAnimNode>(node);
    AddCheckedMethod<CAnimNode, &CAnimAccessors::SetWeight, &LiveNode<CAnimNode>>(node, "SetWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetWeight, &LiveNode<CAnimNode>>(node, "GetWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::SetMasterWeight, &LiveNode<CAnimNode>>(node, "SetMasterWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::SetMasterWeightRemapped, &LiveNode<CAnimNode>>(node,
                                                                                           "SetMasterWeightRemapped");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetMasterWeightIndex, &LiveNode<CAnimNode>>(node, "GetMasterWeightIndex");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetChildrenCount, &LiveNode<CAnimNode>>(node, "GetChildrenCount");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetChildren, &LiveNode<CAnimNode>>(node, "GetChildren");
    AddCheckedMethod<CAnimNode, &GetDescription, &LiveNode<CAnimNode>>(node, "GetDescription");
    AddCheckedMethod<CAnimNode, &CAnimNode::AsAnimationNode, &LiveNode<CAnimNode>>(node, "AsAnimationNode");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetComputedWeight, &LiveNode<CAnimNode>>(node, "GetComputedWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::RecursiveOverrideSpeed, &LiveNode<CAnimNode>>(node,
                                                                                          "RecursiveOverrideSpeed");
    // These are static and go in without a Live function, so nothing here checks the pointers they
    // may be given.
    node.StaticFunc(&CAnimNodeManager::CreateAnimNodeBlend, "CreateAnimNodeBlend")
        .StaticFunc(&CAnimNodeManager::CreateAnimNodeAnimation, "CreateAnimNodeAnimation")
        .StaticFunc(&CAnimNodeManager::CreateAnimNodeOverride, "CreateAnimNodeOverride")
        .StaticFunc(&CAnimNodeManager::GetPosition, "GetPosition")
        .StaticFunc(&CAnimNodeManager::CreateAnimNodeSelect, "CreateAnimNodeSelect")
        .StaticFunc(&CAnimNodeManager::GetAnimationLengthStatic, "GetAnimationLengthStatic");

    using TAnimation = CAnimNodeAnimation;
    SqPlus::SQClassDefNoConstructor<TAnimation, CAnimNode> animation("CAnimNodeAnimation", "CAnimNode");
    AddIsNull<TAnimation>(animation);
    AddCheckedMethod<TAnimation, &CAnimNode::GetChildren, &LiveNode<TAnimation>>(animation, "GetChildren");
    // Scripts speak of local time where the native methods speak of progress; the value passes
    // through without conversion. The blend node uses the same pair of names.
    AddCheckedMethod<TAnimation, &TAnimation::SetProgress, &LiveNode<TAnimation>>(animation, "SetLocalTime");
    AddCheckedMethod<TAnimation, &TAnimation::GetProgress, &LiveNode<TAnimation>>(animation, "GetLocalTime");
    AddCheckedMethod<TAnimation, &TAnimation::SetSpeed, &LiveNode<TAnimation>>(animation, "SetSpeed");
    AddCheckedMethod<TAnimation, &TAnimation::GetSpeed, &LiveNode<TAnimation>>(animation, "GetSpeed");
    AddCheckedMethod<TAnimation, &TAnimation::AsAnimationNode, &LiveNode<TAnimation>>(animation, "AsAnimationNode");
    AddCheckedMethod<TAnimation, &GetAnimationLength, &LiveNode<TAnimation>>(animation, "GetAnimationLength");
    AddCheckedMethod<TAnimation, &GetAnimationName, &LiveNode<TAnimation>>(animation, "GetAnimationName");
    AddCheckedMethod<TAnimation, &DynamicActivate, &LiveNode<TAnimation>>(animation, "DynamicActivate");
    AddCheckedMethod<TAnimation, &GetAnimation, &LiveNode<TAnimation>>(animation, "GetAnimation");
    AddCheckedMethod<TAnimation, &TAnimation::GetAnimationTransposition, &LiveNode<TAnimation>>(
        animation, "GetAnimationTransposition");
    AddCheckedMethod<TAnimation, &TAnimation::GetAnimationRotation, &LiveNode<TAnimation>>(animation,
                                                                                           "GetAnimationRotation");
    animation.StaticFunc(&CAnimNodeManager::SetupEvents, "SetupEvents");

    SqPlus::SQClassDefNoConstructor<CAnimNodeBlend, CAnimNode> blend("CAnimNodeBlend", "CAnimNode");
    AddIsNull<CAnimNodeBlend>(blend);
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::GetChildren, &LiveNode<CAnimNodeBlend>>(blend, "GetChildren");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::AsAnimationNode, &LiveNode<CAnimNodeBlend>>(blend,
                                                                                                  "AsAnimationNode");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::SetProgress, &LiveNode<CAnimNodeBlend>>(blend, "SetLocalTime");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::GetProgress, &LiveNode<CAnimNodeBlend>>(blend, "GetLocalTime");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::SetSpeed, &LiveNode<CAnimNodeBlend>>(blend, "SetSpeed");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::GetSpeed, &LiveNode<CAnimNodeBlend>>(blend, "GetSpeed");
    AddCheckedMethod<CAnimNodeBlend, &AddBlendChild, &LiveNode<CAnimNodeBlend>>(blend, "AddChild");

    using TOverride = CAnimNodeOverride;
    SqPlus::SQClassDefNoConstructor<TOverride, CAnimNode> override("CAnimNodeOverride", "CAnimNode");
    AddIsNull<TOverride>(override);
    AddCheckedMethod<TOverride, &SetInput, &LiveNode<TOverride>>(override, "SetInput");
    AddCheckedMethod<TOverride, &TOverride::SetBalance, &LiveNode<TOverride>>(override, "SetBalance");
    AddCheckedMethod<TOverride, &TOverride::GetBalance, &LiveNode<TOverride>>(override, "GetBalance");
    AddCheckedMethod<TOverride, &TOverride::GetChildren, &LiveNode<TOverride>>(override, "GetChildren");
    AddCheckedMethod<TOverride, &CAnimNode::AsAnimationNode, &LiveNode<TOverride>>(override, "AsAnimationNode");
    AddCheckedMethod<TOverride, &OverrideBone, &LiveNode<TOverride>>(override, "OverrideBone");

    SqPlus::SQClassDefNoConstructor<CAnimNodeSelect, CAnimNode> select("CAnimNodeSelect", "CAnimNode");
    AddIsNull<CAnimNodeSelect>(select);
    AddCheckedMethod<CAnimNodeSelect, &CAnimNodeSelect::GetChildren, &LiveNode<CAnimNodeSelect>>(select, "GetChildren");
    AddCheckedMethod<CAnimNodeSelect, &CAnimNodeSelect::AsAnimationNode, &LiveNode<CAnimNodeSelect>>(select,
                                                                                                     "AsAnimationNode");
    AddCheckedMethod<CAnimNodeSelect, &AddSelectChild, &LiveNode<CAnimNodeSelect>>(select, "AddChild");
    AddCheckedMethod<CAnimNodeSelect, &CAnimNodeSelect::Switch, &LiveNode<CAnimNodeSelect>>(select, "Switch");
}

void RegisterCVarAccessors()
{
    SqPlus::SQClassDefNoConstructor<CVar> variable("CVar");
    // ListenToCVar is raw: it takes its arguments from the VM stack, and the mask describes them
    // to the VM, s for a string and c for a closure.
    variable.StaticFunc(&CDebugVars::GetVar, "GetVar").RawFunc(&CDebug::Listen2CVar, "ListenToCVar", "sc");
    // LiveVar guards these rows, so an instance kept by a script stops working once its variable
    // leaves the registry.
    AddCheckedMethod<CVar, &CVar::GetInt, &CDebugVars::LiveVar>(variable, "GetInt");
    AddCheckedMethod<CVar, &CVar::GetFloat, &CDebugVars::LiveVar>(variable, "GetFloat");
    AddCheckedMethod<CVar, &CVar::GetPChar, &CDebugVars::LiveVar>(variable, "GetPChar");
    AddCheckedMethod<CVar, &SetInt, &CDebugVars::LiveVar>(variable, "SetInt");
    AddCheckedMethod<CVar, &SetFloat, &CDebugVars::LiveVar>(variable, "SetFloat");
    AddCheckedMethod<CVar, &SetString, &CDebugVars::LiveVar>(variable, "SetString");
}
} // namespace SquirrelBind
