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
CExistingClass::CExistingClass(const char* name)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    if (sq_get(vm, -2) >= 0 && sq_gettype(vm, -1) == OT_CLASS)
        m_class = CScriptObject::CopyFromStack(-1);
    sq_settop(vm, top);
}

CExistingClass& CExistingClass::RawFunc(SQNativeFunction function, const char* name, const char* typeMask)
{
    if (m_class.IsNull())
        return *this;
    sq_pushobject(SquirrelVM::_VM, m_class.GetObject());
    SquirrelVM::CreateFunction(function, name, typeMask);
    sq_poptop(SquirrelVM::_VM);
    return *this;
}

namespace
{
// The skeleton's root node takes the node as its child.
void SetBlendTreeRoot(CAnimAnimatedSkeleton* skeleton, CAnimNode* node)
{
    skeleton->SetBlendTreeRoot(node);
    skeleton->ActivateAnimations();
}

float GetBlendTreeMasterWeight(CAnimAnimatedSkeleton* skeleton, unsigned index)
{
    return index < skeleton->GetBlendTreeMasterWeightsCount() ? skeleton->GetBlendTreeMasterWeight(index) : 0.0f;
}

void SetBlendTreeMasterWeight(CAnimAnimatedSkeleton* skeleton, unsigned index, float weight)
{
    if (index < skeleton->GetBlendTreeMasterWeightsCount())
        skeleton->SetBlendTreeMasterWeight(index, weight);
}

// Kept until the next call; the binding copies it into a script string.
const char* KeptText(const String& text)
{
    static String kept;
    kept = text;
    return kept.c_str();
}

const char* GetDescription(CAnimNode* node) { return KeptText(node->GetDescription()); }

float GetAnimationLength(CAnimNodeAnimation* node) { return node->GetAnimation() ? node->GetAnimationLength() : 0.0f; }
const char* GetAnimationName(CAnimNodeAnimation* node) { return KeptText(node->GetAnimationName()); }
// The control's address folded into 32 bits: the same for the same control.
unsigned GetAnimation(CAnimNodeAnimation* node)
{
    const auto address = reinterpret_cast<uintptr_t>(node->GetAnimation());
    return static_cast<unsigned>(address ^ (static_cast<uint64_t>(address) >> 32));
}
// A null skeleton activates nothing.
void DynamicActivate(CAnimNodeAnimation* node, CAnimAnimatedSkeleton* skeleton)
{
    if (skeleton)
        node->DynamicActivate(skeleton);
}

void OverrideBone(CAnimNodeOverride* node, const char* boneName, float weight)
{
    node->OverrideBone(TextOrEmpty(boneName), weight);
}

void SetInt(CVar* variable, int value) { variable->ForceSet(value); }
void SetFloat(CVar* variable, float value) { variable->ForceSet(value); }
void SetString(CVar* variable, const char* value) { variable->ForceSet(TextOrEmpty(value)); }

template <class T, class TDef>
void AddIsNull(TDef& definition)
{
    definition.StaticFunc(&IsNull<T>, "IsNull");
}
} // namespace

namespace
{
// The node's weight settings, which only the node's own class may write.
struct SNodeWeight : CAnimNode
{
    static SAnimNodeWeight& Of(CAnimNode* node) { return node->*(&SNodeWeight::m_weight); }
};
} // namespace

namespace CAnimAccessors
{
void SetWeight(CAnimNode* node, float weight)
{
    SAnimNodeWeight& settings = SNodeWeight::Of(node);
    settings.m_mode = SAnimNodeWeight::MODE_FIXED;
    settings.SetWeight(weight);
}
} // namespace CAnimAccessors

namespace CDebugVars
{
CVar* GetVar(const char* name) { return name ? GVars.FindVar(String(name)) : nullptr; }
// The pointer is compared, never followed, until the registry vouches for it.
CVar* LiveVar(CVar* variable) { return GVars.Holds(variable) ? variable : nullptr; }
} // namespace CDebugVars

