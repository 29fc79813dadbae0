#pragma once
// CLog: the base of every log output. The log system hands each message to
// every attached output whose priority mask takes it.

#include "core/log/LogPriority.h"

#include <cstdint>

class CLog
{
public:
    // Bits of m_flags: the low 16 bits are the priority mask; this bit marks
    // an output attached to the log system.
    static constexpr uint32_t PriorityMask = 0xFFFF;
    static constexpr uint32_t AttachedFlag = 0x10000;

    CLog() = default;
    virtual ~CLog() = default;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // One message: text is the formatted message, prefix the frame and time
    // head "[frame][hh:mm:ss.mmm]"; channel may be null.
    virtual void Write(const char* channel, eLogSystemPriority priority, const char* text, const char* prefix) = 0;

    // True when the mask shares a bit with the priority.
    bool Takes(eLogSystemPriority priority) const
    {
        return (m_flags & PriorityMask & static_cast<uint32_t>(priority)) != 0;
    }
    bool IsAttached() const { return (m_flags & AttachedFlag) != 0; }
    void SetAttached(bool attached) { m_flags = attached ? (m_flags | AttachedFlag) : (m_flags & ~AttachedFlag); }

protected:
    // Replaces the priority mask; the attached mark is kept.
    void SetMask(unsigned mask) { m_flags = (m_flags & AttachedFlag) | (mask & PriorityMask); }

    uint32_t m_flags = 0;
};
