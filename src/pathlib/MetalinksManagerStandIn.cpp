// The meta-links manager stand-in: definitions, reservation and the
// nearest-start search over them.
#include "src/pathlib/MetalinksManagerStandIn.h"

#include "src/pathlib/PathfindData.h"

namespace PathLib
{

void CMetalinkDefinition::Run(CPathfindData& data)
{
    if (m_script != NO_SCRIPT)
        data.NoticeExternalScript(m_script);
}

uint32_t CMetalinksManager::AddMetalink(const CMetalinkDefinition& definition)
{
    m_definitions.PushBack(definition);
    // The index is the count after the append less one, so the third definition gets 2.
    return m_definitions.Count() - 1;
}

void CMetalinksManager::RemoveMetalink(uint32_t index)
{
    // The entry is cleared in place because erasing it would shift the index of every later
    // meta-link. With no flags and no graphs left, FindMetalinkAt passes over it.
    if (CMetalinkDefinition* definition = GetDefinition(index))
        definition->Clear();
}

void CMetalinksManager::SetReserved(uint32_t index, bool reserved)
{
    CMetalinkDefinition* definition = GetDefinition(index);
    if (!definition)
        return;
    // Ungrouped meta-links all share the NO_GROUP value, so without this branch reserving one
    // would reserve every ungrouped entry.
    if (definition->m_group == CMetalinkDefinition::NO_GROUP)
    {
        definition->m_reserved = reserved;
        return;
    }
    const uint32_t group = definition->m_group;
    for (CMetalinkDefinition& member : m_definitions)
    {
        if (member.m_group == group)
            member.m_reserved = reserved;
    }
}

void CMetalinksManager::ReserveMetalink(uint32_t index) { SetReserved(index, true); }
void CMetalinksManager::UnReserveMetalink(uint32_t index) { SetReserved(index, false); }

uint32_t CMetalinksManager::FindMetalinkAt(const Vec3& p, float radius, uint32_t graphs) const
{
    uint32_t best = NO_METALINK;
    // Squared distances are compared, which saves the root. With radius 5, a start exactly 5 away
    // gives 25 < 25 and is not found.
    float bestSq = radius * radius;
    for (uint32_t i = 0; i < m_definitions.Count(); ++i)
    {
        const CMetalinkDefinition& definition = m_definitions[i];
        if (!(definition.m_flags & CMetalinkDefinition::APPLY_ON_PATHFOLLOW) || (definition.m_graphs & graphs) == 0 ||
            definition.m_reserved)
            continue;
        const Vec3 d = definition.m_from - p;
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        // A tie keeps the lower index.
        if (sq < bestSq)
        {
            bestSq = sq;
            best = i;
        }
    }
    return best;
}

CMetalinkDefinition* CMetalinksManager::GetDefinition(uint32_t index)
{
    // The pointer leads into the definition array, so do not hold it across AddMetalink, which may
    // move the entries.
    return index < m_definitions.Count() ? &m_definitions[index] : nullptr;
}

} // namespace PathLib
