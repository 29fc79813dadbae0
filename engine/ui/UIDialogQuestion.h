#pragma once
// CUIDialogQuestion: the container dialog with a message label as its
// content. It fits the message to the screen: lines no wider than 0.61 of
// the screen height, the whole no taller than 0.15 of it (0.25 without
// answers). The passes: the skin's font with the author's line breaks, one
// size smaller with them, the same size with the breaks replaced by blanks,
// then one size smaller per pass until the text fits or no smaller UI font
// is allowed; when already the first step down is refused, the skin's font
// and the author's breaks stay however tall. Each fitting starts again from
// the skin's font, so a shorter message set later may grow again.
//
// UI font names are the value of ui_font, "_" and a point size. GetFontSize
// reads the size of such a name; GetSmallerFont steps it within the given
// limits and ui_font_size_min and ui_font_size_max.
//
// Thread-safety: main thread only (reads console variables and the
// renderer's screen height).

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogContainer.h"

#include <cstdint>

class CUIDialogQuestion : public CUIDialogContainer
{
public:
    CUIDialogQuestion(Ptr<CUIItem> refocusItem, const UniString& caption, const UniString& message,
                      const UniString& answer0, const UniString& answer1, const UniString& answer2,
                      CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem);

    const char* GetClassName() const override { return "CUIDialogQuestion"; }

    // Fits the message again; hands the font and the text to the label when
    // asked.
    void UpdateFontSize(bool updateLabel);
    // A new message, fitted and shown at once.
    void SetMessage(const UniString& message);

    // The widest line (x) and the tallest text (y) at that screen height.
    static Vec2 TextLimits(float screenHeight, int answerCount);

    Ptr<CUIControlLabel> m_label;
    int32_t m_answerCount = 0;
    UniString m_message;   // as given, line breaks included
    UniString m_shownText; // the fitted lines joined with newlines
    String m_font;         // the UI font the fitting chose
};

// The size number of a UI font name: the name without every ui_font "_"
// prefix, read as a decimal integer after leading blanks and one sign, 0
// when no digit comes first; a number past the int's range gives its limit.
int GetFontSize(const String& font);
// The UI font name steps sizes smaller (larger for a negative count); empty
// when that size lies below lowest or ui_font_size_min, or above highest or
// ui_font_size_max. The family is always the current ui_font.
String GetSmallerFont(const String& font, int lowest, int highest, int steps);
