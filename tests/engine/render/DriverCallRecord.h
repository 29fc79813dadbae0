#pragma once
// An ordered record of the renderer's calls into the driver (markers,
// targets, clears, viewports, programs, textures, constant buffers, draws),
// for tests that pin the order of passes. Installed on the driver for its
// lifetime; marker texts and constant-buffer bytes are copied.
//
// Thread-safety: the driver calls it on the drawing thread; read it after
// the frame has finished.

#include "engine/render/GFXDriverOpenGL.h"

#include <string>
#include <vector>

class CDriverCallRecord : public IDriverCallObserver
{
public:
    struct SEntry
    {
        SDriverCall m_call;
        std::string m_text;                // the marker's text
        std::vector<unsigned char> m_data; // a constant buffer's bytes
    };

    CDriverCallRecord() { GGFXDriver.SetCallObserver(this); }
    ~CDriverCallRecord() override { GGFXDriver.SetCallObserver(nullptr); }
    CDriverCallRecord(const CDriverCallRecord&) = delete;
    CDriverCallRecord& operator=(const CDriverCallRecord&) = delete;

    void OnDriverCall(const SDriverCall& call) override;
    void Clear() { m_entries.clear(); }

    // The marker texts in order, opening ones only.
    std::vector<std::string> Markers() const;
    // The number of draws recorded.
    size_t DrawCount() const;
    // The renderer's target a SetTargets object names: its ERenderTargets
    // value, RT_None for null, and RT_Count + 1 for a target of no number.
    static uint32_t TargetIndex(const void* target);

    std::vector<SEntry> m_entries;
};
