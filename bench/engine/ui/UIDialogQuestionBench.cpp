// The question dialog's fitting: UpdateFontSize of a 600-character message
// with line breaks at a screen height of 1080 from the skin's vx_40 down,
// against a plain loop making the same SplitToLines and GetSizeMultiline
// calls over the same fonts (the passes found once beforehand). Both are
// checked to end with the same font and text, then run interleaved
// (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindowSkin.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int SmallestFont = 15;
constexpr int SkinFont = 40;
constexpr float ScreenHeight = 1080.0f;

// Sentences of about 100 characters, a line break after each.
std::wstring Message()
{
    std::wstring text;
    while (text.size() < 600)
        text += L"The settings were changed and the game asks whether they should be kept or reverted now.\n";
    // Cuts the text to exactly 600 characters. Six whole lines take 534 of them and the seventh is
    // cut after 66, so the message does not end in a line break.
    return text.substr(0, 600);
}

struct SQuestionBench
{
    struct SPass
    {
        String m_font;
        bool m_keepBreaks;
    };

    SQuestionBench()
    {
        // Registers one font for each size from 15 to 40, so every size the fitting may step
        // through has a font of that name.
        for (int size = SmallestFont; size <= SkinFont; ++size)
            m_fonts.push_back(std::make_unique<CTestFont>(("vx_" + std::to_string(size)).c_str(),
                                                          static_cast<uint16_t>(size), static_cast<int16_t>(size / 2)));
        VUIFont.Set(String("vx"));
        VUIFontSizeMin.Set(SmallestFont);
        GRender.m_outputWidth = 1920;
        GRender.m_outputHeight = static_cast<uint32_t>(ScreenHeight);
        GUIFormsManager.Init();
        // Set before the dialog is created without a skin of its own, since the fitting starts
        // from this font.
        GUIFormsManager.m_defaultSkin->m_font = String("vx_40");
        m_dialog =
            CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Keep?"), UniString(m_message.c_str()), UniString(L"Yes"),
                                 UniString(L"No"), nullptr, Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
        // Splits at the breaks without keeping them. When no break is left, find returns npos, min
        // turns it into the text's end, and start then passes the end and stops the loop. Two
        // breaks in a row would give an empty paragraph, which Pass keeps as an empty line.
        for (size_t start = 0; start <= m_message.size();)
        {
            const size_t end = std::min(m_message.find(L'\n', start), m_message.size());
            m_paragraphs.push_back(UniString(m_message.substr(start, end - start).c_str()));
            start = end + 1;
        }
        std::wstring joined = m_message;
        // Each break becomes one space, so the words on either side stay apart and the length does
        // not change.
        for (wchar_t& c : joined)
            c = c == L'\n' ? L' ' : c;
        m_joined = UniString(joined.c_str());
        // The passes: the skin's font and one smaller with the breaks, then
        // that size and smaller ones joined, until the text fits.
        for (int size = SkinFont, pass = 0;; ++pass)
        {
            m_passes.push_back({String(("vx_" + std::to_string(size)).c_str()), pass < 2});
            // Ends at the first pass whose height is within 0.15 * 1080 = 162, or at size 15 even
            // if the text is still too tall. The last entry is therefore the font the dialog
            // should settle on.
            if (Pass(m_passes.back()).y <= m_heightLimit || size == SmallestFont)
                break;
            // The size stays the same after pass 1, so it is tried again without the breaks. The
            // passes run 40 and 39 with breaks, then 39, 38, 37 and on joined.
            if (pass != 1)
                --size;
        }
    }
    ~SQuestionBench()
    {
        // The dialog is destroyed and its pointer released before PerformDestroy runs, and all of
        // that precedes the manager's Shutdown.
        m_dialog->Destroy();
        m_dialog = nullptr;
        CUIItem::PerformDestroy();
        GUIFormsManager.Shutdown();
    }

    void Subject() { m_dialog->UpdateFontSize(false); }

    // Lays the message out once in the given font and returns its measured size. m_shown keeps the
    // text of the latest call, so after a run over all passes it holds the final layout.
    Vec2 Pass(const SPass& pass)
    {
        m_lines.Clear();
        if (pass.m_keepBreaks)
        {
            for (const UniString& paragraph : m_paragraphs)
            {
                if (paragraph.IsEmpty())
                    m_lines.PushBack(UniString());
                else
                    SplitToLines(paragraph, m_widthLimit, pass.m_font, m_lines);
            }
        }
        else
            SplitToLines(m_joined, m_widthLimit, pass.m_font, m_lines);
        m_shown = UniString::Join(UniStringNewLine, m_lines);
        return GFontRender.GetSizeMultiline(m_shown.c_str(), pass.m_font);
    }
    void Peer()
    {
        // Repeats every pass, including those that do not fit, because the dialog has to measure
        // them as well before it can reject them.
        for (const SPass& pass : m_passes)
            Pass(pass);
    }

    // The fonts come first among the members, so they are destroyed last, after the dialog pointer
    // and the stored texts.
    std::vector<std::unique_ptr<CTestFont>> m_fonts;
    std::wstring m_message = Message();
    float m_widthLimit = 0.61f * ScreenHeight;
    float m_heightLimit = 0.15f * ScreenHeight;
    Ptr<CUIDialogQuestion> m_dialog;
    std::vector<UniString> m_paragraphs;
    UniString m_joined;
    std::vector<SPass> m_passes;
    TDynArray<UniString> m_lines;
    UniString m_shown;
};

void BM_QuestionUpdateFontSize(benchmark::State& state)
{
    SQuestionBench bench;
    bench.Subject();
    bench.Peer();
    const String font = bench.m_passes.back().m_font;
    // Besides the same font and text, more than 3 passes are required. That guarantees that both
    // layouts with breaks and at least two joined ones took place, so the timing covers a real
    // search.
    if (!PeerPair::SameResult(state,
                              bench.m_dialog->m_font == font && bench.m_dialog->m_shownText == bench.m_shown &&
                                  bench.m_passes.size() > 3,
                              std::string(bench.m_dialog->m_font.c_str()) + " against " + font.c_str()))
        return;
    state.counters["passes"] = static_cast<double>(bench.m_passes.size());
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Peer(); }, 4);
}
BENCHMARK(BM_QuestionUpdateFontSize);
} // namespace
