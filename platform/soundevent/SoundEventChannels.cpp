// Channels, their group and sounds: an event handle's channel group holds
// one channel per sound of the event while the handle plays (none
// otherwise); a channel's position is its sound's cursor, in milliseconds
// of the sound's own rate.

#include "platform/soundevent/SoundEventInternal.h"

#include <cstdio>

using namespace SoundEvents;
using FMOD::Result;

namespace SoundEvents
{
// Goes through the event's data to the project's sound table. The result can be null, and the
// callers here then return ErrInvalidParam.
const SDecodedSound* CLayerSound::Decoded() const
{
    const SoundProjectFile::SEvent& data = m_event->Data();
    return m_event->m_project->m_sounds[data.m_sounds[m_index].m_sound];
}
} // namespace SoundEvents

namespace
{
// An event that is still loading counts as not sounding, so its group reports zero channels and
// getChannel refuses every index.
bool Sounding(const CLayerEvent& event) { return event.m_playing && !event.m_loading; }

// Rounds down to whole milliseconds: 100 frames at 48000 give 2.08, returned as 2. A rate of zero
// or less gives 0 instead of a division by zero.
uint32_t ToMilliseconds(double frames, int rate)
{
    return rate > 0 ? static_cast<uint32_t>(1000.0 * frames / rate) : 0;
}
} // namespace

namespace FMOD
{
Result ChannelGroup::getNumChannels(int* count)
{
    if (!count)
        return ErrInvalidParam;
    const CLayerEvent& event = *Cast(this)->m_event;
    *count = Sounding(event) ? static_cast<int>(event.m_channels.size()) : 0;
    return OK;
}

// Accepts 0 up to one less than the count from getNumChannels; on failure the caller's pointer is
// left untouched.
Result ChannelGroup::getChannel(int index, Channel** channel)
{
    const CLayerEvent& event = *Cast(this)->m_event;
    if (!channel || !Sounding(event) || index < 0 || index >= static_cast<int>(event.m_channels.size()))
        return ErrInvalidParam;
    *channel = event.m_channels[index];
    return OK;
}

Result ChannelGroup::getNumGroups(int* count)
{
    if (!count)
        return ErrInvalidParam;
    *count = 0;
    return OK;
}

// No index can be valid, since getNumGroups reports zero.
Result ChannelGroup::getGroup(int, ChannelGroup**) { return ErrInvalidParam; }

Result Channel::getIndex(int* index)
{
    if (!index)
        return ErrInvalidParam;
    *index = Cast(this)->m_sound.m_index;
    return OK;
}

// The cursor counts frames at the sound's own rate, so it is converted with that rate.
Result Channel::getPosition(unsigned* position, int unit)
{
    CLayerChannel* channel = Cast(this);
    const CLayerEvent& event = *channel->m_sound.m_event;
    const SDecodedSound* sound = channel->m_sound.Decoded();
    const auto index = static_cast<size_t>(channel->m_sound.m_index);
    if (!position || unit != TimeUnitMs || !sound || index >= event.m_cursors.size())
        return ErrInvalidParam;
    *position = ToMilliseconds(event.m_cursors[index], sound->m_rate);
    return OK;
}

// Moves the cursor to a time from zero up to and including the length that getLength reports. At a
// rate of 44100, 500 ms becomes frame 22050.
Result Channel::setPosition(unsigned position, int unit)
{
    CLayerChannel* channel = Cast(this);
    CLayerEvent& event = *channel->m_sound.m_event;
    const SDecodedSound* sound = channel->m_sound.Decoded();
    const auto index = static_cast<size_t>(channel->m_sound.m_index);
    if (unit != TimeUnitMs || !sound || index >= event.m_cursors.size() ||
        position > ToMilliseconds(sound->Frames(), sound->m_rate))
        return ErrInvalidParam;
    Record("Channel::setPosition", position);
    // The cursor and the seek flag change under one lock, so other holders of the device lock
    // never see one without the other.
    CDeviceLock lock(event.m_project->m_system);
    event.m_cursors[index] = static_cast<double>(position) * sound->m_rate / 1000.0;
    // There may be fewer voices than cursors; without a voice only the cursor moves.
    if (index < event.m_voices.size())
        event.m_voices[index].m_seek = true;
    return OK;
}

Result Channel::getCurrentSound(Sound** sound)
{
    CLayerChannel* channel = Cast(this);
    if (!sound || !channel->m_sound.Decoded())
        return ErrInvalidParam;
    *sound = &channel->m_sound;
    return OK;
}

// Takes up to four levels for speaker 0 or 1. The levels pointer must be non-null even when the
// count is 0.
Result Channel::setSpeakerLevels(int speaker, float* levels, int count)
{
    if (speaker < 0 || speaker > 1 || !levels || count < 0 || count > 4)
        return ErrInvalidParam;
    CLayerChannel* channel = Cast(this);
    char call[96];
    // Levels beyond the count are logged as 0.00 and never read from the caller's array.
    std::snprintf(call, sizeof(call), "Channel::setSpeakerLevels %d %.2f %.2f %.2f %.2f", speaker,
                  count > 0 ? levels[0] : 0.0, count > 1 ? levels[1] : 0.0, count > 2 ? levels[2] : 0.0,
                  count > 3 ? levels[3] : 0.0);
    Record(call);
    CDeviceLock lock(channel->m_sound.m_event->m_project->m_system);
    channel->m_levelsSet = true;
    // Clears the entries not supplied, so levels from an earlier call don't survive: one level of
    // 0.5 stores 0.5, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        channel->m_speakerLevels[speaker][i] = i < count ? levels[i] : 0.0f;
    return OK;
}

Result Sound::getLength(unsigned* length, int unit)
{
    const SDecodedSound* sound = Cast(this)->Decoded();
    if (!length || unit != TimeUnitMs || !sound)
        return ErrInvalidParam;
    *length = ToMilliseconds(sound->Frames(), sound->m_rate);
    return OK;
}

Result Sound::getSyncPoint(int index, SyncPoint** point)
{
    CLayerSound* sound = Cast(this);
    // The handle given out is the address of the entry in the project's data, not a copy, so it is
    // valid only while that entry stays in place.
    auto& points =
        sound->m_event->m_project->m_data.m_events[sound->m_event->m_eventIndex].m_sounds[sound->m_index].m_syncPoints;
    if (!point || index < 0 || index >= static_cast<int>(points.size()))
        return ErrInvalidParam;
    *point = reinterpret_cast<SyncPoint*>(&points[index]);
    return OK;
}

// Name and offset are both optional; a null one is skipped.
Result Sound::getSyncPointInfo(SyncPoint* point, char* name, int nameLength, unsigned* offset, int unit)
{
    if (!point || unit != TimeUnitMs)
        return ErrInvalidParam;
    // Reverses the cast in getSyncPoint, so the point must come from there.
    const auto* sync = reinterpret_cast<const SoundProjectFile::SSyncPoint*>(point);
    // A long name is cut to fit and still terminated: "intro" with a length of 4 gives "int".
    if (name && nameLength > 0)
        std::snprintf(name, static_cast<size_t>(nameLength), "%s", sync->m_name.c_str());
    if (offset)
        *offset = sync->m_milliseconds;
    return OK;
}
} // namespace FMOD
