// Fitting a line of text to a width (see UITextFitting.h).
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIDialogQuestion.h"

#include "engine/visibility/FontRender.h"

#include <algorithm>
#include <string>

namespace
{
constexpr float ScaleSnap = 1e-3f;

float FontRenderMeasure(const wchar_t* text, const String& font) { return GFontRender.GetSize(text, font); }

float Measure(const UniString& text, const String& font) { return GUITextMeasure.Get()(text.c_str(), font); }

float MeasurePrefix(const wchar_t* text, int length, const String& font)
{
    // The measure reads up to a terminating zero, so the prefix has to be copied out of the longer
    // text. A negative length counts as an empty prefix.
    const std::wstring prefix(text, static_cast<size_t>(std::max(length, 0)));
    return GUITextMeasure.Get()(prefix.c_str(), font);
}
} // namespace

constinit TInstalledService<UITextMeasure> GUITextMeasure{FontRenderMeasure};

int FindMaxLength(UniString text, float width, String font, int low, int high)
{
    // This must come before high is cut to the text's length: with low and high both 5 and a text
    // of 3 characters, the search would otherwise start with high below low.
    if (low == high)
        return high;
    return FindMaxLength(text.c_str(), width, font, low, std::min(high, text.Length()));
}

int FindMaxLength(const wchar_t* text, float width, const String& font, int low, int high)
{
    // With characters 10 pixels wide, width 35 and the range 0 to 8, the search measures 4 (40,
    // too wide), 2 (20) and 3 (30), and answers 3.
    return FindMaxLengthBy([&](int length) { return MeasurePrefix(text, length, font); }, width, low, high);
}

UniString CutToLength(UniString text, float width, String font)
{
    // A text that fits whole is answered here because the search does not measure the prefix of
    // length high itself.
    if (width >= Measure(text, font) - 1.0f)
        return text;
    return text.SubString(0, FindMaxLength(text, width, font, 0, text.Length()));
}

float MatchFont(float width, String& font, float scale, UniString text, float textWidth, int minSize)
{
    if (textWidth == -1.0f)
        textWidth = Measure(text, font) * scale;
    if (width >= textWidth - 1.0f)
        return scale;
    for (;;)
    {
        // A scale of 1.12 goes to 1.07, 1.02 and 1.0 before the font is touched.
        if (scale > 1.0f)
        {
            // Steps of 0.05 in float land a hair above 1.0; that is 1.0, so
            // no extra step follows.
            scale = std::clamp(scale - 0.05f, 1.0f, 9999.9f);
            if (scale < 1.0f + ScaleSnap)
                scale = 1.0f;
        }
        else
        {
            const String smaller = GetSmallerFont(font, minSize, 99, 1);
            if (smaller.IsEmpty() || smaller == font)
                break;
            font = smaller;
        }
        // Measured afresh, as the scale or the font has just changed; textWidth served the first
        // test alone.
        if (width >= Measure(text, font) * scale - 1.0f)
            break;
    }
    return scale;
}
