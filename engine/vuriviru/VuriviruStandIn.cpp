#include "engine/vuriviru/VuriviruStandIn.h"

CVuriviruManager GVuriviruManager;

CVuriviruObjectPtr CVuriviruManager::GetById(int playingId) const
{
    const auto* found = m_playing.Find(playingId);
    return found ? found->second : CVuriviruObjectPtr();
}

bool CVuriviruManager::SetProperty(const CVuriviruObjectPtr& tree, const String& nodeId, const String& property,
                                   const String& value)
{
    if (!tree)
        return false;
    const CVuriviruObjectPtr node = tree->FindItem(nodeId, false);
    return node && node->SetProperty(property, value);
}

bool CVuriviruManager::SetProperty(int playingId, const String& nodeId, const String& property, const String& value)
{
    return SetProperty(GetById(playingId), nodeId, property, value);
}
