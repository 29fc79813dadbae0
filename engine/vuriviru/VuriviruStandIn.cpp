#include "engine/vuriviru/VuriviruStandIn.h"

#include "core/log/StandInCalls.h"

CVuriviruManager GVuriviruManager;
CFontRender GFontRender;

void CVuriviruManager::SendEvents() { GStandInCalls.Record("CVuriviruManager::SendEvents"); }

void CFontRender::Print(Vec2 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                        int group, float scale, float, void*, int)
{
    if (m_recording)
        m_printed.PushBack(SPrinted{position, colour, String(text), font, group, flags, scale});
}

void CFontRender::Print3D(Vec3 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                          const Vec2& offset, ESortGroup group)
{
    if (m_recording)
        m_printed.PushBack(SPrinted{Vec2(0.0f, 0.0f), colour, String(text), font, static_cast<int>(group),
                                    static_cast<int>(flags), 1.0f, true, position, offset});
}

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
