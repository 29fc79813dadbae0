#pragma once
// Stand-in for the save system until it is built: the save data buffer that
// script values are written into, the final-shot file names, and the start-up, per-frame and shutdown
// calls of the application shell, under their real names. Nothing is ever
// saved: IsSaving is false, a save request is dropped and a load fails. DataWrite
// appends to the buffer, growing it to its capacity plus the length plus
// 1,000,000 bytes when it is too small; false, with nothing appended, when
// that allocation fails. The binary state stream of native objects: a
// serializer made on first use for the save being written, and the
// deserializer of the save being loaded (none unless one is handed over). The save system replaces this file and its source.
//
// Threads: the thread that builds the save data.

#include "core/base/String.h"
#include "core/math/Vector.h"

#include <memory>

#include <cstdint>

namespace BinarySerialization
{
class CBinarySerializer;
class CBinaryDeserializer;
} // namespace BinarySerialization

enum ESaveDataType
{
    eSaveDataProfile = 1
};

class CSaveSystem
{
public:
    CSaveSystem() = default;
    ~CSaveSystem();
    CSaveSystem(const CSaveSystem&) = delete;
    CSaveSystem& operator=(const CSaveSystem&) = delete;

    // The final-shot images in the data folder, full size and small.
    static constexpr const char* FINAL_SHOT = "data\\initial_shots\\finalshot.png";
    static constexpr const char* FINAL_SHOT_SMALL = "data\\initial_shots\\finalshot_small.png";

    bool DataWrite(const char* data, unsigned length);

    void Init() {}
    void InitProfile() {}
    void Tick() {}
    bool IsSaving() const { return false; }
    void SaveRequest(ESaveDataType, bool, bool, String, bool, String, String, Vec3) {}
    void Cleanup() {}
    // No save exists: a load is only remembered by name and fails.
    bool Load(String name, bool);
    bool CanResumeGame() const { return false; }
    bool ResumeGame() { return false; }

    String m_lastLoad; // the name of the last save asked for

    BinarySerialization::CBinarySerializer* GetBinarySerializer();
    void ResetBinarySerializer();
    BinarySerialization::CBinaryDeserializer* GetBinaryDeserializer() const { return m_binaryDeserializer.get(); }
    void SetBinaryDeserializer(std::unique_ptr<BinarySerialization::CBinaryDeserializer> deserializer);

    // The data written so far.
    const char* GetData() const { return m_data; }
    unsigned GetDataSize() const { return m_size; }

private:
    char* m_data = nullptr;
    unsigned m_size = 0;
    unsigned m_capacity = 0;
    std::unique_ptr<BinarySerialization::CBinarySerializer> m_binarySerializer;
    std::unique_ptr<BinarySerialization::CBinaryDeserializer> m_binaryDeserializer;
};

extern CSaveSystem GSaveSystem;
