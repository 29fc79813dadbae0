// The save system object: its fields, the folders, the mounts and the end of
// its life, with the save data buffer that the script side writes into.
#include "engine/save/SaveSystem.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/reflection/BinaryStateSerializer.h"

#include <cstring>

// Holds the save system's one global instance and the parts of it that read or write no file: the
// folder and name checks, the mounts, and the growing byte buffer of a save data set. A set is
// opened by DataCreate, filled by DataWrite and DataSetProperty, and closed by DataRelease. Both
// kinds of mount lock the same mutex, so profile folder work and save folder work on different
// threads exclude each other.
CSaveSystem GSaveSystem;

namespace
{
// Takes the pointer by reference so that the member itself becomes null and keeps no stale
// address.
void FreeBuffer(char*& buffer)
{
    GFree(buffer);
    buffer = nullptr;
}
} // namespace

CSaveSystem::CSaveSystem()
    : m_savePrefix("save_")
    , m_profileFileName("profile.bin")
    , m_globalConfigFileName("profiles.cfg")
    , m_saveExtension("bin")
    , m_configFileName("config.cfg")
    , m_bindsFileName("binds.cfg")
    , m_defaultBindsPath("data\\binds.cfg")
{
}

CSaveSystem::~CSaveSystem()
{
    FreeSaveData(m_dataSpare);
    FreeSaveData(m_data);
}

void CSaveSystem::FreeSaveData(SSaveData& data)
{
    AbandonData(data);
    // AbandonData leaves the deserializer alone, so it is deleted here; the null matters because a
    // set is used again after DataRelease and freed once more by the destructor.
    delete data.m_deserializer;
    data.m_deserializer = nullptr;
}

void CSaveSystem::FreeWorkBuffers()
{
    FreeBuffer(m_archiveBuffer);
    FreeBuffer(m_configBuffer);
    FreeBuffer(m_bindsBuffer);
}

void CSaveSystem::Reinit()
{
    m_saveCount = -1;
    m_saveCountPlus = -1;
}

bool CSaveSystem::IsSafeName(const String& name)
{
    if (name.IsEmpty() || name == String1Point || name == String2Point)
        return false;
    for (const char* c = name.c_str(); *c; ++c)
    {
        // As a signed char, a byte of 128 or more would be negative and fail the test against 32,
        // so names with UTF-8 letters would be refused.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 32 || byte == 127 || byte == '/' || byte == '\\' || byte == ':')
            return false;
    }
    return true;
}

String CSaveSystem::GetActiveProfileDirectory() const
{
    // Before the profiles folder is known a path would start at the root.
    if (m_profilesDirectory.IsEmpty() || !IsSafeName(m_activeProfile))
        return StringEmpty;
    return m_profilesDirectory + StringBackSlash + m_activeProfile;
}

bool CSaveSystem::MountSaveDataDirRO()
{
    // The flag changes only while the lock is held: set after locking here, cleared before
    // unlocking in the unmount.
    m_saveDataDirMutex.Lock();
    m_profileDirMounted = true;
    return true;
}

bool CSaveSystem::MountSaveDataDirRW() { return MountSaveDataDirRO(); }

void CSaveSystem::UMountSaveDataDir()
{
    m_profileDirMounted = false;
    m_saveDataDirMutex.Unlock();
}

bool CSaveSystem::MountSaveDataDirSaveRO(String)
{
    m_saveDataDirMutex.Lock();
    m_saveDirMounted = true;
    return true;
}

bool CSaveSystem::MountSaveDataDirSaveRW(String level, String) { return MountSaveDataDirSaveRO(level); }

void CSaveSystem::UMountSaveDataDirSave()
{
    m_saveDirMounted = false;
    m_saveDataDirMutex.Unlock();
}

bool CSaveSystem::DataCreate(ESaveDataType type)
{
    // A non-null buffer is what marks the set as open.
    if (m_data.m_buffer)
        return false;
    m_data.m_buffer = static_cast<char*>(GMallocTagged(DATA_INITIAL_SIZE, MEMTAG_SAVE));
    if (!m_data.m_buffer)
        return false;
    m_data.m_capacity = DATA_INITIAL_SIZE;
    m_data.m_size = 0;
    m_data.m_type = type;
    m_data.m_properties.Clear();
    m_propertyOrder.Clear();
    return true;
}

void CSaveSystem::DataRelease()
{
    FreeSaveData(m_data);
    m_data.m_properties.Clear();
    m_propertyOrder.Clear();
}

void CSaveSystem::DataSetProperty(const String& key, const String& value)
{
    m_data.m_properties.Insert(key, value);
    m_propertyOrder.PushBack(TPair<String, String>{key, value});
}

String CSaveSystem::GetTempSQBINPath(int n) const
{
    return String::PrintfToString("%s\\SQBIN#%d.sqbin", GetActiveProfileDirectory().c_str(), n);
}

bool CSaveSystem::DataWrite(const char* data, unsigned length)
{
    SSaveData& set = m_data;
    // The subtraction cannot wrap because the size never exceeds the capacity, whereas size plus
    // length could.
    if (set.m_capacity - set.m_size < length)
    {
        // With capacity 1000000, size 999990 and length 20, only 10 bytes are free, so the new
        // capacity is 2000020. The sum is taken in 64 bits so that it cannot wrap before the limit
        // check.
        const uint64_t capacity = uint64_t(set.m_capacity) + length + DATA_GROWTH;
        if (capacity > UINT32_MAX)
            return false;
        char* grown = static_cast<char*>(GMallocTagged(static_cast<size_t>(capacity), MEMTAG_SAVE));
        if (!grown)
            return false;
        if (set.m_size)
            std::memcpy(grown, set.m_buffer, set.m_size);
        // The old block goes only once its bytes are copied, so a failed allocation leaves the set
        // intact. data must not point into this buffer, as it is read after the free.
        GFree(set.m_buffer);
        set.m_buffer = grown;
        set.m_capacity = static_cast<uint32_t>(capacity);
    }
    if (length)
        std::memcpy(set.m_buffer + set.m_size, data, length);
    set.m_size += length;
    return true;
}

BinarySerialization::CBinarySerializer* CSaveSystem::GetBinarySerializer()
{
    // Created on first use and owned by the set; the returned pointer is valid until the
    // serializer is reset or the set is closed.
    if (!m_data.m_serializer)
        m_data.m_serializer = new BinarySerialization::CBinarySerializer();
    return m_data.m_serializer;
}

void CSaveSystem::ResetBinarySerializer()
{
    delete m_data.m_serializer;
    m_data.m_serializer = nullptr;
}

void CSaveSystem::SetBinaryDeserializer(std::unique_ptr<BinarySerialization::CBinaryDeserializer> deserializer)
{
    // The set owns a raw pointer, so the previous deserializer is deleted before the new one is
    // taken over; a null argument leaves the set without one.
    delete m_data.m_deserializer;
    m_data.m_deserializer = deserializer.release();
}
