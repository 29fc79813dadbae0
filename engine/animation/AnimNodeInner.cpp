// The inner nodes: blend, select (smoothstep cross-fades) and override
// (per-bone mask and balance).
#include "core/log/Log.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"

#include <cmath>

// --- Blend ---

CAnimNodeBlend::CAnimNodeBlend(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition)
    : CAnimNode(skeleton, definition)
{
}

// Passes weights down the node tree: UpdateRecursive multiplies the incoming weight by the node's
// own, keeps the product in m_computedWeight and hands it on, split by entry weight in a select
// and by bone in an override. Tick advances the fades that Switch, BlendNodeWeight and SetBalance
// start, so an update uses the weights as the last Tick or immediate change left them.
// OnDeactivation ends running fades at their targets and zeroes the kept weight down the subtree.
// Progress and speed calls are forwarded to the children.
void CAnimNodeBlend::AddChild(CAnimNode* child)
{
    // A null child is dropped, so the loops over m_children call through the pointers without a
    // test. The children after it move down one index.
    if (child)
        m_children.PushBack(child);
}

void CAnimNodeBlend::OnDeactivation()
{
    for (CAnimNode* child : m_children)
        child->OnDeactivation();
    m_computedWeight = 0.0f;
}

void CAnimNodeBlend::UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale)
{
    // Skips the subtree only when it was already at zero. The first update with weight 0 still
    // goes through, so the children learn that they no longer count; later ones stop here.
    if (weight == 0.0f && m_computedWeight == 0.0f)
        return;
    // Incoming 0.5 with an own weight of 0.5 gives each child 0.25. The weight is not divided by
    // the number of children.
    m_computedWeight = weight * GetWeight();
    for (CAnimNode* child : m_children)
        child->UpdateRecursive(m_computedWeight, boneWeights, rootMotionScale);
}

CAnimNode* CAnimNodeBlend::GetChildren(int index)
{
    return index >= 0 && uint32_t(index) < m_children.Count() ? m_children[uint32_t(index)] : nullptr;
}

String CAnimNodeBlend::GetDescription()
{
    return String::PrintfToString("Blend ( weight: %.2f )", double(m_computedWeight));
}

void CAnimNodeBlend::RecursiveOverrideSpeed(float speed)
{
    for (CAnimNode* child : m_children)
        child->RecursiveOverrideSpeed(speed);
}

void CAnimNodeBlend::SetProgress(float seconds)
{
    for (CAnimNode* child : m_children)
        child->SetProgress(seconds);
}

// The first child speaks for the whole blend in the getters, while the setters reach every child.
// An empty blend reports 0.
float CAnimNodeBlend::GetProgress() const { return m_children.Empty() ? 0.0f : m_children[0]->GetProgress(); }

void CAnimNodeBlend::SetProgressNormalized(float fraction)
{
    for (CAnimNode* child : m_children)
        child->SetProgressNormalized(fraction);
}

float CAnimNodeBlend::GetProgressNormalized() const
{
    return m_children.Empty() ? 0.0f : m_children[0]->GetProgressNormalized();
}

void CAnimNodeBlend::SetSpeed(float speed)
{
    for (CAnimNode* child : m_children)
        child->SetSpeed(speed);
}

float CAnimNodeBlend::GetSpeed() const { return m_children.Empty() ? 0.0f : m_children[0]->GetSpeed(); }

CAnimNodeAnimation* CAnimNodeBlend::AsAnimationNode()
{
    return m_children.Empty() ? nullptr : m_children[0]->AsAnimationNode();
}

// --- Select ---

CAnimNodeSelect::CAnimNodeSelect(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition)
    : CAnimNode(skeleton, definition, true)
{
}

// Unlike the blend, keeps a null child as an entry, so the returned index stays in step with the
// order of the calls. That is why the other methods test m_child.
unsigned CAnimNodeSelect::AddChild(CAnimNode* child)
{
    SEntry entry;
    entry.m_child = child;
    m_entries.PushBack(entry);
    return m_entries.Count() - 1;
}

// Fades one entry and leaves the others and m_currentChild alone, so weights need not add up to 1
// and the playback calls still go to the child last chosen by Switch.
void CAnimNodeSelect::BlendNodeWeight(unsigned index, float target, float time)
{
    if (index >= m_entries.Count())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimNodeSelect::BlendNodeWeight: no entry %u\n", index);
        return;
    }
    SEntry& entry = m_entries[index];
    entry.m_targetWeight = target;
    if (time > 0.0f)
    {
        // Progress gained per unit of time: a time of 0.5 gives rate 2, so a Tick of 0.1 adds 0.2.
        entry.m_blendRate = 1.0f / time;
        entry.m_blendProgress = 0.0f;
        entry.m_startWeight = entry.m_currentWeight;
    }
    else
    {
        entry.m_blendRate = 0.0f;
        entry.m_blendProgress = 1.0f;
        entry.m_currentWeight = target;
        entry.m_startWeight = target;
    }
}

