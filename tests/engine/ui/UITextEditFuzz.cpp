// Fuzz target of the text edits: the first byte picks the line edit's kind
// (number type, range, decimals, length limit), the rest is read as a run
// of events sent to that line edit and to a text area: typed characters,
// key presses and releases, Shift, ctrl and the left button held or let go,
// presses, releases and drags of the mouse, the focus given or taken, and
// pastes whose text (any length, any code points) comes from the input and
// goes through SDL's clipboard under its dummy video driver; frames are
// drawn between them. After every event the caret lies within the text,
// the selection is ordered and inside it, the text area's lines and their
// starts are its text's, and the line edit's window starts inside its text;
// any breach aborts (the sanitizers watch the indexing).

#include "engine/input/Client.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/shell/Clipboard.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlTextArea.h"
#include "engine/editor/UIControlTextArea.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/LineRender.h"
#include "tests/support/TestFont.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
constexpr int Keys[] = {97,  99,  118, 132, 133, 134, 135, 137, 138, 139, 141,
                        142, 143, 144, 145, 164, 165, 170, 171, 9,   13};
constexpr int KeyCtrl = 137, KeyShift = 138, KeyMouseLeft = 164;
constexpr size_t MaxInput = 1 << 14;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckEdit(CUIControlLineEdit& edit)
{
    const int length = edit.GetAsString().Length();
    Check(edit.m_cursor >= 0 && edit.m_cursor <= length);
    Check(edit.m_selStart >= 0 && edit.m_selStart <= edit.m_selEnd && edit.m_selEnd <= length);
    Check(edit.m_firstVisible >= 0 && edit.m_firstVisible <= length);
}

void CheckArea(CUIControlNoScrollTextArea& area)
{
    const UniString text = area.GetAsString();
    Check(area.m_splitText == text);
    Check(area.m_lines.Count() >= 1 && area.m_lineStarts.Count() == area.m_lines.Count());
    Check(UniString::Join(UniStringNewLine, area.m_lines) == text);
    int32_t start = 0;
    for (uint32_t i = 0; i < area.m_lines.Count(); ++i)
    {
        Check(area.m_lineStarts[i] == start);
        start += area.m_lines[i].Length() + 1;
    }
    const auto inside = [&](int32_t column, int32_t line)
    {
        return line >= 0 && line < static_cast<int32_t>(area.m_lines.Count()) && column >= 0 &&
               column <= area.m_lines[static_cast<uint32_t>(line)].Length();
    };
    Check(inside(area.m_caretColumn, area.m_caretLine));
    Check(inside(area.m_selStartColumn, area.m_selStartLine) && inside(area.m_selEndColumn, area.m_selEndLine));
    Check(area.m_selStartLine < area.m_selEndLine ||
          (area.m_selStartLine == area.m_selEndLine && area.m_selStartColumn <= area.m_selEndColumn));
}

// The edit's kind from one byte.
Ptr<CUIControlLineEdit> MakeEdit(uint8_t kind)
{
    static const CUIControl::EValueType types[] = {CUIControl::VALUE_TYPE_STRING, CUIControl::VALUE_TYPE_INT,
                                                   CUIControl::VALUE_TYPE_UINT, CUIControl::VALUE_TYPE_FLOAT};
    static const int decimals[] = {-1, 0, 2, 4};
    Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(types[kind & 3], 8, decimals[(kind >> 3) & 3]));
    if (kind & 4)
    {
        edit->m_min = kind & 0x80 ? 5.0f : 0.0f;
        edit->m_max = kind & 0x80 ? 9.0f : 100.0f;
    }
    edit->m_maxChars = kind & 0x20 ? 4 : -1;
    edit->m_showPercent = (kind & 0x40) != 0;
    return edit;
}

// Code points of any plane (no surrogates, no 0) from three bytes each.
UniString PastedText(const uint8_t* data, size_t count)
{
    std::wstring text;
    for (size_t i = 0; i + 2 < count; i += 3)
    {
        const uint32_t code = (data[i] | data[i + 1] << 8 | (data[i + 2] & 0x1F) << 16) % 0x110000;
        if (code != 0 && (code < 0xD800 || code > 0xDFFF))
            text.push_back(static_cast<wchar_t>(code));
    }
    return UniString(text.c_str());
}

void NewFrame()
{
    GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
    GLineRender.GetGeometry()->Restart();
}

void Hold(int key, bool down) { GClient.m_keyStates[key].m_down = down; }

// Once, at the first input: the log's quiet start is the fuzz build's own.
void Start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        std::abort();
    GLineRender.Init(0x10000);
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    static CTestFont font("generic", 20, 10);
    GUIFormsManager.Init();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (Start(), true);
    (void)started;
    if (size == 0 || size > MaxInput)
        return 0;
    Ptr<CUIControlLineEdit> edit = MakeEdit(data[0]);
    Ptr<CUIControlTextArea> owner(new CUIControlTextArea(3, 16));
    CUIControlNoScrollTextArea& area = *owner->m_textArea;
    const Vec2 at(100.0f, 100.0f);
    for (size_t i = 1; i < size;)
    {
        const uint8_t op = data[i++];
        const uint8_t a = i < size ? data[i] : 0, b = i + 1 < size ? data[i + 1] : 0;
        switch (op % 9)
        {
            case 0: // a typed character
                edit->OnCharEvent(a);
                area.OnCharEvent(a);
                i += 1;
                break;
            case 1: // a key pressed or let go
            case 2:
            {
                const int key = Keys[a % (sizeof(Keys) / sizeof(Keys[0]))];
                edit->OnKeyEvent(key, op % 9 == 1);
                area.OnKeyEvent(key, op % 9 == 1);
                i += 1;
                break;
            }
            case 3: // the modifiers and the left button
                Hold(KeyShift, a & 1);
                Hold(KeyCtrl, a & 2);
                Hold(KeyMouseLeft, a & 4);
                i += 1;
                break;
            case 4: // a press or a release
                edit->OnMouseClicked(Vec2(a, b & 0x3F), b & 0x40);
                area.OnMouseClicked(Vec2(a, b), b & 1);
                i += 2;
                break;
            case 5: // a drag
                edit->OnMouseMove(Vec2(a, b & 0x3F), Vec2(a - 128.0f, 0.0f));
                area.OnMouseMove(Vec2(a, b), Vec2(a - 128.0f, b - 128.0f));
                i += 2;
                break;
            case 6: // a paste of the next bytes' code points
            {
                const size_t count = std::min<size_t>(a * 3u, size - std::min(size, i + 1));
                Clipboard::CopyText(PastedText(data + i + 1, count), false);
                Hold(KeyCtrl, true);
                edit->OnKeyEvent(118, true);
                area.OnKeyEvent(118, true);
                i += 1 + count;
                break;
            }
            case 7: // the focus given or taken
                edit->SetFocus(a & 1, false);
                area.SetFocus(a & 2, false);
                i += 1;
                break;
            default: // a frame of some width and time
                NewFrame();
                GSystem.m_engineDelta = static_cast<float>(b) * 0.01f;
                edit->PrecalculateSize();
                area.PrecalculateSize();
                edit->Render(at, Vec2(static_cast<float>(a), 28.0f), nullptr);
                area.Render(at, Vec2(200.0f, 100.0f), nullptr);
                i += 2;
                break;
        }
        CheckEdit(*edit);
        CheckArea(area);
    }
    for (int key : {KeyShift, KeyCtrl, KeyMouseLeft})
        Hold(key, false);
    edit->Destroy();
    owner->Destroy();
    NewFrame();
    return 0;
}
