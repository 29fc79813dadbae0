// Fuzz target of the mods list's texts: the input is the bytes of a mod's
// caption.txt and info.txt at once (an in-memory file), read and prepared as
// the mods page prepares them, on fonts of the menu skin's sizes at a screen
// height of 720. The file is read up to its limit; the caption is a prefix
// of the text in capitals that fits the width, "..." after it when it was
// cut; the description holds at most four lines, each of them fitting the
// width (dots after the fourth aside) unless it is a single character. Any
// breach aborts (the sanitizers watch the indexing).

#include "core/files/FileSystem.h"
#include "engine/menus/GameMenuMods.h"
#include "engine/ui/UITextFitting.h"
#include "tests/support/TestFont.h"

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr float ScreenHeight = 720.0f;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

float Measure(const UniString& text, const String& font) { return GUITextMeasure.Get()(text.c_str(), font); }

bool EndsInDots(const UniString& text)
{
    const int length = text.Length();
    return length >= 3 && text.SubString(length - 3, 3) == UniString3Point;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first, fourth and sixth fonts of the skin at a height of 720.
    static CTestFont first("vx_20", 24, 11);
    static CTestFont fourth("vx_22", 26, 12);
    static CTestFont sixth("vx_16", 19, 9);
    const String path("fuzz\\mod\\caption.txt");
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    const String text = CGameMenuMods::ReadText(path);
    GFileSystem.RemoveVirtualFile(path);
    Check(text.Length() <= CGameMenuMods::MaxTextFileBytes);

    CGameMenuMods::STextFit fit;
    fit.width = CGameMenuMods::TextWidthLimit(ScreenHeight, String("vx_20"));
    fit.captionFont = String("vx_22");
    fit.infoFont = String("vx_16");

    const UniString caption = CGameMenuMods::PrepareCaption(text, String("fuzz_mod"), fit);
    const UniString whole(UniString::FromString(text.IsEmpty() ? String("fuzz_mod") : text).GetBuffer().ToUpper());
    if (caption != whole)
    {
        Check(EndsInDots(caption));
        const UniString shown = caption.SubString(0, caption.Length() - 3);
        Check(shown.Length() < whole.Length() && whole.SubString(0, shown.Length()) == shown);
        Check(Measure(shown, fit.captionFont) <= fit.width + 1.0f);
    }

    const UniString info = CGameMenuMods::PrepareInfo(text, fit);
    TDynArray<UniString> lines;
    if (!info.IsEmpty())
        info.Split(UniStringNewLine, lines);
    Check(lines.Count() <= uint32_t(CGameMenuMods::MaxInfoLines));
    for (uint32_t i = 0; i < lines.Count(); ++i)
    {
        UniString line = lines[i];
        if (i + 1 == uint32_t(CGameMenuMods::MaxInfoLines) && EndsInDots(line))
            line = line.SubString(0, line.Length() - 3);
        Check(line.Length() <= 1 || Measure(line, fit.infoFont) <= fit.width + 1.0f);
    }
    return 0;
}
