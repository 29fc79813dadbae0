// A sound instance's cone and roll-off properties, speaker levels, playback
// position, sync-point markers, parameters and the one-shot query, and the
// engine's walks of an event's channel group (channels in index order, then
// sub-groups, stopping at the first channel whose test succeeds).

#include "engine/sound/SoundInstance.h"

#include "core/log/Log.h"
#include "engine/sound/SoundEngine.h"
#include "platform/soundevent/SoundEvents.h"

#include <functional>

namespace
{
// Replaces a negative inside or outside angle in SetSoundProperties.
constexpr float FullCone = 360.0f;

// Depth first: this group's channels are tried before any sub-group, and a true from test unwinds
// the whole recursion, so at most one channel is accepted. A null group, or one whose channel
// count cannot be read, gives false without a look at its sub-groups. A single channel or
// sub-group that cannot be fetched is skipped and the walk goes on.
bool WalkGroup(FMOD::ChannelGroup* group, const std::function<bool(FMOD::Channel*)>& test)
{
    int channels = 0;
    int groups = 0;
    if (!group || group->getNumChannels(&channels) != FMOD::OK)
        return false;
    for (int i = 0; i < channels; ++i)
    {
        FMOD::Channel* channel = nullptr;
        if (group->getChannel(i, &channel) == FMOD::OK && channel && test(channel))
            return true;
    }
    if (group->getNumGroups(&groups) != FMOD::OK)
        return false;
    for (int i = 0; i < groups; ++i)
    {
        FMOD::ChannelGroup* inner = nullptr;
        if (group->getGroup(i, &inner) == FMOD::OK && inner && WalkGroup(inner, test))
            return true;
    }
    return false;
}
} // namespace

// Hands back the first channel in the walk that still answers. On false, *found is left as the
// caller set it.
bool CSoundEngine::GetChannel(FMOD::ChannelGroup* group, FMOD::Channel** found)
{
    return WalkGroup(group,
                     [found](FMOD::Channel* channel)
                     {
                         int index = 0;
                         // The index itself is not used; the call only proves that the channel
                         // handle still works.
                         if (channel->getIndex(&index) != FMOD::OK)
                             return false;
                         *found = channel;
                         return true;
                     });
}

bool CSoundEngine::GetGroupAudioPosition(FMOD::ChannelGroup* group, unsigned int& position)
{
    return WalkGroup(group, [&position](FMOD::Channel* channel)
                     { return channel->getPosition(&position, FMOD::TimeUnitMs) == FMOD::OK; });
}

// Moves a single channel, the first that accepts the position; the others in the group keep
// theirs.
bool CSoundEngine::SetGroupAudioPosition(FMOD::ChannelGroup* group, unsigned int position)
{
    return WalkGroup(group, [position](FMOD::Channel* channel)
                     { return channel->setPosition(position, FMOD::TimeUnitMs) == FMOD::OK; });
}

bool CSoundInstance::GetSoundProperties(CSoundInstanceProperties& properties)
{
    if (!IsEventValid(false))
        return false;
    m_event->getPropertyByIndex(FMOD::EventPropertyConeInside, &properties.fInsideCone, true);
    m_event->getPropertyByIndex(FMOD::EventPropertyConeOutside, &properties.fOutsideCone, true);
    // The result rests on this read alone. A failed angle read is not reported, so the caller's
    // struct should hold sensible angles beforehand.
    const FMOD::Result volume =
        m_event->getPropertyByIndex(FMOD::EventPropertyConeOutsideVolume, &properties.fConeVolume, true);
    properties.nMode = static_cast<int>(m_eventMode);
    // The range comes from the stored copy because ApplyRollOff gives the handle a ratio, not a
    // distance.
    properties.fRolloffRange = m_properties.fRolloffRange;
    return volume == FMOD::OK;
}

// Writes range over the authored maximum distance as the handle's own. An
// authored distance of 0 gives no ratio: nothing is written.
bool CSoundInstance::ApplyRollOff(float range)
{
    float authored = 0.0f;
    if (m_event->getPropertyByIndex(FMOD::EventProperty3DMaxDistance, &authored, false) != FMOD::OK)
        return false;
    if (authored == 0.0f)
        return false;
    // The property is written as a factor of the authored distance: a range of 30 over an authored
    // 20 writes 1.5.
    float scale = range / authored;
    return m_event->setPropertyByIndex(FMOD::EventProperty3DMaxDistance, &scale, true) == FMOD::OK;
}

