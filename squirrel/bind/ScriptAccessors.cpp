#include "squirrel/bind/ScriptAccessors.h"

#include "core/base/String.h"

#include <cstdint>
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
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

float GetAnimationLength(CAnimNodeAnimation* node) { return node->GetAnimation() ? node->GetAnimationLength() : 0.0f; }
// Kept until the next call; the binding copies it into a script string.
const char* GetAnimationName(CAnimNodeAnimation* node)
{
    static String name;
    name = node->GetAnimationName();
    return name.c_str();
}
// The control's address folded into 32 bits: the same for the same control.
unsigned GetAnimation(CAnimNodeAnimation* node)
{
    const auto address = reinterpret_cast<uintptr_t>(node->GetAnimation());
    return static_cast<unsigned>(address ^ (static_cast<uint64_t>(address) >> 32));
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
    SqPlus::SQClassDefNoConstructor<CAnimAnimatedSkeleton> skeleton("CAnimAnimatedSkeleton");
    skeleton.StaticFunc(&Null<CAnimAnimatedSkeleton>, "Null");
    AddIsNull<CAnimAnimatedSkeleton>(skeleton);
    AddCheckedMethod<CAnimAnimatedSkeleton, &SetBlendTreeRoot>(skeleton, "SetBlendTreeRoot");
    AddCheckedMethod<CAnimAnimatedSkeleton, &CAnimAnimatedSkeleton::GetBlendTreeRoot>(skeleton, "GetBlendTreeRoot");
    AddCheckedMethod<CAnimAnimatedSkeleton, &GetBlendTreeMasterWeight>(skeleton, "GetBlendTreeMasterWeight");
    AddCheckedMethod<CAnimAnimatedSkeleton, &SetBlendTreeMasterWeight>(skeleton, "SetBlendTreeMasterWeight");
    AddCheckedMethod<CAnimAnimatedSkeleton, &CAnimAnimatedSkeleton::SetBlendTreeActive>(skeleton, "SetBlendTreeActive");
    AddCheckedMethod<CAnimAnimatedSkeleton, &CAnimAnimatedSkeleton::SetBlendTreeMasterWeightsCount>(
        skeleton, "SetBlendTreeMasterWeightsCount");
}

void RegisterAnimNodeAccessors()
{
    SqPlus::SQClassDefNoConstructor<CAnimNode> node("CAnimNode");
    AddIsNull<CAnimNode>(node);
    AddCheckedMethod<CAnimNode, &CAnimAccessors::SetWeight>(node, "SetWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::SetMasterWeight>(node, "SetMasterWeight");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetMasterWeightIndex>(node, "GetMasterWeightIndex");
    AddCheckedMethod<CAnimNode, &CAnimNode::GetComputedWeight>(node, "GetComputedWeight");

    SqPlus::SQClassDefNoConstructor<CAnimNodeAnimation, CAnimNode> animation("CAnimNodeAnimation", "CAnimNode");
    AddIsNull<CAnimNodeAnimation>(animation);
    AddCheckedMethod<CAnimNodeAnimation, &GetAnimationLength>(animation, "GetAnimationLength");
    AddCheckedMethod<CAnimNodeAnimation, &GetAnimationName>(animation, "GetAnimationName");
    AddCheckedMethod<CAnimNodeAnimation, &GetAnimation>(animation, "GetAnimation");
    SqPlus::SQClassDefNoConstructor<CAnimNodeBlend, CAnimNode> blend("CAnimNodeBlend", "CAnimNode");
    AddIsNull<CAnimNodeBlend>(blend);
    SqPlus::SQClassDefNoConstructor<CAnimNodeOverride, CAnimNode> override("CAnimNodeOverride", "CAnimNode");
    AddIsNull<CAnimNodeOverride>(override);
    AddCheckedMethod<CAnimNodeOverride, &CAnimNodeOverride::GetBalance>(override, "GetBalance");
    SqPlus::SQClassDefNoConstructor<CAnimNodeSelect, CAnimNode> select("CAnimNodeSelect", "CAnimNode");
    AddIsNull<CAnimNodeSelect>(select);
}

void RegisterCVarAccessors()
{
    SqPlus::SQClassDefNoConstructor<CVar> variable("CVar");
    variable.StaticFunc(&CDebugVars::GetVar, "GetVar").RawFunc(&CDebug::Listen2CVar, "ListenToCVar", "ysc");
    AddCheckedMethod<CVar, &CVar::GetInt, &CDebugVars::LiveVar>(variable, "GetInt");
    AddCheckedMethod<CVar, &CVar::GetFloat, &CDebugVars::LiveVar>(variable, "GetFloat");
    AddCheckedMethod<CVar, &CVar::GetPChar, &CDebugVars::LiveVar>(variable, "GetPChar");
    AddCheckedMethod<CVar, &SetInt, &CDebugVars::LiveVar>(variable, "SetInt");
    AddCheckedMethod<CVar, &SetFloat, &CDebugVars::LiveVar>(variable, "SetFloat");
    AddCheckedMethod<CVar, &SetString, &CDebugVars::LiveVar>(variable, "SetString");
}
} // namespace SquirrelBind
