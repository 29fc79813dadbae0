// The messages over the game, interleaved with plain peers: Render with
// three floating messages (one typed out in its box, two waiting hidden) and
// ten shown lines (subject) against a loop printing the same eleven strings
// at the same places through the font renderer (peer); and PushMessage of a
// 25-line text (subject) against SplitToLines of its 25 parts alone (peer).
// Both sides first give the same texts. The font "vx_36" (the messages'
// without a skin) has 20-pixel lines, its letters 10 pixels wide.

#include "core/files/FileSystem.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/shell/System.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tools/fontwriter/FontWriter.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Both peers pass this same name, to Print or to SplitToLines, so they work with the one font that
// AddFont registers.
const String MessageFont("vx_36");

// Builds the font in memory and registers it as a virtual .fnt file under data/fonts_unicode/, so
// it needs no file on disk. It has glyphs for the space, the underscore and a to z alone. A space
// advances 5 pixels, half a letter.
void AddFont(const String& name)
{
    FontWriter::SFontFile font;
    font.info.fontSize = 20;
    font.fontName = "Bench";
    font.common.lineHeight = 20;
    font.common.base = 16;
    font.common.scaleW = font.common.scaleH = 256;
    font.common.pages = 1;
    font.pages.push_back(std::string(name.c_str()) + "_0.dds");
    font.chars.push_back(SBitmapFontChar{32, 0, 0, 4, 12, 0, 0, 5, 0, 15});
    font.chars.push_back(SBitmapFontChar{'_', 0, 0, 8, 12, 0, 0, 10, 0, 15});
    for (uint32_t c = 'a'; c <= 'z'; ++c)
        font.chars.push_back(SBitmapFontChar{c, 0, 0, 8, 12, 0, 0, 10, 0, 15});
    const std::vector<uint8_t> bytes = FontWriter::Write(font);
    GFileSystem.SetVirtualFile(String((std::string("data/fonts_unicode/") + name.c_str() + ".fnt").c_str()),
                               reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

// A playing tree with a "text" box of 400 x 100 pixels.
int StartBox()
{
    // Each call starts a new tree and returns what Start gives for it, which ties a floating
    // message to a box of its own.
    CVuriviruObjectPtr root(new CVuriviruObject(String("box")));
    root->timeline_length = 100.0f;
    CVuriviruObjectPtr text = root->CreateItem(String("text"));
    text->timeline_length = -1.0f;
    text->base_size_type = 2;
    text->base_size = Vec2(400.0f, 100.0f);
    return GVuriviruManager.Start(root, 0.0f, 10.0f, false, false);
}

// The render height also sets the wrap width of the long message: 0.7 * 720 = 504 pixels.
void SetScreen()
{
    GRender.m_renderWidth = GRender.m_outputWidth = 1280;
    GRender.m_renderHeight = GRender.m_outputHeight = 720;
    AddFont(MessageFont);
}

// One recorded print with its text already widened, so the peer can replay it without converting
// anything while it is timed.
struct SPrinted
{
    Vec2 m_at;
    unsigned m_colour;
    std::wstring m_text;
    int m_flags;
    TDynArray<unsigned> m_values; // a key's button run; empty: printed plain
};

// Takes the recorded prints and empties the recorder. Without the clear, the second call would
// return the subject's eleven lines again ahead of the peer's.
std::vector<SPrinted> Recorded()
{
    std::vector<SPrinted> lines;
    for (const CFontRender::SPrinted& printed : GFontRender.m_printed)
        lines.push_back({printed.m_position, printed.m_colour,
                         std::wstring(UniString::FromString(printed.m_text).c_str()), printed.m_flags,
                         printed.m_values});
    GFontRender.m_printed.Clear();
    return lines;
}

void BM_RenderThreeFloatingMessagesAndTenLines(benchmark::State& state)
{
    SetScreen();
    CGameMenuManager& m = GGameMenuManager;
    // The slots are filled directly, without PushMessage, so no splitting takes part. Their
    // heights step down by 30: 0, -30, -60 and so on.
    for (int k = 0; k < CGameMenuManager::MessageSlotCount; ++k)
    {
        CGameMenuManager::CMessageSlot& slot = m.m_messageSlots[k];
        slot.m_text = UniString((L"a shown line of the stack number " + std::to_wstring(k)).c_str());
        slot.m_showTime = 1e9f;
        slot.m_x = 300.0f;
        slot.m_y = -30.0f * static_cast<float>(k);
        slot.m_spacing = 1.5f;
    }
    for (const wchar_t* text : {L"the floating message over the sea", L"a second one waits", L"and a third"})
        m.CreateFloatingMessage(String("bench"), UniString(text), StartBox());
    GSystem.m_pauseWord = 0;
    // A fixed step of 1/60 makes the 200 frames below cover about 3.3 seconds, however fast they
    // really run.
    GSystem.m_gameDelta = GSystem.m_engineDelta = 1.0f / 60.0f;
    GVuriviruManager.Tick();
    // Typed out: every further frame prints the same.
    for (int frame = 0; frame < 200; ++frame)
        m.Render();

    // Recording is on just for one pass of each side and goes off before the timing, so the timed
    // runs don't pay for it.
    GFontRender.m_recording = true;
    m.Render();
    const std::vector<SPrinted> subjectLines = Recorded();
    // A separate copy, not const, because the peer hands Print pointers to the button runs;
    // subjectLines stays as the reference to compare with.
    std::vector<SPrinted> peerInput = subjectLines;
    const auto peer = [&]
    {
        for (SPrinted& line : peerInput)
            GFontRender.Print(line.m_at, line.m_colour, line.m_text.c_str(), MessageFont,
                              static_cast<CFontRender::EFontFlags>(line.m_flags), SG_HUD3, 1.0f, 0.0f,
                              line.m_values.Empty() ? nullptr : &line.m_values, 0);
    };
    peer();
    const std::vector<SPrinted> peerLines = Recorded();
    GFontRender.m_recording = false;
    // Ten stack lines and the one visible floating message make eleven. The sizes are tested
    // first, so the loop never indexes past the shorter list. The std::equal form with both ends
    // also fails when two button runs differ in length.
    bool same = subjectLines.size() == 11 && peerLines.size() == subjectLines.size();
    for (size_t i = 0; same && i < subjectLines.size(); ++i)
        same = subjectLines[i].m_text == peerLines[i].m_text && subjectLines[i].m_at.y == peerLines[i].m_at.y &&
               std::equal(subjectLines[i].m_values.begin(), subjectLines[i].m_values.end(),
                          peerLines[i].m_values.begin(), peerLines[i].m_values.end());
    if (!PeerPair::SameResult(state, same, "the eleven printed lines"))
        return;
    PeerPair::Run(
        state, [&] { m.Render(); }, peer, 16);
    // The manager is a global that both benchmarks use, so the messages made here are taken out
    // again.
    m.ClearMessages(true);
}
BENCHMARK(BM_RenderThreeFloatingMessagesAndTenLines)->Unit(benchmark::kMicrosecond);

// The subject gets one text joined by newlines, the peer the parts already apart, so the ratio
// includes finding the line breaks and storing the messages.
void BM_PushMessageOfTwentyFiveLines(benchmark::State& state)
{
    SetScreen();
    std::wstring text;
    TDynArray<UniString> parts;
    for (int i = 0; i < 25; ++i)
    {
        const std::wstring part = L"line " + std::to_wstring(i) + L" of the long message about the moor";
        // The newline goes before each part but the first, which gives 24 breaks for 25 parts and
        // no empty line at the end.
        text += (i ? L"\n" : L"") + part;
        parts.PushBack(UniString(part.c_str()));
    }
    const UniString message(text.c_str());
    // The longest part has 42 characters, at most 420 pixels at 10 each, which is below 504. No
    // part wraps, so 25 parts stay 25 lines.
    const float width = 0.7f * static_cast<float>(GRender.m_renderHeight);
    CGameMenuManager& m = GGameMenuManager;
    TDynArray<UniString> lines;
    const auto subject = [&]
    {
        // Emptied before each push, so every run does the same work and the count checked below is
        // that of a single push.
        m.m_messages.Clear();
        m.PushMessage(message, CGameMenuManager::EMT_Message, -1, String());
    };
    const auto peer = [&]
    {
        // SplitToLines appends to the list, so it is cleared once per run and not between the
        // parts.
        lines.Clear();
        for (const UniString& part : parts)
            SplitToLines(part, width, MessageFont, lines);
    };
    subject();
    peer();
    if (!PeerPair::SameResult(state, m.m_messages.Count() == 25 && lines.Count() == 25, "25 lines"))
        return;
    PeerPair::Run(state, subject, peer, 16);
    m.ClearMessages(true);
}
BENCHMARK(BM_PushMessageOfTwentyFiveLines)->Unit(benchmark::kMicrosecond);
} // namespace
