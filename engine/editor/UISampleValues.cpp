// The sample window's value controls and the log lines of their values.
#include "engine/editor/UISampleValues.h"

#include "core/log/Log.h"
#include "engine/editor/UIControlTextArea.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/visibility/FontRender.h"

#include <algorithm>

namespace
{
// Appends five captioned controls to a container and logs their values through two separate
// routes. Observed gives a control its id and the shared observer, whose callback logs the value
// under that id and treats the id "text" as multi-line. The percentage also logs from its own
// Render, because what it displays follows GSampleLevel, the float the slider is bound to as well.
// GSampleLevel and the observer are globals of this file, so both outlive the call that builds the
// controls.
constexpr float SliderStep = 0.05f;
constexpr int NumberWidth = 8;
constexpr float NumberMax = 100.0f;
constexpr int TextAreaLines = 4;

// The slider's value, which the percentage shows.
float GSampleLevel = 0.5f;

// Logs the value controls' values by the name each carries as its id.
class CUISampleValueObserver final : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override
    {
        const String name = control->m_id;
        if (name != String("text"))
        {
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: %s value %s\n", name.c_str(),
                              control->GetAsSimpleString().c_str());
            return;
        }
        TDynArray<UniString> lines;
        control->GetAsString().Split(UniStringNewLine, lines);
        for (uint32_t i = 0; i < lines.Count(); ++i)
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: text line %u '%s'\n", i + 1,
                              String::FromLocString(lines[i]).c_str());
    }
};
CUISampleValueObserver GUISampleValueObserver;

// A text area never lower than four lines; it keeps where it was drawn,
// which the sample's layout lines show.
class CUISampleTextArea final : public CUIControlNoScrollTextArea
{
public:
    void Render(Vec2 position, Vec2 size, Rect* clip) override
    {
        CUIItem::Render(position, size, clip);
        CUIControlNoScrollTextArea::Render(position, size, clip);
    }
    CUISampleTextArea()
        : CUIControlNoScrollTextArea(true, Ptr<CUIItem>())
    {
    }
    bool PrecalculateSize() override
    {
        if (!CUIControlNoScrollTextArea::PrecalculateSize())
            return false;
        const float h = GFontRender.GetFontHeight(GetSkinFont());
        const float n = static_cast<float>(TextAreaLines);
        // Room for n lines, the n - 1 gaps between them and a margin above and below: with a line
        // height of 16, a gap of 2 and a margin of 3 this is 64 + 6 + 6 = 76. Setting the minimum
        // along with the preferred size states the floor in both, while a taller text keeps its
        // own height.
        m_preferredSize.y = m_minSize.y = std::max(m_preferredSize.y, n * h + (n - 1.0f) * m_lineGap + 2.0f * m_margin);
        m_preferredSize.x = m_minSize.x = std::max(m_preferredSize.x, 2.0f * m_margin);
        return true;
    }
};

// The percentage logs what it shows whenever that changes.
class CUISamplePercentEdit final : public CUIControlLineEdit
{
public:
    CUISamplePercentEdit()
        : CUIControlLineEdit(VALUE_TYPE_FLOAT, NumberWidth, -1)
    {
        m_displayOnly = true;
        m_showPercent = true;
        m_align = 2;
    }
    void Render(Vec2 position, Vec2 size, Rect* clip) override
    {
        CUIControlLineEdit::Render(position, size, clip);
        const UniString shown = ShownText(GetAsString(), m_hasFocus);
        // Render runs for every draw, so without this comparison the same text would be logged
        // again each time. m_logged starts empty, so the first non-empty text is logged too.
        if (shown == m_logged)
            return;
        m_logged = shown;
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: percent shows %s\n", String::FromLocString(shown).c_str());
    }
    UniString m_logged;
};

// Takes a freshly allocated control and returns it owned by a Ptr. The name matters beyond the
// log, as the observer picks its branch by it.
template <class T>
Ptr<T> Observed(T* control, const char* name)
{
    control->SetId(String(name));
    control->SetObserver(&GUISampleValueObserver);
    return Ptr<T>(control);
}
} // namespace

void AddSampleValueControls(CUIContainerOrder& content)
{
    content.Add(Ptr<CUIItem>(Observed(new CUIControlCheckBox(false), "check")), UniString(L"Check"), -1, false);
    Ptr<CUIControlSlider> slider = Observed(new CUIControlSlider(GSampleLevel, 0.0f, 1.0f), "slider");
    slider->m_step = SliderStep;
    slider->Bind(&GSampleLevel);
    content.Add(Ptr<CUIItem>(slider), UniString(L"Level"), -1, true);
    Ptr<CUIControlLineEdit> number =
        Observed(new CUIControlLineEdit(CUIControl::VALUE_TYPE_INT, NumberWidth, -1), "number");
    number->m_max = NumberMax;
    content.Add(Ptr<CUIItem>(number), UniString(L"Number"), -1, false);
    Ptr<CUISamplePercentEdit> percent = Observed(new CUISamplePercentEdit, "percent");
    // The same float as the slider's, so the two controls need no link to each other.
    percent->Bind(&GSampleLevel);
    content.Add(Ptr<CUIItem>(percent), UniString(L"Percent"), -1, false);
    content.Add(Ptr<CUIItem>(Observed(new CUISampleTextArea, "text")), UniString(L"Notes"), -1, false);
}