unsigned CAnimNodeSelect::Switch(unsigned index, float time)
{
    for (uint32_t i = 0; i < m_entries.Count(); ++i)
    {
        SEntry& entry = m_entries[i];
        const float target = i == index ? 1.0f : 0.0f;
        if (time > 0.0f)
        {
            // Starts from the weight reached so far, so a switch during a fade does not jump: an
            // entry at 0.4 that is chosen again rises from 0.4 to 1.
            entry.m_startWeight = entry.m_currentWeight;
            entry.m_targetWeight = target;
            entry.m_blendRate = 1.0f / time;
            entry.m_blendProgress = 0.0f;
        }
        else
        {
            entry.m_startWeight = target;
            entry.m_targetWeight = target;
            entry.m_currentWeight = target;
            entry.m_blendRate = 0.0f;
            entry.m_blendProgress = 1.0f;
        }
    }
    // Takes effect at once, even while the weights are still fading. An index past the last entry
    // fades every entry to 0 and makes Current() return null.
    m_currentChild = index;
    return index;
}

void CAnimNodeSelect::Tick(float dt)
{
    for (SEntry& entry : m_entries)
    {
        // Progress of exactly 1 marks a settled entry. The fmin below lands on that value, so the
        // comparison is reliable.
        if (entry.m_blendProgress == 1.0f)
            continue;
        const float p = std::fmin(1.0f, entry.m_blendProgress + entry.m_blendRate * dt);
        entry.m_blendProgress = p;
        // Smoothstep, equal to 3p² - 2p³, with no slope at either end. At p = 0.25 it gives
        // 0.15625, so a fade from 0 to 1 has weight 0.15625 there.
        const float eased = p * p * p + 3.0f * (1.0f - p) * p * p;
        entry.m_currentWeight = eased * (entry.m_targetWeight - entry.m_startWeight) + entry.m_startWeight;
    }
}

void CAnimNodeSelect::OnDeactivation()
{
    for (SEntry& entry : m_entries)
    {
        // Jumps to the end of the fade; with progress at 1, Tick leaves the entry alone until a
        // new fade starts.
        entry.m_currentWeight = entry.m_targetWeight;
        entry.m_blendProgress = 1.0f;
        if (entry.m_child)
            entry.m_child->OnDeactivation();
    }
    m_computedWeight = 0.0f;
}

void CAnimNodeSelect::UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale)
{
    if (weight == 0.0f && m_computedWeight == 0.0f)
        return;
    m_computedWeight = weight * GetWeight();
    for (const SEntry& entry : m_entries)
        if (entry.m_child)
            entry.m_child->UpdateRecursive(m_computedWeight * entry.m_currentWeight, boneWeights, rootMotionScale);
}

CAnimNode* CAnimNodeSelect::GetChildren(int index)
{
    return index >= 0 && uint32_t(index) < m_entries.Count() ? m_entries[uint32_t(index)].m_child : nullptr;
}

String CAnimNodeSelect::GetDescription()
{
    // Finds the first entry whose target is exactly 1. When there is none, the text shows the
    // entry count as the target.
    uint32_t target = 0;
    while (target < m_entries.Count() && m_entries[target].m_targetWeight != 1.0f)
        ++target;
    return String::PrintfToString("Select ( weight: %.2f, target: %d )", double(m_computedWeight), int(target));
}

CAnimNode* CAnimNodeSelect::Current() const
{
    return m_currentChild < m_entries.Count() ? m_entries[m_currentChild].m_child : nullptr;
}

// Reaches every entry, including those at weight 0, whereas SetSpeed touches the current child
// only.
void CAnimNodeSelect::RecursiveOverrideSpeed(float speed)
{
    for (const SEntry& entry : m_entries)
        if (entry.m_child)
            entry.m_child->RecursiveOverrideSpeed(speed);
}

void CAnimNodeSelect::SetProgress(float seconds)
{
    if (CAnimNode* child = Current())
        child->SetProgress(seconds);
}

float CAnimNodeSelect::GetProgress() const
{
    const CAnimNode* child = Current();
    return child ? child->GetProgress() : 0.0f;
}

void CAnimNodeSelect::SetProgressNormalized(float fraction)
{
    if (CAnimNode* child = Current())
        child->SetProgressNormalized(fraction);
}

float CAnimNodeSelect::GetProgressNormalized() const
{
    const CAnimNode* child = Current();
    return child ? child->GetProgressNormalized() : 0.0f;
}

void CAnimNodeSelect::SetSpeed(float speed)
{
    if (CAnimNode* child = Current())
        child->SetSpeed(speed);
}

float CAnimNodeSelect::GetSpeed() const
{
    const CAnimNode* child = Current();
    return child ? child->GetSpeed() : 0.0f;
}

CAnimNodeAnimation* CAnimNodeSelect::AsAnimationNode()
{
    CAnimNode* child = Current();
    return child ? child->AsAnimationNode() : nullptr;
}