// The corrections are made in the caller's struct, so after the call it holds the values actually
// used. A sound that is not 3D is refused before anything is changed.
bool CSoundInstance::SetSoundProperties(CSoundInstanceProperties& properties)
{
    // An invalid handle does not end the call: the values are still corrected and kept in
    // m_properties, and only the writes to the event are skipped.
    const bool valid = IsEventValid(false);
    if (!IsEvent3D())
        return false;
    // An inside angle of 90 with an outside angle of 60 raises the outside angle to 90.
    if (properties.fOutsideCone > 0.0f && properties.fInsideCone > properties.fOutsideCone)
        properties.fOutsideCone = properties.fInsideCone;
    if (properties.fOutsideCone < 0.0f)
        properties.fOutsideCone = FullCone;
    if (properties.fInsideCone < 0.0f)
        properties.fInsideCone = FullCone;
    // A range of 0 or less means no change: the stored range stays and is the one written to the
    // handle below.
    if (properties.fRolloffRange > 0.0f)
        m_properties.fRolloffRange = properties.fRolloffRange;
    if (valid)
    {
        ApplyRollOff(m_properties.fRolloffRange);
        // An outside angle below the handle's inside angle is taken only once
        // the inside angle is written.
        const bool outside =
            m_event->setPropertyByIndex(FMOD::EventPropertyConeOutside, &properties.fOutsideCone, true) == FMOD::OK;
        // Runs between the two attempts at the outside angle, since this write is what lets a
        // refused smaller outside angle through the second time.
        m_event->setPropertyByIndex(FMOD::EventPropertyConeInside, &properties.fInsideCone, true);
        if (!outside)
            m_event->setPropertyByIndex(FMOD::EventPropertyConeOutside, &properties.fOutsideCone, true);
    }
    m_properties.fInsideCone = properties.fInsideCone;
    m_properties.fOutsideCone = properties.fOutsideCone;
    // A negative volume selects 1, so the sound is not made quieter outside the cone.
    if (properties.fConeVolume < 0.0f)
        properties.fConeVolume = 1.0f;
    // Only the cone volume's write decides the result; the roll-off and angle writes do not affect
    // it.
    bool written = true;
    if (valid &&
        m_event->setPropertyByIndex(FMOD::EventPropertyConeOutsideVolume, &properties.fConeVolume, true) != FMOD::OK)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "snd err\n");
        written = false;
    }
    m_properties.fConeVolume = properties.fConeVolume;
    return written;
}

// The range is kept even when false is returned for want of a valid event, and a later
// SetSoundProperties that brings no positive range writes it.
bool CSoundInstance::SetRollOffRange(float range)
{
    m_properties.fRolloffRange = range;
    return IsEventValid(false) && ApplyRollOff(range);
}

// Routes up to four input channels to the first two speakers: a scales inputs 0 and 1, b scales
// inputs 2 and 3. The last two arguments are ignored, and only the first usable channel of the
// event is changed.
bool CSoundInstance::SetMultichannelVolume(float a, float b, float, float)
{
    if (!IsEventValid(false))
        return false;
    FMOD::ChannelGroup* group = nullptr;
    if (m_event->getChannelGroup(&group) != FMOD::OK)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Error, failed to get channel group %s \n", m_eventName.c_str());
        return false;
    }
    FMOD::Channel* channel = nullptr;
    if (!CSoundEngine::GetChannel(group, &channel))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Error, failed to get channel %s \n", m_eventName.c_str());
        return false;
    }
    // One level per input channel: the even inputs feed speaker 0, the odd ones speaker 1.
    float left[4] = {a, 0.0f, b, 0.0f};
    float right[4] = {0.0f, a, 0.0f, b};
    if (channel->setSpeakerLevels(0, left, 4) != FMOD::OK)
        return false;
    return channel->setSpeakerLevels(1, right, 4) == FMOD::OK;
}

// The fraction is of the sound's length: 0.25 of an 8000 ms sound seeks to 2000 ms. Fails while no
// channel of the event can report a length.
bool CSoundInstance::SetPlaybackPosition(float fraction)
{
    FMOD::ChannelGroup* group = nullptr;
    unsigned length = 0;
    if (!IsEventValid(false) || m_event->getChannelGroup(&group) != FMOD::OK || !GetGroupAudioLen(group, length))
        return false;
    if (!IsEventValid(false) || m_event->getChannelGroup(&group) != FMOD::OK)
        return false;
    return CSoundEngine::SetGroupAudioPosition(group, static_cast<unsigned>(fraction * static_cast<float>(length)));
}

