#pragma once
// CBlendTreeEvent: the key of a blend-tree transition, raised by the
// controller (play, stop, animation finished, animation set, pose, turn) and
// by animation-event signals. An event carries either a numeric argument or
// a name: built from an id its name is empty, built from a name its id is
// NoId.
//
// Order: by type (signed), then id (unsigned), then name, where names
// compare by the identity of their interned text (String's order: stable
// for a run, not alphabetical). Equal means all three fields equal, so an
// id event never equals a name event.
//
// Threads: a value type; the name's reference count is guarded by String.

#include "core/base/String.h"

#include <cstdint>

class CBlendTreeEvent
{
public:
    // Fixed values; scripts see them as EAnimationEvents (without NONE and
    // POSE).
    enum eType : int32_t
    {
        NONE = 0, // no event (the empty forced-event slot)
        PLAY = 1,
        STOP = 2,
        ANIM_FINISHED = 3,
        SET_ANIMSET = 4,
        LOOP_RENEW = 5,
        LOOP_END = 6,
        POSE = 7,
        TURN = 8,
        CUSTOM = 9,
    };
    static constexpr uint32_t NoId = 0xffffffffu;

    // (NONE, NoId, empty).
    CBlendTreeEvent() = default;
    CBlendTreeEvent(eType type, uint32_t id)
        : m_type(type)
        , m_id(id)
    {
    }
    CBlendTreeEvent(eType type, const String& name)
        : m_type(type)
        , m_name(name)
    {
    }

    bool operator==(const CBlendTreeEvent& other) const
    {
        return m_type == other.m_type && m_id == other.m_id && m_name == other.m_name;
    }
    bool operator!=(const CBlendTreeEvent& other) const { return !(*this == other); }
    bool operator<(const CBlendTreeEvent& other) const
    {
        if (m_type != other.m_type)
            return m_type < other.m_type;
        if (m_id != other.m_id)
            return m_id < other.m_id;
        return m_name < other.m_name;
    }

    eType m_type = NONE;
    uint32_t m_id = NoId;
    String m_name;
};
