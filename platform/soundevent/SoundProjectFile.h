#pragma once
// The event project file (data names them ".fev"), little-endian:
//
//   u32 magic "IVEP", u32 version 1
//   string project name
//   u32 count, categories: string name, i32 parent (-1 only for the first,
//       "master"; else an earlier index), f32 volume
//   u32 count, wave banks: string name
//   u32 count, sounds: u32 wave bank, string file (inside the bank's folder
//       "<project folder>/<bank>.fsb/"), u8 stream
//   u32 count, groups: string name, i32 parent (-1 top, else an earlier
//       index), u32 count of user properties: string name, string value
//   u32 count, events: string name, u32 group, u32 category, u32 mode,
//       f32 volume, f32 pitch, f32 minimum distance, f32 maximum distance,
//       f32 fade-out seconds, u32 maximum playbacks, u32 count of user
//       properties (string name, string value), u32 count of parameters
//       (string name), u32 count of sounds: u32 sound, u8 loop, f32 volume,
//       u32 count of sync points (u32 milliseconds, string name)
//   u32 count, reverb presets: string name, the 20 fields of
//       FMOD::ReverbProperties
//
// A string is a u16 byte length (at most MaxNameLength) and its bytes.
//
// The reader takes outside input: every count is bounded by the bytes left
// (each item takes at least its smallest size), every index is checked,
// group nesting is at most MaxGroupDepth deep, and trailing bytes are
// refused. A file that does not fit is refused whole with the reason.

#include "platform/soundevent/SoundEventMemory.h"

#include <cstddef>
#include <cstdint>

namespace SoundProjectFile
{
constexpr uint32_t Magic = 0x50455649; // "IVEP"
constexpr uint32_t Version = 1;
constexpr size_t MaxNameLength = 1024;
constexpr int MaxGroupDepth = 16;

struct SProperty
{
    LayerString m_name;
    LayerString m_value;
};

struct SCategory
{
    LayerString m_name;
    int32_t m_parent = -1;
    float m_volume = 1.0f;
};

struct SSound
{
    uint32_t m_waveBank = 0;
    LayerString m_file;
    bool m_stream = false;
};

struct SGroup
{
    LayerString m_name;
    int32_t m_parent = -1;
    LayerVector<SProperty> m_properties;
};

struct SSyncPoint
{
    uint32_t m_milliseconds = 0;
    LayerString m_name;
};

struct SEventSound
{
    uint32_t m_sound = 0;
    bool m_loop = false;
    float m_volume = 1.0f;
    LayerVector<SSyncPoint> m_syncPoints;
};

struct SEvent
{
    LayerString m_name;
    uint32_t m_group = 0;
    uint32_t m_category = 0;
    uint32_t m_mode = 0;
    float m_volume = 1.0f;
    float m_pitch = 0.0f;
    float m_minDistance = 1.0f;
    float m_maxDistance = 10000.0f;
    float m_fadeOut = 0.0f;
    uint32_t m_maxPlaybacks = 1;
    LayerVector<SProperty> m_properties;
    LayerVector<LayerString> m_parameters;
    LayerVector<SEventSound> m_sounds;
};

struct SReverbPreset
{
    LayerString m_name;
    FMOD::ReverbProperties m_properties;
};

struct SProject
{
    LayerString m_name;
    LayerVector<SCategory> m_categories;
    LayerVector<LayerString> m_waveBanks;
    LayerVector<SSound> m_sounds;
    LayerVector<SGroup> m_groups;
    LayerVector<SEvent> m_events;
    LayerVector<SReverbPreset> m_reverbs;
};

// Fills project from the bytes; false with the reason in error when they do
// not fit (project is then in an unspecified but destructible state).
bool Read(const uint8_t* data, size_t size, SProject& project, LayerString& error);
// The bytes of project.
LayerVector<uint8_t> Write(const SProject& project);
} // namespace SoundProjectFile
