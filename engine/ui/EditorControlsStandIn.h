#pragma once
// Stand-in for the editor controls until they are built, under the real
// names: the UI font one size smaller, which text fitting shrinks by.

#include "core/base/String.h"
#include "engine/console/CVar.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/UIVars.h"

#include <cstdlib>
#include <cstring>

// ui_font + "_" + (the size of font - step), the size being the number after
// the name's last '_'; empty when the name has no size or the new size lies
// outside minSize..maxSize or ui_font_size_min..ui_font_size_max.
inline String GetSmallerFont(String font, int minSize, int maxSize, int step)
{
    const char* underscore = std::strrchr(font.c_str(), '_');
    if (!underscore || underscore[1] == '\0')
        return String();
    char* end = nullptr;
    const long size = std::strtol(underscore + 1, &end, 10);
    if (*end != '\0')
        return String();
    const long smaller = size - step;
    if (smaller < minSize || smaller > maxSize || smaller < VUIFontSizeMin.GetInt() ||
        smaller > VUIFontSizeMax.GetInt())
        return String();
    return String::PrintfToString("%s_%ld", VUIFont.GetValue().c_str(), smaller);
}
