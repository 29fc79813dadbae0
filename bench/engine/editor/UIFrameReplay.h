#pragma once
// A UI frame's drawing done plainly: one frame of a subject is recorded
// as a flat list of the calls it makes to the 2D renderers (each line
// renderer batch with its primitive, group and vertices, each print with its
// text, font, place, colour and flags, and a clip wherever the batches'
// scissor changes) and issued again from that list. Some prints can take
// their text from a bound value instead (SValueText): the value is read
// every frame and formatted again when it changed, as a line edit shows it,
// so that the replay pays for what an unchanged frame must know.
//
// Recorded with the line renderer's batch merging off, so that each call is
// a fragment of its own; issued with it on, as the subject draws. Same
// tells whether two frames left the same output in the line renderer:
// fragment list 0 and the stream's vertices.
//
// Only untextured 2D batches are replayed; Record refuses a frame with any
// other kind of fragment beside the prints'.

#include "bench/engine/ui/UIBenchFrame.h"
#include "core/base/UniString.h"
#include "core/math/Rect.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace UIFrameReplay
{
// A print whose text is a bound value's, formatted as the edit shows it.
struct SValueText
{
    enum EKind
    {
        Float,     // "%g"
        UInt,      // "%u"
        HtmlColour // "#%06X" of the low 24 bits
    };
    const void* m_value = nullptr;
    EKind m_kind = Float;
    uint32_t m_bits = 0;
    bool m_formatted = false;
    wchar_t m_text[24] = {};

    // The value read back; formatted again when its bits changed.
    const wchar_t* Text()
    {
        uint32_t bits;
        std::memcpy(&bits, m_value, sizeof(bits));
        if (!m_formatted || bits != m_bits)
        {
            float f;
            std::memcpy(&f, &bits, sizeof(f));
            // Formatted in bytes, as the edits format their values, then
            // widened, as they print them.
            char text[24];
            if (m_kind == Float)
                std::snprintf(text, sizeof(text), "%g", static_cast<double>(f));
            else if (m_kind == UInt)
                std::snprintf(text, sizeof(text), "%u", bits);
            else
                std::snprintf(text, sizeof(text), "#%06X", bits & 0x00FFFFFFu);
            for (size_t i = 0; i < sizeof(text); ++i)
                if ((m_text[i] = static_cast<unsigned char>(text[i])) == 0)
                    break;
            m_bits = bits;
            m_formatted = true;
        }
        return m_text;
    }
};

struct SFragmentsAndVertices
{
    std::vector<SFragmentObject> m_fragments;
    std::vector<UtilVertex> m_vertices;
    size_t m_clips = 0; // set by the last Issue
};

// What the line renderer holds of the frame just drawn.
inline SFragmentsAndVertices Output()
{
    SFragmentsAndVertices out;
    const auto& fragments = GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments;
    out.m_fragments.assign(fragments.begin(), fragments.end());
    const CGeometryObject::ByteArray* data = GLineRender.GetGeometry()->m_backData;
    const auto* vertices = reinterpret_cast<const UtilVertex*>(data->Data());
    out.m_vertices.assign(vertices, vertices + data->Count() / sizeof(UtilVertex));
    return out;
}

// Whether two outputs draw the same: every fragment's draw fields and every
// vertex's bytes.
inline bool Same(const SFragmentsAndVertices& a, const SFragmentsAndVertices& b, std::string& why)
{
    if (a.m_fragments.size() != b.m_fragments.size() || a.m_vertices.size() != b.m_vertices.size())
    {
        why = std::to_string(a.m_fragments.size()) + " fragments and " + std::to_string(a.m_vertices.size()) +
              " vertices against " + std::to_string(b.m_fragments.size()) + " and " +
              std::to_string(b.m_vertices.size());
        return false;
    }
    for (size_t i = 0; i < a.m_fragments.size(); ++i)
    {
        const SFragmentObject& x = a.m_fragments[i];
        const SFragmentObject& y = b.m_fragments[i];
        const bool same =
            x.m_sortGroup == y.m_sortGroup && x.m_primType == y.m_primType && x.m_baseVertex == y.m_baseVertex &&
            x.m_count == y.m_count && x.m_geometry == y.m_geometry && x.m_shader == y.m_shader &&
            std::memcmp(x.m_textures, y.m_textures, sizeof(x.m_textures)) == 0 &&
            x.m_constantBuffer == y.m_constantBuffer && x.m_blendState == y.m_blendState &&
            x.m_depthStencilState == y.m_depthStencilState && x.m_rasterizerState == y.m_rasterizerState &&
            std::memcmp(x.m_scissor, y.m_scissor, sizeof(x.m_scissor)) == 0 && x.m_constBlock == y.m_constBlock &&
            x.m_flags == y.m_flags;
        if (!same)
        {
            why = "fragment " + std::to_string(i) + " differs";
            return false;
        }
    }
    for (size_t i = 0; i < a.m_vertices.size(); ++i)
        if (std::memcmp(&a.m_vertices[i], &b.m_vertices[i], sizeof(UtilVertex)) != 0)
        {
            why = "vertex " + std::to_string(i) + " differs";
            return false;
        }
    return true;
}

class CReplay
{
public:
    // Records one frame of the subject (frame() starts a new frame and
    // draws); false, with the reason, when it holds a fragment that is
    // neither a print's nor an untextured 2D batch.
    template <class FFrame>
    bool Record(FFrame&& frame, std::string& why)
    {
        m_steps.clear();
        m_prints.clear();
        m_vertices.clear();
        m_values.clear();
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
        GLineRender.m_mergeBatches = false;
        frame();
        GLineRender.m_mergeBatches = true;
        GFontRender.m_recording = false;
        m_prints.assign(GFontRender.m_printed.begin(), GFontRender.m_printed.end());
        GFontRender.m_printed.Clear();
        m_values.assign(m_prints.size(), nullptr);
        // Printed as wide text, as the controls print theirs.
        m_texts.clear();
        for (const CFontRender::SPrinted& p : m_prints)
            m_texts.push_back(UniString::FromString(p.m_text).c_str());

        const SFragmentsAndVertices output = Output();
        const uint16_t plain = GLineRender.GetTranslucentShaderRes(false, false, false, BS_ALPHA_RGB, 0.0f);
        size_t print = 0;
        for (uint32_t i = 0; i < output.m_fragments.size();)
        {
            while (print < m_prints.size() && m_prints[print].m_firstFragment <= i &&
                   m_prints[print].m_fragmentCount == 0)
                m_steps.push_back(SStep{true, uint32_t(print++), 0, 0, {}, false});
            if (print < m_prints.size() && m_prints[print].m_firstFragment == i)
            {
                const SFragmentObject& first = output.m_fragments[i];
                m_steps.push_back(SStep{true, uint32_t(print), 0, 0, Clip(first), Clipped(first)});
                i += m_prints[print++].m_fragmentCount;
                continue;
            }
            const SFragmentObject& f = output.m_fragments[i];
            if (f.m_sortGroup != SG_HUD3 || f.m_shader != plain || f.m_textures[0] != 0 ||
                (f.m_primType != PT_TRIANGLE_LIST && f.m_primType != PT_LINE_LIST))
            {
                why = "fragment " + std::to_string(i) + " is no untextured 2D batch";
                return false;
            }
            m_steps.push_back(SStep{false, f.m_primType, uint32_t(m_vertices.size()), f.m_count, Clip(f), Clipped(f)});
            m_vertices.insert(m_vertices.end(), output.m_vertices.begin() + f.m_baseVertex,
                              output.m_vertices.begin() + f.m_baseVertex + f.m_count);
            ++i;
        }
        for (; print < m_prints.size(); ++print)
            m_steps.push_back(SStep{true, uint32_t(print), 0, 0, {}, false});
        return true;
    }

    const std::vector<CFontRender::SPrinted>& Prints() const { return m_prints; }
    size_t Batches() const { return m_steps.size() - m_prints.size(); }
    size_t Clips() const { return m_clips; }
    // The print of that index takes its text from the value from now on.
    void BindPrint(size_t print, SValueText* value) { m_values[print] = value; }

    // The recorded frame issued again, on a new frame.
    void Issue()
    {
        UIBenchFrame::NewFrame();
        GLineRender.SetScissorTest(nullptr);
        m_clips = 0;
        bool clipped = false;
        Rect clip{0, 0, 0, 0};
        for (const SStep& step : m_steps)
        {
            const bool draws = !step.m_print || m_prints[step.m_index].m_fragmentCount != 0;
            if (draws && (step.m_clipped != clipped || (clipped && !(step.m_clip == clip))))
            {
                clipped = step.m_clipped;
                clip = step.m_clip;
                GLineRender.SetScissorTest(clipped ? &clip : nullptr);
                ++m_clips;
            }
            if (step.m_print)
            {
                const CFontRender::SPrinted& p = m_prints[step.m_index];
                SValueText* value = m_values[step.m_index];
                GFontRender.Print(p.m_position, p.m_colour, value ? value->Text() : m_texts[step.m_index].c_str(),
                                  p.m_font, CFontRender::EFontFlags(p.m_flags), ESortGroup(p.m_group), p.m_scale, 0.0f,
                                  nullptr, 0);
                continue;
            }
            UtilVertex* out = GLineRender.Lock2D(step.m_count, SG_HUD3, EPrimType(step.m_index), nullptr);
            if (!out)
                continue;
            std::memcpy(out, m_vertices.data() + step.m_first, step.m_count * sizeof(UtilVertex));
            GLineRender.Unlock();
        }
        GLineRender.SetScissorTest(nullptr);
    }

private:
    // A print (m_index: its record) or a batch (m_index: its primitive, its
    // vertices from m_first), with the scissor it was drawn under.
    struct SStep
    {
        bool m_print;
        uint32_t m_index;
        uint32_t m_first;
        uint32_t m_count;
        Rect m_clip; // inclusive, as SetScissorTest takes it
        bool m_clipped;
    };
    static bool Clipped(const SFragmentObject& f) { return f.m_rasterizerState == RS_SOLID_CULL_NONE_SCISSOR; }
    static Rect Clip(const SFragmentObject& f)
    {
        return Rect{f.m_scissor[0], f.m_scissor[1], f.m_scissor[2] - 1, f.m_scissor[3] - 1};
    }

    std::vector<SStep> m_steps;
    std::vector<CFontRender::SPrinted> m_prints;
    std::vector<std::wstring> m_texts; // each print's text
    std::vector<SValueText*> m_values;
    std::vector<UtilVertex> m_vertices;
    size_t m_clips = 0; // set by the last Issue
};
} // namespace UIFrameReplay
