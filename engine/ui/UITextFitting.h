#pragma once
// Fitting one line of text to a width: the longest prefix that fits
// (FindMaxLength, a binary search), the text cut to it (CutToLength), and
// the scale and then the UI font shrunk until the text fits (MatchFont).
// Widths are pixels of the font renderer's GetSize at scale 1.
//
// Test seam: GUITextMeasure is the measure of a line (the font renderer's
// by default); tests install one that counts.
//
// Thread-safety: main thread only.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

using UITextMeasure = float(const wchar_t* text, const String& font);
extern constinit TInstalledService<UITextMeasure> GUITextMeasure;

// The longest prefix length in [low, high] that fits width; low = high
// answers high unmeasured.
int FindMaxLength(UniString text, float width, String font, int low, int high);
// The same over raw text, of which only the first high characters are read.
int FindMaxLength(const wchar_t* text, float width, const String& font, int low, int high);
// The same search over prefixWidth(length), the width of a prefix however
// it is measured.
template <class FWidth>
int FindMaxLengthBy(FWidth&& prefixWidth, float width, int low, int high)
{
    while (low != high)
    {
        const int mid = low + (high - low) / 2;
        const float measured = prefixWidth(mid);
        if (high == low + 1)
            return width >= measured ? low : high;
        if (width == measured)
            return mid;
        if (width > measured)
            low = mid;
        else
            high = mid;
    }
    return high;
}
// The text itself when it fits (with one pixel to spare), else its longest
// fitting prefix.
UniString CutToLength(UniString text, float width, String font);
// The scale at which the text fits: first lowered in steps of 0.05 down to
// 1.0, then the font replaced by smaller UI font sizes down to minSize (and
// ui_font_size_min); the smallest reached when none fits. textWidth -1
// measures the text.
float MatchFont(float width, String& font, float scale, UniString text, float textWidth, int minSize);
