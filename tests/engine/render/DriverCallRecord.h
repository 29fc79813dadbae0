#pragma once
// An ordered record of the renderer's calls into the driver (markers,
// targets, clears, viewports, programs, textures, constant buffers, draws),
// for tests that pin the order of passes. Installed on the driver for its
// lifetime; marker texts and constant-buffer bytes are copied.
//
// Thread-safety: the driver calls it on the drawing thread; read it after
// the frame has finished.

#include "core/math/Vector.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderTargets.h"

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

    // One pass as the driver saw it, from one SetTargets to the next: its
    // targets, viewport and colour clear, and the program, pixel-slot
    // textures (as bound at the time, also by earlier passes) and slot-1
    // constants of its last draw.
    static constexpr unsigned PassSlotCount = 17;
    struct SPass
    {
        uint32_t m_colour = RT_None;
        uint32_t m_second = RT_None;
        uint32_t m_depth = RT_None;
        int64_t m_viewport[4] = {-1, -1, -1, -1};
        bool m_cleared = false;
        Vec4 m_clearColour = {0.0f, 0.0f, 0.0f, 0.0f};
        const void* m_program = nullptr;
        const void* m_textures[PassSlotCount] = {};
        std::vector<Vec4> m_consts;
        unsigned m_draws = 0;
    };
    std::vector<SPass> Passes() const;

    std::vector<SEntry> m_entries;
};

// The slot-1 constant DrawFullScreenRect makes of a texture rectangle.
Vec4 FullScreenRectConstant(const Vec4& rect);
// Expects the two to agree within a relative 1e-5; what names the value.
void ExpectVec4Near(const Vec4& actual, const Vec4& expected, const std::string& what);
