#pragma once
// Saved state for the animation tests: what an object (a skeleton or a
// node) writes into a fresh serialization buffer, restoring bytes into an
// object, reading words and floats at byte offsets; a leaf's saved values.
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimationControl.h"
#include "engine/reflection/BinaryStateBuffer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace AnimationTest
{
template <class T>
std::vector<uint8_t> SavedState(const T& object)
{
    BinarySerialization::CSerializationBuffer buffer(nullptr);
    object.SerializeState(buffer);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

inline std::vector<uint8_t> BufferBytes(const BinarySerialization::CSerializationBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Restores the bytes into the object; the read position afterwards.
template <class T>
uint32_t RestoreState(T& object, const std::vector<uint8_t>& bytes)
{
    BinarySerialization::CDeserializationBuffer buffer(nullptr);
    for (uint8_t byte : bytes)
        buffer.Data().PushBack(byte);
    object.DeserializeState(buffer);
    return buffer.GetPosition();
}

inline uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

inline float Float(const std::vector<uint8_t>& bytes, size_t at)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

inline void PatchWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A leaf's control's playback speed and local time.
struct SLeafState
{
    float speed = 0.0f;
    float time = 0.0f;
    bool operator==(const SLeafState&) const = default;
};

inline SLeafState StateOf(const CAnimNodeAnimation& leaf)
{
    return {leaf.GetAnimation()->m_playbackSpeed, leaf.GetAnimation()->getLocalTime()};
}

inline void SetState(CAnimNodeAnimation& leaf, SLeafState state)
{
    leaf.GetAnimation()->m_playbackSpeed = state.speed;
    leaf.GetAnimation()->setLocalTime(state.time);
}
} // namespace AnimationTest
