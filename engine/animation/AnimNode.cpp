// The node base with its weight rules, and the skeleton's root.
#include "engine/animation/AnimNode.h"

#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"

// One float shared by all nodes that keep the base Debug_GetSpeedPointer, so a value written
// through one of them is seen through the others.
float CAnimNode::s_debugSpeedDummy = 0.0f;

CAnimNode::CAnimNode(CAnimAnimatedSkeleton* skeleton, bool tick)
    : m_skeleton(skeleton)
{
    // Runs before any derived constructor body, so a virtual call on the node during registration
    // would reach only the base versions.
    if (skeleton)
        skeleton->AddAnimNode(this, tick);
}

CAnimNode::CAnimNode(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition, bool tick)
    : CAnimNode(skeleton, tick)
{
    // The delegated constructor has already registered the node, so during AddAnimNode the
    // definition is still null and the weight still the default.
    m_definition = definition;
    if (definition)
        m_weight = definition->m_weight;
}

void CAnimNode::Tick(float) {}

void CAnimNode::OnDeactivation() { m_computedWeight = 0.0f; }

void CAnimNode::UpdateRecursive(float, const float*, float*) {}

int CAnimNode::GetChildrenCount() { return 0; }

CAnimNode* CAnimNode::GetChildren(int) { return nullptr; }

String CAnimNode::GetDescription() { return String("plz redefine CAnimNode::GetDescription()"); }

String CAnimNode::GetName() const { return String("<plz redefine CAnimNode::GetName()"); }

void CAnimNode::RecursiveOverrideSpeed(float) {}

void CAnimNode::SetProgress(float) {}

float CAnimNode::GetProgress() const { return 0.0f; }

void CAnimNode::SetProgressNormalized(float) {}

float CAnimNode::GetProgressNormalized() const { return 0.0f; }

// Virtual dispatch lets a class that overrides only RecursiveOverrideSpeed, such as the root,
// forward SetSpeed to its subtree too.
void CAnimNode::SetSpeed(float speed) { RecursiveOverrideSpeed(speed); }

float CAnimNode::GetSpeed() const { return 0.0f; }

float* CAnimNode::Debug_GetSpeedPointer() { return &s_debugSpeedDummy; }

CAnimNodeAnimation* CAnimNode::AsAnimationNode() { return nullptr; }

float CAnimNode::GetWeight() const
{
    // Without a skeleton there are no master weights to pass, hence the null array with count 0.
    if (!m_skeleton)
        return m_weight.GetWeight(nullptr, 0);
    return m_weight.GetWeight(m_skeleton->GetMasterWeights(), m_skeleton->GetBlendTreeMasterWeightsCount());
}

CAnimNodeRoot::CAnimNodeRoot(CAnimAnimatedSkeleton* skeleton)
    : CAnimNode(skeleton)
{
    // Read once, here: the skeleton must know its bones before it makes its root.
    const int bones = skeleton ? skeleton->GetBoneCount() : 0;
    m_boneWeights.Reserve(uint32_t(bones));
    for (int i = 0; i < bones; ++i)
        m_boneWeights.PushBack(1.0f);
}

void CAnimNodeRoot::RecursiveOverrideSpeed(float speed)
{
    if (m_child)
        m_child->RecursiveOverrideSpeed(speed);
}
