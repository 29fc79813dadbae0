/*
 * Turns the bytes of an event project into an SProject and back. Read takes the sections in one
 * fixed order through a CReader, which holds the position and records the first failure; Write
 * emits the same order through a CWriter, so a change on one side needs the same change on the
 * other and in the Min constants. The order also serves the checks: wave banks precede the sounds
 * that index them, and categories, sounds and groups precede the events. A false result passes
 * straight up through the helpers to the caller of Read.
 */
#include "platform/soundevent/SoundProjectFile.h"

#include <cstring>

namespace SoundProjectFile
{
namespace
{
// The smallest encoded size of each item, which bounds every count.
constexpr size_t MinCategory = 2 + 4 + 4;
constexpr size_t MinWaveBank = 2;
constexpr size_t MinSound = 4 + 2 + 1;
constexpr size_t MinGroup = 2 + 4 + 4;
constexpr size_t MinProperty = 2 + 2;
// The name's length takes 2 bytes, the nine fields from group to maximum playbacks 36, and the
// counts of properties, parameters and sounds 12, so 50 in all. A minimum set too high would
// refuse valid files.
constexpr size_t MinEvent = 2 + 4 * 9 + 4 * 3;
constexpr size_t MinParameter = 2;
constexpr size_t MinEventSound = 4 + 1 + 4 + 4;
constexpr size_t MinSyncPoint = 4 + 2;
// The structure is stored as it lies in memory, so its size and layout are part of the file
// format.
constexpr size_t MinReverb = 2 + sizeof(FMOD::ReverbProperties);

// A cursor over borrowed bytes: the data and the error string must outlive it. m_at never passes
// m_size, so Left cannot wrap below zero. After a failure the reading has to be abandoned, since
// the position may lie in the middle of an item.
class CReader
{
public:
    CReader(const uint8_t* data, size_t size, LayerString& error)
        : m_data(data)
        , m_size(size)
        , m_error(error)
    {
    }

    // Keeps the first reason and ignores later ones. The constant false lets a check report and
    // leave in one statement.
    bool Fail(const char* reason)
    {
        if (m_error.empty())
            m_error = reason;
        return false;
    }
    size_t Left() const { return m_size - m_at; }

