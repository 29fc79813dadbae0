/*
 * Holds the loaded language's texts by key and hands them out. ReadFile clears the table, lets a
 * parser fill it, then builds the upper-case map from two strings of the loaded data itself.
 * GetString upper-cases when the font setting asks for it, applies the fixed replacements, and
 * gives a visible mark for a missing key.
 */
#include "core/localisation/LocStringTable.h"

#include "core/base/DynArray.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocalisationSettings.h"

// Lower numbers are constructed first: this table exists before StringUniFilesDirectory (126), so
// its constructor must not use the parser.
__attribute__((init_priority(124))) CLocStringTable GLocStringTable;

namespace
{
// A missing key's mark of this length or longer is cut.
constexpr int MissingMarkCut = 22;
constexpr int MissingMarkKept = 20;

bool IsSpecifierLetter(wchar_t c) { return c == L'd' || c == L'f' || c == L'i' || c == L's'; }

// Appends the units [begin, end) of text, each mapped through map when
// map is given.
void AppendUnits(TDynArray<wchar_t>& out, const wchar_t* text, int begin, int end, const TMap<wchar_t, wchar_t>* map)
{
    for (int i = begin; i < end; ++i)
    {
        const auto* mapped = map ? map->Find(text[i]) : nullptr;
        out.PushBack(mapped ? mapped->second : text[i]);
    }
}

UniString ToUniString(const TDynArray<wchar_t>& units)
{
    return UniString(CUniStringBuffer(units.Data(), static_cast<int>(units.Count())));
}
} // namespace

CLocStringTable::CLocStringTable()
    : m_caseSensitiveMarker(L"[[__case_sensitive]]")
{
    m_replacements.Insert(UniString(L"%X%"), UniString(L"x"));
    // In wide printf formats %s takes a char string and %ls a wchar_t string.
    m_replacements.Insert(UniString(L"%s"), UniString(L"%ls"));
}

UniString CLocStringTable::GetString(const String& key) const
{
    const auto* entry = m_strings.Find(key);
    if (!entry)
        return key.IsEmpty() ? UniStringEmpty : MissingKeyText(key);
    // Upper-casing comes first, so the replacements' results stay as they are.
    UniString text = GUIFontAlwaysUpper() ? SafeUpper(entry->second) : entry->second;
    // Done earlier, "%ls" would reach SafeUpper, where 'l' is no specifier letter, and could come
    // out as "%LS".
    for (const auto& replacement : m_replacements)
        text.Replace(replacement.first, replacement.second, 0);
    return text;
}

UniString CLocStringTable::MissingKeyText(const String& key) const
{
    const UniString mark = UniString(L"?[") + UniString::FromString(key) + L"]";
    // A mark of 21 units is shown whole; one of 22 keeps 20, "?[" and 18 units of the key, before
    // UniString3Point.
    if (mark.Length() < MissingMarkCut)
        return mark;
    return mark.SubString(0, MissingMarkKept) + UniString3Point;
}

bool CLocStringTable::HasString(const String& key) const { return m_strings.Find(key) != nullptr; }

void CLocStringTable::Clear()
{
    m_loaded = false;
    m_strings.Clear();
    m_upperMap.Clear();
    m_lettersLower = UniStringEmpty;
    m_lettersUpper = UniStringEmpty;
    Changed();
}

bool CLocStringTable::ReadFile(const String& name)
{
    Clear();
    {
        CLocStringParser parser(m_strings);
        // On failure the entries stored so far stay, but m_loaded is false and the upper-case map
        // empty.
        if (!parser.ReadFile(name))
        {
            Changed();
            return false;
        }
    }
    m_loaded = true;
    m_lettersLower = m_strings[String("UI_letters_lowercase")];
    m_lettersUpper = m_strings[String("UI_letters_uppercase")];
    // Paired by position: "abc" with "AB" maps a to A and b to B and leaves c alone.
    const wchar_t* lower = m_lettersLower.c_str();
    const wchar_t* upper = m_lettersUpper.c_str();
    // Letters without an upper-case partner stay unmapped.
    for (int i = 0; i < m_lettersLower.Length() && i < m_lettersUpper.Length(); ++i)
        m_upperMap[lower[i]] = upper[i];
    Changed();
    return true;
}

// Maps format specifiers too ("%d" can become "%D"), unlike SafeUpper.
UniString CLocStringTable::Upper(const UniString& text) const
{
    TDynArray<wchar_t> units;
    units.Reserve(static_cast<uint32_t>(text.Length()));
    AppendUnits(units, text.c_str(), 0, text.Length(), &m_upperMap);
    return ToUniString(units);
}

UniString CLocStringTable::SafeUpper(const UniString& text) const
{
    if (text.IsEmpty())
        return text;
    const CUniStringBuffer& marker = m_caseSensitiveMarker.GetBuffer();
    // The marker counts only at the very start; such text comes back unchanged, marker included.
    if (text.GetBuffer().Find(marker.Data(), marker.Length(), 0) == 0)
        return text;

    const wchar_t* units = text.c_str();
    const int length = text.Length();
    TDynArray<wchar_t> out;
    out.Reserve(static_cast<uint32_t>(length));
    int copied = 0; // the first unit not yet copied
    // With Latin letters mapped, "hp %5.1f" gives "HP %5.1f": the specifier is copied as it is.
    // "%%d" becomes "%%D": the second '%' is no specifier letter, so the pair is passed over
    // together and d is ordinary text.
    while (copied < length)
    {
        const int percent = text.GetBuffer().Find(L'%', copied);
        if (percent < 0)
        {
            AppendUnits(out, units, copied, length, &m_upperMap);
            break;
        }
        int after = percent + 1;
        while (after < length && ((units[after] >= L'0' && units[after] <= L'9') || units[after] == L'.'))
            ++after;
        if (after >= length)
        {
            // Only digits and points follow: the tail stays as it is.
            AppendUnits(out, units, copied, percent, &m_upperMap);
            AppendUnits(out, units, percent, length, nullptr);
            break;
        }
        if (IsSpecifierLetter(units[after]))
        {
            AppendUnits(out, units, copied, percent, &m_upperMap);
            AppendUnits(out, units, percent, after + 1, nullptr);
        }
        else
            AppendUnits(out, units, copied, after + 1, &m_upperMap);
        copied = after + 1;
    }
    return ToUniString(out);
}

// Looked up anew on each call, so the result follows the table now loaded.
UniString CLocStringId::Convert() const { return GLocStringTable.GetString(m_id); }
