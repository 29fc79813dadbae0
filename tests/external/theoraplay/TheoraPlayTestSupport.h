#pragma once
// Drains a decoder to its end: every picture and packet in the order the
// queues give them. Waits by yielding, never by a deadline.

#include "external/theoraplay/theoraplay.h"

#include <sched.h>
#include <vector>

struct SDecoded
{
    std::vector<const THEORAPLAY_VideoFrame*> m_pictures;
    std::vector<const THEORAPLAY_AudioPacket*> m_packets;
    unsigned m_mostQueued = 0; // the most pictures seen waiting at once

    ~SDecoded()
    {
        for (const THEORAPLAY_VideoFrame* picture : m_pictures)
            THEORAPLAY_freeVideo(picture);
        for (const THEORAPLAY_AudioPacket* packet : m_packets)
            THEORAPLAY_freeAudio(packet);
    }
    long SoundFrames() const
    {
        long frames = 0;
        for (const THEORAPLAY_AudioPacket* packet : m_packets)
            frames += packet->frames;
        return frames;
    }
};

inline void DrainDecoder(THEORAPLAY_Context* decoder, SDecoded& out)
{
    while (THEORAPLAY_isDecoding(decoder))
    {
        const unsigned queued = THEORAPLAY_availableVideo(decoder);
        if (queued > out.m_mostQueued)
            out.m_mostQueued = queued;
        bool took = false;
        while (const THEORAPLAY_AudioPacket* packet = THEORAPLAY_getAudio(decoder))
        {
            out.m_packets.push_back(packet);
            took = true;
        }
        if (const THEORAPLAY_VideoFrame* picture = THEORAPLAY_getVideo(decoder))
        {
            out.m_pictures.push_back(picture);
            took = true;
        }
        if (!took)
            sched_yield();
    }
}