void RegisterSkeletonAccessors()
{
    using T = CAnimAnimatedSkeleton;
    SqPlus::SQClassDefNoConstructor<T> skeleton("CAnimAnimatedSkeleton");
    skeleton.StaticFunc(&Null<T>, "Null");
    AddIsNull<T>(skeleton);
    AddCheckedMethod<T, &T::SetBlendTreeActive>(skeleton, "SetBlendTreeActive");
    AddCheckedMethod<T, &SetBlendTreeRoot>(skeleton, "SetBlendTreeRoot");
    AddCheckedMethod<T, &T::GetBlendTreeRoot>(skeleton, "GetBlendTreeRoot");
    AddCheckedMethod<T, &T::GetMovementDeltaVector>(skeleton, "GetMovementDelta");
    AddCheckedMethod<T, &GetBlendTreeMasterWeight>(skeleton, "GetBlendTreeMasterWeight");
    AddCheckedMethod<T, &T::SetBlendTreeMasterWeightsCount>(skeleton, "SetBlendTreeMasterWeightsCount");
    AddCheckedMethod<T, &SetBlendTreeMasterWeight>(skeleton, "SetBlendTreeMasterWeight");
    AddCheckedMethod<T, &T::GetAttachmentGlobalPosition>(skeleton, "GetAttachmentGlobalPosition");
    AddCheckedMethod<T, &T::GetAttachmentGlobalOrientation>(skeleton, "GetAttachmentGlobalOrientation");
    AddCheckedMethod<T, &T::SetUseFovCorrection>(skeleton, "SetUseFovCorrection");
    AddCheckedMethod<T, &T::GetFloatTrackIndex>(skeleton, "GetFloatTrackIndex");
    AddCheckedMethod<T, &T::GetFloatTrack>(skeleton, "GetFloatTrack");
}