    // T must be trivially copyable. The copy goes through memcpy because a value can follow a
    // string of odd length and so lie at an unaligned address. The bytes are taken in the host's
    // order, which fits the file on a little-endian machine.
    template <class T>
    bool Get(T& value)
    {
        if (Left() < sizeof(T))
            return Fail("truncated");
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    // Any non-zero byte counts as true. The detour through uint8_t matters: copying a byte such as
    // 2 straight into a bool would give it an invalid value.
    bool GetBool(bool& value)
    {
        uint8_t byte = 0;
        if (!Get(byte))
            return false;
        value = byte != 0;
        return true;
    }
    bool GetString(LayerString& value)
    {
        uint16_t length = 0;
        if (!Get(length))
            return false;
        // The limit itself is allowed: 1024 bytes pass, while 1025 fail even when the bytes are
        // present.
        if (length > MaxNameLength)
            return Fail("a name is too long");
        if (Left() < length)
            return Fail("truncated");
        value.assign(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return true;
    }
    // A count whose items, each at least itemSize bytes, fit in what is left.
    bool GetCount(uint32_t& count, size_t itemSize)
    {
        if (!Get(count))
            return false;
        // Dividing avoids the overflow that count * itemSize could have. With 21 bytes left and
        // properties of at least 4, 21 / 4 gives 5, so a count of 5 passes and 6 fails. Callers
        // resize only after this, or a few bytes could demand room for billions of items.
        if (count > Left() / itemSize)
            return Fail("a count exceeds the file");
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    LayerString& m_error;
};

// Groups and events share this, as both store a count followed by name and value pairs. Empty and
// duplicate names are kept as read.
bool ReadProperties(CReader& reader, LayerVector<SProperty>& properties)
{
    uint32_t count = 0;
    if (!reader.GetCount(count, MinProperty))
        return false;
    properties.resize(count);
    for (SProperty& property : properties)
    {
        if (!reader.GetString(property.m_name) || !reader.GetString(property.m_value))
            return false;
    }
    return true;
}

bool ReadCategories(CReader& reader, SProject& project)
{
    uint32_t count = 0;
    if (!reader.GetCount(count, MinCategory))
        return false;
    project.m_categories.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        SCategory& category = project.m_categories[i];
        if (!reader.GetString(category.m_name) || !reader.Get(category.m_parent) || !reader.Get(category.m_volume))
            return false;
        // The tree hangs under the first category; parents come first.
        const bool root = i == 0 && category.m_parent == -1;
        // At i = 3 the parents 0, 1 and 2 pass, while 3 (itself) and -1 fail; at i = 0 only -1
        // passes. Parents that lie earlier rule out cycles.
        if (!root && (category.m_parent < 0 || static_cast<uint32_t>(category.m_parent) >= i))
            return reader.Fail("a category's parent is out of order");
    }
    return true;
}

// Reads two lists, the wave banks in full first, because each sound's bank index is checked
// against their number.
bool ReadSounds(CReader& reader, SProject& project)
{
    uint32_t count = 0;
    if (!reader.GetCount(count, MinWaveBank))
        return false;
    project.m_waveBanks.resize(count);
    for (LayerString& bank : project.m_waveBanks)
    {
        if (!reader.GetString(bank))
            return false;
    }
    if (!reader.GetCount(count, MinSound))
        return false;
    project.m_sounds.resize(count);
    for (SSound& sound : project.m_sounds)
    {
        if (!reader.Get(sound.m_waveBank) || !reader.GetString(sound.m_file) || !reader.GetBool(sound.m_stream))
            return false;
        if (sound.m_waveBank >= project.m_waveBanks.size())
            return reader.Fail("a sound's wave bank is out of range");
        // The emptiness test has to precede the look at the first character. Two dots are refused
        // anywhere, so "a/../b" fails and so does "a..b", while "a/b" passes.
        if (sound.m_file.empty() || sound.m_file.find("..") != LayerString::npos || sound.m_file[0] == '/')
            return reader.Fail("a sound's file leaves its bank's folder");
    }
    return true;
}

bool ReadGroups(CReader& reader, SProject& project)
{
    uint32_t count = 0;
    if (!reader.GetCount(count, MinGroup))
        return false;
    project.m_groups.resize(count);
    LayerVector<int> depth(count, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        SGroup& group = project.m_groups[i];
        if (!reader.GetString(group.m_name) || !reader.Get(group.m_parent))
            return false;
        // The index is cast to signed so that -1 stays below 0; in an unsigned comparison it would
        // become the largest value and every top group would be refused.
        if (group.m_parent < -1 || group.m_parent >= static_cast<int32_t>(i))
            return reader.Fail("a group's parent is out of order");
        // A top group has depth 1, so a chain of 16 passes and a 17th group below it fails. The
        // parent's depth is already filled in, because the check above admits only earlier
        // indices.
        depth[i] = group.m_parent < 0 ? 1 : depth[group.m_parent] + 1;
        if (depth[i] > MaxGroupDepth)
            return reader.Fail("groups nest too deep");
        if (!ReadProperties(reader, group.m_properties))
            return false;
    }
    return true;
}

// The project is passed only for the range check, so its sounds must be complete before any event
// is read.
bool ReadEventSounds(CReader& reader, const SProject& project, SEvent& event)
{
    uint32_t count = 0;
    if (!reader.GetCount(count, MinEventSound))
        return false;
    event.m_sounds.resize(count);
    for (SEventSound& sound : event.m_sounds)
    {
        if (!reader.Get(sound.m_sound) || !reader.GetBool(sound.m_loop) || !reader.Get(sound.m_volume))
            return false;
        if (sound.m_sound >= project.m_sounds.size())
            return reader.Fail("an event's sound is out of range");
        uint32_t points = 0;
        // MinEventSound covers an empty list only, so this inner count is bounded afresh by the
        // bytes left here.
        if (!reader.GetCount(points, MinSyncPoint))
            return false;
        sound.m_syncPoints.resize(points);
        for (SSyncPoint& point : sound.m_syncPoints)
        {
            if (!reader.Get(point.m_milliseconds) || !reader.GetString(point.m_name))
                return false;
        }
    }
    return true;
}

bool ReadEvents(CReader& reader, SProject& project)
{
    uint32_t count = 0;
    if (!reader.GetCount(count, MinEvent))
        return false;
    project.m_events.resize(count);
    for (SEvent& event : project.m_events)
    {
        if (!reader.GetString(event.m_name) || !reader.Get(event.m_group) || !reader.Get(event.m_category) ||
            !reader.Get(event.m_mode) || !reader.Get(event.m_volume) || !reader.Get(event.m_pitch) ||
            !reader.Get(event.m_minDistance) || !reader.Get(event.m_maxDistance) || !reader.Get(event.m_fadeOut) ||
            !reader.Get(event.m_maxPlaybacks))
            return false;
        // With no groups even index 0 is out of range, so a file with events needs at least one
        // group and, by the next check, one category.
        if (event.m_group >= project.m_groups.size())
            return reader.Fail("an event's group is out of range");
        if (event.m_category >= project.m_categories.size())
            return reader.Fail("an event's category is out of range");
        if (!ReadProperties(reader, event.m_properties))
            return false;
        uint32_t parameters = 0;
        if (!reader.GetCount(parameters, MinParameter))
            return false;
        event.m_parameters.resize(parameters);
        for (LayerString& parameter : event.m_parameters)
        {
            if (!reader.GetString(parameter))
                return false;
        }
        if (!ReadEventSounds(reader, project, event))
            return false;
    }
    return true;
}

bool ReadReverbs(CReader& reader, SProject& project)
{
    uint32_t count = 0;
    if (!reader.GetCount(count, MinReverb))
        return false;
    project.m_reverbs.resize(count);
    for (SReverbPreset& preset : project.m_reverbs)
    {
        if (!reader.GetString(preset.m_name) || !reader.Get(preset.m_properties))
            return false;
    }
    return true;
}

// The counterpart of CReader, with no error state: the index ranges, parent order and name lengths
// that the reader demands must already hold in the project.
class CWriter
{
public:
    // The argument's type decides how many bytes are written, so it must match the type that Get
    // reads at the same place.
    template <class T>
    void Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(T));
    }
    void PutString(const LayerString& text)
    {
        // Text longer than MaxNameLength makes GetString refuse the file later.
        Put(static_cast<uint16_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    }
    // The cast fixes a count at four bytes, whatever the width of size_t.
    void PutCount(size_t count) { Put(static_cast<uint32_t>(count)); }
    void PutProperties(const LayerVector<SProperty>& properties)
    {
        PutCount(properties.size());
        for (const SProperty& property : properties)
        {
            PutString(property.m_name);
            PutString(property.m_value);
        }
    }
    LayerVector<uint8_t> m_bytes;
};
} // namespace

bool Read(const uint8_t* data, size_t size, SProject& project, LayerString& error)
{
    // Fail writes only into an empty string, so a reason left from an earlier call would hide the
    // new one.
    error.clear();
    CReader reader(data, size, error);
    uint32_t magic = 0;
    uint32_t version = 0;
    if (!reader.Get(magic) || !reader.Get(version))
        return false;
    if (magic != Magic)
        return reader.Fail("not an event project");
    if (version != Version)
        return reader.Fail("an unknown version");
    // The chain stops at the first section that fails, and its order is the file's order.
    if (!reader.GetString(project.m_name) || !ReadCategories(reader, project) || !ReadSounds(reader, project) ||
        !ReadGroups(reader, project) || !ReadEvents(reader, project) || !ReadReverbs(reader, project))
        return false;
    // Checked after the sections, so damage in them is reported first. A name such as "a/b" fails.
    if (project.m_name.empty() || project.m_name.find('/') != LayerString::npos)
        return reader.Fail("a bad project name");
    if (reader.Left() != 0)
        return reader.Fail("bytes after the end");
    return true;
}

// A project named "a" with nothing in it gives 35 bytes: 8 for magic and version, 3 for the name
// and 24 for six zero counts.
LayerVector<uint8_t> Write(const SProject& project)
{
    CWriter writer;
    writer.Put(Magic);
    writer.Put(Version);
    writer.PutString(project.m_name);
    writer.PutCount(project.m_categories.size());
    for (const SCategory& category : project.m_categories)
    {
        writer.PutString(category.m_name);
        writer.Put(category.m_parent);
        writer.Put(category.m_volume);
    }
    writer.PutCount(project.m_waveBanks.size());
    for (const LayerString& bank : project.m_waveBanks)
        writer.PutString(bank);
    writer.PutCount(project.m_sounds.size());
    for (const SSound& sound : project.m_sounds)
    {
        writer.Put(sound.m_waveBank);
        writer.PutString(sound.m_file);
        // The cast pins the flag to the single byte that GetBool reads.
        writer.Put(static_cast<uint8_t>(sound.m_stream));
    }
    writer.PutCount(project.m_groups.size());
    for (const SGroup& group : project.m_groups)
    {
        writer.PutString(group.m_name);
        writer.Put(group.m_parent);
        writer.PutProperties(group.m_properties);
    }
    writer.PutCount(project.m_events.size());
    for (const SEvent& event : project.m_events)
    {
        writer.PutString(event.m_name);
        // These nine values must keep the order of ReadEvents. All are four bytes wide, so two
        // swapped on one side would still load, with their values exchanged.
        writer.Put(event.m_group);
        writer.Put(event.m_category);
        writer.Put(event.m_mode);
        writer.Put(event.m_volume);
        writer.Put(event.m_pitch);
        writer.Put(event.m_minDistance);
        writer.Put(event.m_maxDistance);
        writer.Put(event.m_fadeOut);
        writer.Put(event.m_maxPlaybacks);
        writer.PutProperties(event.m_properties);
        writer.PutCount(event.m_parameters.size());
        for (const LayerString& parameter : event.m_parameters)
            writer.PutString(parameter);
        writer.PutCount(event.m_sounds.size());
        for (const SEventSound& sound : event.m_sounds)
        {
            writer.Put(sound.m_sound);
            writer.Put(static_cast<uint8_t>(sound.m_loop));
            writer.Put(sound.m_volume);
            writer.PutCount(sound.m_syncPoints.size());
            for (const SSyncPoint& point : sound.m_syncPoints)
            {
                writer.Put(point.m_milliseconds);
                writer.PutString(point.m_name);
            }
        }
    }
    writer.PutCount(project.m_reverbs.size());
    for (const SReverbPreset& preset : project.m_reverbs)
    {
        writer.PutString(preset.m_name);
        writer.Put(preset.m_properties);
    }
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // buffer would be copied.
    return std::move(writer.m_bytes);
}
} // namespace SoundProjectFile
