#pragma once
// A fresh GConsole for each test, started as the engine starts it, on a
// 1280x720 screen with a 16-pixel font whose widest glyph is 9 pixels, the
// font renderer recording what is drawn and the line renderer started with a
// small stream, whose batches the tests read back from fragment list 0. Helpers type into it and
// read its output lines. The console variables are put back after each test.

#include "core/messaging/EventManager.h"
#include "engine/console/ingame/Console.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/input/Client.h"
#include "tests/support/RenderInternals.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/FontRender.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestFont.h"
#include "tests/support/RenderPipes.h"

#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <string>
#include <vector>

class ConsoleTest : public CGlobalStateTest
{
protected:
    // The console's font, "generic": 16 pixels high, every glyph 9 wide.
    CTestFont m_font{"generic", 16, 9};

    static constexpr int KeyCtrl = 137;
    static constexpr int KeyGrave = 96;
    static constexpr unsigned LineVertices = 4096;

    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        GConsole.~CConsole();
        new (&GConsole) CConsole();
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GLineRender.Init(LineVertices);
        GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
        GConsole.Init();
        GConsole.UpdateLayout();
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
    }
    void TearDown() override
    {
        GConsole.Shutdown();
        DropLineBatches();
        ShutdownLineRender();
        GClient.m_keyStates[KeyCtrl].m_down = false;
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        GEventManager.Clear();
        CGlobalStateTest::TearDown();
    }

    // Opens the console as the player does (ctrl + grave accent).
    static void Open()
    {
        GClient.m_keyStates[KeyCtrl].m_down = true;
        GConsole.KeyEvent(KeyGrave, true);
        GClient.m_keyStates[KeyCtrl].m_down = false;
    }
    static void Type(const std::string& text)
    {
        for (char c : text)
            GConsole.CharEvent(c);
    }
    static void Press(int key) { GConsole.KeyEvent(key, true); }
    static void Enter(const std::string& line)
    {
        Type(line);
        GConsole.CharEvent(13);
    }
    static std::string Input() { return GConsole.m_inputLine.c_str(); }

    // The stored output lines, oldest first, the current one last.
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int back = GConsole.m_lineCount - 1; back >= 0; --back)
        {
            const int slot = (GConsole.m_currentLine - back + CConsole::LineCount) % CConsole::LineCount;
            lines.emplace_back(GConsole.m_lines[slot].m_text ? GConsole.m_lines[slot].m_text : "");
        }
        return lines;
    }
    // One batch of the line renderer: its group, texture and vertices. Lo and
    // Hi are the corners of a rectangle (six vertices) or a frame (eight).
    struct SLineBatch
    {
        uint32_t m_group;
        uint16_t m_texture;
        std::vector<UtilVertex> m_vertices;

        Vec2 Lo() const { return Vec2(m_vertices[0].m_pos.x, m_vertices[0].m_pos.y); }
        Vec2 Hi() const
        {
            const UtilVertex& v = m_vertices[m_vertices.size() == 8 ? 3 : 5];
            return Vec2(v.m_pos.x, v.m_pos.y);
        }
    };
    // The batches drawn since the last DropLineBatches, the printed lines'
    // glyphs left out.
    static std::vector<SLineBatch> LineBatches()
    {
        std::vector<SLineBatch> batches;
        const auto* stream = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
        const auto& fragments = GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments;
        for (uint32_t index = 0; index < fragments.Count(); ++index)
        {
            if (IsGlyphFragment(index))
                continue;
            const SFragmentObject& f = fragments[index];
            const UtilVertex* v = stream + f.m_baseVertex;
            batches.push_back({f.m_sortGroup, f.m_textures[0], std::vector<UtilVertex>(v, v + f.m_count)});
        }
        return batches;
    }
    static bool IsGlyphFragment(uint32_t index)
    {
        for (const CFontRender::SPrinted& printed : GFontRender.m_printed)
        {
            if (index >= printed.m_firstFragment && index < printed.m_firstFragment + printed.m_fragmentCount)
                return true;
        }
        return false;
    }
    static void DropLineBatches()
    {
        GFontRender.m_printed.Clear();
        GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
        GLineRender.GetGeometry()->Restart();
    }
    static std::vector<std::string> Printed()
    {
        std::vector<std::string> texts;
        for (const CFontRender::SPrinted& printed : GFontRender.m_printed)
            texts.emplace_back(printed.m_text.c_str());
        return texts;
    }
};
