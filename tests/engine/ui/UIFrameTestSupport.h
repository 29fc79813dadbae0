#pragma once
// What the frame tests share: the window fixture over the line renderer
// without a device, the font renderer recording what it prints, the engine
// clock and the pointer (both put back afterwards), and the frame's
// drawings read back in order as short descriptions in global UI pixels:
//   "quad AARRGGBB x,y x2,y2"  a filled rectangle
//   "rect AARRGGBB x,y x2,y2"  an outline
//   "lines N AARRGGBB x,y x2,y2" a line batch of N vertices and its extent
//   "print 'text' AARRGGBB x,y" a printed line (its fragments skipped)

#include "engine/input/Client.h"
#include "engine/render/SortGroups.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/ui/SkinTestSupport.h"
#include "tests/engine/ui/UIWindowTestSupport.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/support/SystemClocksTest.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

class UIFrameFixture : public TUIWindowFixture<LineRenderFixture>
{
protected:
    void SetUp() override
    {
        TUIWindowFixture<LineRenderFixture>::SetUp();
        m_clocks.Take();
        m_savedPointer = GClient.m_mousePos;
        GFontRender.m_recording = true;
        GFontRender.m_printed.Clear();
        GUIFormsManager.SetActive(true);
    }
    void TearDown() override
    {
        GUIFormsManager.SetActive(false);
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        GClient.m_mousePos = m_savedPointer;
        m_clocks.Restore();
        TUIWindowFixture<LineRenderFixture>::TearDown();
    }

    void StartFrame()
    {
        NewFrame();
        GFontRender.m_printed.Clear();
    }
    static void SetPointer(float x, float y) { GClient.m_mousePos = Vec2(x, y); }
    static void SetTime(float now) { GSystem.m_engineTime.store(now); }

    static std::string Hex(unsigned colour)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%08X", colour);
        return text;
    }
    static std::string At(float x, float y)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%g,%g", x, y);
        return text;
    }
    // Every drawing since the last StartFrame, in order.
    std::vector<std::string> Drawings() const
    {
        std::vector<std::string> out;
        const float height = static_cast<float>(OutputHeight);
        const unsigned count = FragmentCount();
        for (unsigned f = 0; f < count;)
        {
            const CFontRender::SPrinted* printed = nullptr;
            for (const CFontRender::SPrinted& p : GFontRender.m_printed)
            {
                if (p.m_fragmentCount > 0 && p.m_firstFragment == f)
                    printed = &p;
            }
            if (printed)
            {
                out.push_back("print '" + std::string(printed->m_text.c_str()) + "' " + Hex(printed->m_colour) + " " +
                              At(printed->m_position.x, height - printed->m_position.y));
                f += printed->m_fragmentCount;
                continue;
            }
            const SFragmentObject& fragment = Fragment(f++);
            const UtilVertex* v = Vertices(fragment);
            // The corners back in UI pixels: the least and the greatest.
            Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
            for (unsigned i = 0; i < fragment.m_count; ++i)
            {
                const Vec2 p(v[i].m_pos.x, height - v[i].m_pos.y);
                lo = Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
                hi = Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
            }
            const std::string corners = At(lo.x, lo.y) + " " + At(hi.x, hi.y);
            if (fragment.m_primType == PT_LINE_LIST && fragment.m_count == 8)
                out.push_back("rect " + Hex(v[0].m_color) + " " + corners);
            else if (fragment.m_primType == PT_LINE_LIST)
                out.push_back("lines " + std::to_string(fragment.m_count) + " " + Hex(v[0].m_color) + " " + corners);
            else
                out.push_back("quad " + Hex(v[0].m_color) + " " + corners);
        }
        return out;
    }
    // Texts printed since the last StartFrame.
    static std::vector<std::string> Printed()
    {
        std::vector<std::string> out;
        for (const CFontRender::SPrinted& p : GFontRender.m_printed)
            out.push_back(p.m_text.c_str());
        return out;
    }

private:
    CSystemClocksSnapshot m_clocks;
    Vec2 m_savedPointer{0.0f, 0.0f};
};