// 2.5 seconds becomes 2500 ms, and what is left below a millisecond is cut off. seconds must not
// be negative, as the conversion to unsigned is undefined for such values.
bool CSoundInstance::SetPlaybackPositionInSeconds(float seconds)
{
    return SetCurrentAudioTime(static_cast<unsigned long long>(static_cast<unsigned>(seconds * 1000.0f)));
}

bool CSoundInstance::SetCurrentAudioTime(unsigned long long milliseconds)
{
    FMOD::ChannelGroup* group = nullptr;
    if (!IsEventValid(false) || m_event->getChannelGroup(&group) != FMOD::OK)
        return false;
    return CSoundEngine::SetGroupAudioPosition(group, static_cast<unsigned>(milliseconds));
}

// The inverse of SetPlaybackPosition: 2000 ms into an 8000 ms sound gives 0.25. A failure also
// gives 0, so callers cannot tell it from a sound at its start.
float CSoundInstance::GetPlaybackPosition()
{
    FMOD::ChannelGroup* group = nullptr;
    unsigned length = 0;
    unsigned position = 0;
    if (!IsEventValid(false) || m_event->getChannelGroup(&group) != FMOD::OK || !GetGroupAudioLen(group, length) ||
        length == 0 || !CSoundEngine::GetGroupAudioPosition(group, position))
        return 0.0f;
    return static_cast<float>(position) / static_cast<float>(length);
}

bool CSoundInstance::GetCurrentAudioTime(unsigned int& milliseconds)
{
    FMOD::ChannelGroup* group = nullptr;
    return IsEventValid(false) && m_event->getChannelGroup(&group) == FMOD::OK &&
           CSoundEngine::GetGroupAudioPosition(group, milliseconds);
}

// Reads the event's own time rather than a channel's position, so unlike GetCurrentAudioTime it
// needs no channel group.
bool CSoundInstance::GetEventAudioTime(int& milliseconds)
{
    FMOD::EventInfo info{};
    if (!IsEventValid(false) || m_event->getInfo(nullptr, nullptr, &info) != FMOD::OK)
        return false;
    milliseconds = static_cast<int>(info.positionms);
    return true;
}

bool CSoundInstance::GetGroupAudioLen(FMOD::ChannelGroup* group, unsigned int& length)
{
    return WalkGroup(group,
                     [&length](FMOD::Channel* channel)
                     {
                         // The position is read only as a test and then dropped: a channel that
                         // cannot report one is passed over, as it is in GetGroupAudioPosition.
                         unsigned position = 0;
                         FMOD::Sound* sound = nullptr;
                         return channel->getPosition(&position, FMOD::TimeUnitMs) == FMOD::OK &&
                                channel->getCurrentSound(&sound) == FMOD::OK &&
                                sound->getLength(&length, FMOD::TimeUnitMs) == FMOD::OK;
                     });
}

// A sound whose length cannot be read has no markers (-1), rather than a
// quotient that is not a number.
float CSoundInstance::GetMarker(int index)
{
    FMOD::ChannelGroup* group = nullptr;
    FMOD::Channel* channel = nullptr;
    FMOD::Sound* sound = nullptr;
    FMOD::SyncPoint* point = nullptr;
    unsigned offset = 0;
    unsigned length = 0;
    if (!OwnEvent() || m_event->getChannelGroup(&group) != FMOD::OK || !CSoundEngine::GetChannel(group, &channel) ||
        channel->getCurrentSound(&sound) != FMOD::OK || sound->getSyncPoint(index, &point) != FMOD::OK ||
        sound->getSyncPointInfo(point, nullptr, 0, &offset, FMOD::TimeUnitMs) != FMOD::OK)
        return -1.0f;
    if (sound->getLength(&length, FMOD::TimeUnitMs) != FMOD::OK || length == 0)
        return -1.0f;
    // The marker's place as a fraction of the sound: an offset of 1500 ms in 6000 ms gives 0.25.
    // Both factors of 0.001 cancel out.
    return (static_cast<float>(offset) * 0.001f) / (static_cast<float>(length) * 0.001f);
}

// False covers an invalid event, an unknown parameter name and a refused value alike.
bool CSoundInstance::SetParam(const char* name, float value)
{
    FMOD::EventParameter* parameter = nullptr;
    return IsEventValid(false) && m_event->getParameter(name, &parameter) == FMOD::OK &&
           parameter->setValue(value) == FMOD::OK;
}

bool CSoundInstance::IsOneShot()
{
    // Stays 0 if the read below fails, so an unreadable property counts as not one-shot.
    int oneShot = 0;
    if (!IsEventValid(false))
        return false;
    m_event->getPropertyByIndex(FMOD::EventPropertyOneShot, &oneShot, false);
    return oneShot == 1;
}