// The node classes, CAnimNode first: the derived classes register their own
// rows of the inherited names, which replace CAnimNode's on them.
void RegisterAnimNodeAccessors()
{
    SqPlus::SQClassDefNoConstructor<CAnimNode> node("CAnimNode");
    AddIsNull<CAnimNode>(node);
    AddCheckedMethod<CAnimNode, &CAnimAccessors::SetWeight>(node, "SetWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetWeight>(node, "GetWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::SetMasterWeight>(node, "SetMasterWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::SetMasterWeightRemapped>(node, "SetMasterWeightRemapped");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetMasterWeightIndex>(node, "GetMasterWeightIndex");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetChildrenCount>(node, "GetChildrenCount");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetChildren>(node, "GetChildren");
    AddCheckedMethod<CAnimNode, &GetDescription>(node, "GetDescription");
    AddCheckedMethod<CAnimNode, &CAnimNode::AsAnimationNode>(node, "AsAnimationNode");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetComputedWeight>(node, "GetComputedWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::RecursiveOverrideSpeed>(node, "RecursiveOverrideSpeed");
    node.StaticFunc(&CAnimNodeManager::CreateAnimNodeBlend, "CreateAnimNodeBlend")
        .StaticFunc(&CAnimNodeManager::CreateAnimNodeAnimation, "CreateAnimNodeAnimation")
        .StaticFunc(&CAnimNodeManager::CreateAnimNodeOverride, "CreateAnimNodeOverride")
        .StaticFunc(&CAnimNodeManager::GetPosition, "GetPosition")
        .StaticFunc(&CAnimNodeManager::CreateAnimNodeSelect, "CreateAnimNodeSelect")
        .StaticFunc(&CAnimNodeManager::GetAnimationLengthStatic, "GetAnimationLengthStatic");

    using TAnimation = CAnimNodeAnimation;
    SqPlus::SQClassDefNoConstructor<TAnimation, CAnimNode> animation("CAnimNodeAnimation", "CAnimNode");
    AddIsNull<TAnimation>(animation);
    AddCheckedMethod<TAnimation, &CAnimNode::GetChildren>(animation, "GetChildren");
    AddCheckedMethod<TAnimation, &TAnimation::SetProgress>(animation, "SetLocalTime");
    AddCheckedMethod<TAnimation, &TAnimation::GetProgress>(animation, "GetLocalTime");
    AddCheckedMethod<TAnimation, &TAnimation::SetSpeed>(animation, "SetSpeed");
    AddCheckedMethod<TAnimation, &TAnimation::GetSpeed>(animation, "GetSpeed");
    AddCheckedMethod<TAnimation, &TAnimation::AsAnimationNode>(animation, "AsAnimationNode");
    AddCheckedMethod<TAnimation, &GetAnimationLength>(animation, "GetAnimationLength");
    AddCheckedMethod<TAnimation, &GetAnimationName>(animation, "GetAnimationName");
    AddCheckedMethod<TAnimation, &DynamicActivate>(animation, "DynamicActivate");
    AddCheckedMethod<TAnimation, &GetAnimation>(animation, "GetAnimation");
    AddCheckedMethod<TAnimation, &TAnimation::GetAnimationTransposition>(animation, "GetAnimationTransposition");
    AddCheckedMethod<TAnimation, &TAnimation::GetAnimationRotation>(animation, "GetAnimationRotation");
    animation.StaticFunc(&CAnimNodeManager::SetupEvents, "SetupEvents");

    SqPlus::SQClassDefNoConstructor<CAnimNodeBlend, CAnimNode> blend("CAnimNodeBlend", "CAnimNode");
    AddIsNull<CAnimNodeBlend>(blend);
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::GetChildren>(blend, "GetChildren");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::AsAnimationNode>(blend, "AsAnimationNode");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::SetProgress>(blend, "SetLocalTime");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::GetProgress>(blend, "GetLocalTime");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::SetSpeed>(blend, "SetSpeed");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::GetSpeed>(blend, "GetSpeed");
    AddCheckedMethod<CAnimNodeBlend, &CAnimNodeBlend::AddChild>(blend, "AddChild");

    using TOverride = CAnimNodeOverride;
    SqPlus::SQClassDefNoConstructor<TOverride, CAnimNode> override("CAnimNodeOverride", "CAnimNode");
    AddIsNull<TOverride>(override);
    AddCheckedMethod<TOverride, &TOverride::SetInput>(override, "SetInput");
    AddCheckedMethod<TOverride, &TOverride::SetBalance>(override, "SetBalance");
    AddCheckedMethod<TOverride, &TOverride::GetBalance>(override, "GetBalance");
    AddCheckedMethod<TOverride, &TOverride::GetChildren>(override, "GetChildren");
    AddCheckedMethod<TOverride, &CAnimNode::AsAnimationNode>(override, "AsAnimationNode");
    AddCheckedMethod<TOverride, &OverrideBone>(override, "OverrideBone");

    SqPlus::SQClassDefNoConstructor<CAnimNodeSelect, CAnimNode> select("CAnimNodeSelect", "CAnimNode");
    AddIsNull<CAnimNodeSelect>(select);
    AddCheckedMethod<CAnimNodeSelect, &CAnimNodeSelect::GetChildren>(select, "GetChildren");
    AddCheckedMethod<CAnimNodeSelect, &CAnimNodeSelect::AsAnimationNode>(select, "AsAnimationNode");
    AddCheckedMethod<CAnimNodeSelect, &CAnimNodeSelect::AddChild>(select, "AddChild");
    AddCheckedMethod<CAnimNodeSelect, &CAnimNodeSelect::Switch>(select, "Switch");
}

void RegisterCVarAccessors()
{
    SqPlus::SQClassDefNoConstructor<CVar> variable("CVar");
    variable.StaticFunc(&CDebugVars::GetVar, "GetVar").RawFunc(&CDebug::Listen2CVar, "ListenToCVar", "sc");
    AddCheckedMethod<CVar, &CVar::GetInt, &CDebugVars::LiveVar>(variable, "GetInt");
    AddCheckedMethod<CVar, &CVar::GetFloat, &CDebugVars::LiveVar>(variable, "GetFloat");
    AddCheckedMethod<CVar, &CVar::GetPChar, &CDebugVars::LiveVar>(variable, "GetPChar");
    AddCheckedMethod<CVar, &SetInt, &CDebugVars::LiveVar>(variable, "SetInt");
    AddCheckedMethod<CVar, &SetFloat, &CDebugVars::LiveVar>(variable, "SetFloat");
    AddCheckedMethod<CVar, &SetString, &CDebugVars::LiveVar>(variable, "SetString");
}
} // namespace SquirrelBind