// --- Override ---

CAnimNodeOverride::CAnimNodeOverride(CAnimAnimatedSkeleton* skeleton, CAnimNode* input, CAnimNode* override)
    : CAnimNode(skeleton, true)
    , m_input(input)
    , m_override(override)
{
    SizeBoneArrays();
}

CAnimNodeOverride::CAnimNodeOverride(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition,
                                     CAnimNode* input, CAnimNode* override, const float* mask, unsigned maskCount,
                                     float balance)
    : CAnimNode(skeleton, definition, true)
    , m_input(input)
    , m_override(override)
    , m_targetBalance(balance)
    , m_balance(balance)
{
    // Must come before the copy, since it sizes the mask and fills it with zeros. Bones beyond
    // maskCount keep 0 and so stay wholly with the input.
    SizeBoneArrays();
    for (uint32_t bone = 0; bone < m_mask.Count() && bone < maskCount; ++bone)
        m_mask[bone] = mask[bone];
}

void CAnimNodeOverride::SizeBoneArrays()
{
    // Without a skeleton the arrays stay empty, and UpdateRecursive then skips its per-bone loop
    // and adds no root motion.
    const uint32_t bones = m_skeleton ? uint32_t(m_skeleton->GetBoneCount()) : 0u;
    m_mask.Resize(bones);
    m_inputBoneWeights.Resize(bones);
    m_overrideBoneWeights.Resize(bones);
    for (uint32_t bone = 0; bone < bones; ++bone)
        m_mask[bone] = m_inputBoneWeights[bone] = m_overrideBoneWeights[bone] = 0.0f;
}

void CAnimNodeOverride::SetBalance(float target, float time)
{
    m_targetBalance = target;
    if (time != 0.0f)
        m_balanceRate = 1.0f / time;
    else
        m_balance = target;
}

void CAnimNodeOverride::Tick(float dt)
{
    if (m_balance == m_targetBalance)
        return;
    const float step = dt * m_balanceRate;
    const float left = m_targetBalance - m_balance;
    // Lands exactly on the target instead of stepping past it, which lets the equality test above
    // end the fade.
    if (step >= std::fabs(left))
        m_balance = m_targetBalance;
    else
        m_balance += left > 0.0f ? step : -step;
}

void CAnimNodeOverride::OnDeactivation()
{
    m_balance = m_targetBalance;
    if (m_input)
        m_input->OnDeactivation();
    if (m_override)
        m_override->OnDeactivation();
    m_computedWeight = 0.0f;
}

void CAnimNodeOverride::UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale)
{
    if (weight == 0.0f && m_computedWeight == 0.0f)
        return;
    m_computedWeight = weight * GetWeight();
    for (uint32_t bone = 0; bone < m_mask.Count(); ++bone)
    {
        // The two shares add up to the incoming bone weight: mask 0.5 at balance 0.5 gives 0.25 to
        // the override and 0.75 to the input.
        const float over = m_mask[bone] * m_balance;
        m_inputBoneWeights[bone] = (1.0f - over) * boneWeights[bone];
        m_overrideBoneWeights[bone] = over * boneWeights[bone];
    }
    if (m_input)
        m_input->UpdateRecursive(m_computedWeight, m_inputBoneWeights.Data(), rootMotionScale);
    // At balance 0 the override gets weight 0 rather than just zeroed bones, so its subtree can
    // take the early return on later updates.
    if (m_override)
        m_override->UpdateRecursive(m_balance != 0.0f ? m_computedWeight : 0.0f, m_overrideBoneWeights.Data(),
                                    rootMotionScale);
    // Adds to the caller's total, so several overrides in one tree accumulate. Only the input's
    // share of bone 0 counts; the test guards the access when there are no bones.
    if (!m_inputBoneWeights.Empty())
        *rootMotionScale += m_computedWeight * m_inputBoneWeights[0];
}

String CAnimNodeOverride::GetDescription()
{
    return String::PrintfToString("Override ( balance: %.2f, weight: %.2f )", double(m_balance),
                                  double(m_computedWeight));
}

void CAnimNodeOverride::RecursiveOverrideSpeed(float speed)
{
    if (m_input)
        m_input->RecursiveOverrideSpeed(speed);
    if (m_override)
        m_override->RecursiveOverrideSpeed(speed);
}

void CAnimNodeOverride::OverrideBone(const char* boneName, float weight)
{
    const int bone = CAnimNodeOverrideDefinition::GetBoneIndex(m_skeleton, String(boneName));
    // The sign is tested before the cast, as -1 for an unknown bone would turn into a huge index.
    // The new mask value acts from the next UpdateRecursive on.
    if (bone >= 0 && uint32_t(bone) < m_mask.Count())
    {
        m_mask[uint32_t(bone)] = weight;
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to fine bone '%s' in skeleton\n", boneName ? boneName : "");
}
