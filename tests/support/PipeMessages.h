#pragma once
// The messages a test finds in one of the renderer's command pipes, read out
// without running them: each message's id and payload, with readers for the
// payload's little-endian fields.
//
// Threads: the test's own thread, while nothing else uses the pipe.

#include "core/messaging/Pipe.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct SPipeMessage
{
    unsigned m_id;
    std::vector<uint8_t> m_payload;

    template <class T>
    T At(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_payload.data() + offset, sizeof(value));
        return value;
    }
    uint16_t U16(unsigned at) const { return At<uint16_t>(at); }
    uint32_t U32(unsigned at) const { return At<uint32_t>(at); }
};

// Every message written into the pipe so far; the pipe is emptied, so none of
// them runs.
inline std::vector<SPipeMessage> TakePipeMessages(CPipe& pipe)
{
    std::vector<SPipeMessage> messages;
    unsigned id = 0;
    while (pipe.BeginReadingMessage(&id))
    {
        SPipeMessage message{id, std::vector<uint8_t>(pipe.GetMessageLeft())};
        if (!message.m_payload.empty())
            pipe.Read(message.m_payload.data(), static_cast<unsigned>(message.m_payload.size()));
        pipe.EndReadingMessage();
        messages.push_back(std::move(message));
    }
    pipe.Reset();
    return messages;
}
