#pragma once
// CLocStringTable: every text the game shows, looked up by an 8-bit key. Its
// one instance, GLocStringTable, is filled from the current language's
// localisation files by ReadFile and read through GetString, which
// upper-cases found texts for capital-only fonts (with the language's own
// letter table, leaving format specifiers alone), applies the fixed text
// replacements, and answers a missing key with a visible mark "?[key]".
//
// The table has no lock: a load must not overlap any lookup. The texts it
// hands out may be kept and passed to other threads.

#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

#include <atomic>
#include <cstdint>

class CLocStringTable
{
public:
    CLocStringTable();
    CLocStringTable(const CLocStringTable&) = delete;
    CLocStringTable& operator=(const CLocStringTable&) = delete;

    // The text to show for key: the entry, upper-cased when the user
    // interface font shows capitals only, then with the replacements applied;
    // the empty text for the empty key; "?[key]" for any other missing key,
    // cut to 20 units and "..." when it would be 22 units or longer.
    UniString GetString(const String& key) const;
    // Whether the table holds key, with any text (also an empty one).
    bool HasString(const String& key) const;
    // Empties the entries and the letter table; not loaded afterwards.
    void Clear();
    // Replaces the content with the language whose main localisation file is
    // name (no folder, no extension). True when every file was read and
    // parsed; on false the entries read so far stay and the table is not
    // loaded. Afterwards "UI_letters_lowercase" and "UI_letters_uppercase"
    // exist (empty when the files do not define them) and pair their letters
    // position by position into the upper-case table; lower-case letters
    // beyond the length of the upper-case text stay unmapped.
    bool ReadFile(const String& name);

    // Every unit mapped through the letter table.
    UniString Upper(const UniString& text) const;
    // Upper, except that format specifiers ('%' with digits and points, then
    // d, f, i or s) stay as they are, and that a text beginning with the
    // case-sensitivity marker comes back unchanged, marker included.
    UniString SafeUpper(const UniString& text) const;

    // True after a successful ReadFile; read directly by other subsystems.
    bool m_loaded = false;

    // Grows with every Clear and at the end of every ReadFile, so a text
    // looked up earlier can tell that the table has changed since.
    uint32_t Revision() const { return m_revision.load(std::memory_order_acquire); }

private:
    void Changed() { m_revision.fetch_add(1, std::memory_order_release); }

    UniString MissingKeyText(const String& key) const;

    TMap<String, UniString> m_strings;
    const UniString m_caseSensitiveMarker; // "[[__case_sensitive]]"
    UniString m_lettersLower;
    UniString m_lettersUpper;
    TMap<UniString, UniString> m_replacements; // find, replace by; fixed
    TMap<wchar_t, wchar_t> m_upperMap;
    std::atomic<uint32_t> m_revision{0};
};

extern CLocStringTable GLocStringTable;

// A stored key, resolved through GLocStringTable on demand.
class CLocStringId
{
public:
    CLocStringId() = default;
    explicit CLocStringId(const String& id)
        : m_id(id)
    {
    }

    UniString Convert() const;

    String m_id;
};
