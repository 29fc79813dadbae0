#pragma once
// SMemoryIo: the decoder's I/O over bytes in memory, for the tests, the fuzz
// target and the benchmark. It counts its closes, and keeps the decoder's
// error flag as the decoding thread sees it when it closes (the context is
// named once the start returned), so a test can tell how the thread ended
// after the context is gone. The bytes must outlive the decoder.

#include "external/theoraplay/theoraplay.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

struct SMemoryIo
{
    explicit SMemoryIo(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
        m_io.read = Read;
        m_io.close = Close;
        m_io.userdata = this;
    }
    explicit SMemoryIo(const std::vector<uint8_t>& bytes)
        : SMemoryIo(bytes.data(), bytes.size())
    {
    }
    SMemoryIo(const SMemoryIo&) = delete;
    SMemoryIo& operator=(const SMemoryIo&) = delete;

    THEORAPLAY_Io* Io() { return &m_io; }

    static long Read(THEORAPLAY_Io* io, void* buffer, long length)
    {
        auto* self = static_cast<SMemoryIo*>(io->userdata);
        const size_t count = std::min(static_cast<size_t>(length), self->m_size - self->m_position);
        std::memcpy(buffer, self->m_data + self->m_position, count);
        self->m_position += count;
        return static_cast<long>(count);
    }
    static void Close(THEORAPLAY_Io* io)
    {
        auto* self = static_cast<SMemoryIo*>(io->userdata);
        if (THEORAPLAY_Context* context = self->m_context.load())
            self->m_errorAtClose = THEORAPLAY_decodingError(context);
        ++self->m_closes;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0; // the decoding thread's alone
    THEORAPLAY_Io m_io;
    std::atomic<THEORAPLAY_Context*> m_context{nullptr};
    std::atomic<int> m_closes{0};
    std::atomic<int> m_errorAtClose{-1};
};
