// Key placeholders in texts: "$KEY_JUMP$" and its siblings become the name
// of the key bound to the action, between the button tags, or the pad's
// button while the pad is in use; "$KEYS_MOVE$" the movement keys' text.
//
// The keyboard's replacements are made in one pass over the text's "$"
// signs: two neighbouring signs around a placeholder's name are that
// placeholder. This gives what replacing placeholder after placeholder
// through the whole text gives, as long as no two placeholders share a sign
// and every replacement is inert: it holds no "$" and a character that no
// placeholder name has, so it can neither form a placeholder nor join the
// texts around it into one. Texts where that does not hold (made-up texts
// only) are replaced placeholder after placeholder, in the order of
// m_keyCodes.
#include "core/localisation/LocStringTable.h"
#include "core/localisation/LocalisationSettings.h"
#include "core/log/Assert.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/menus/GameMenuManager.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace
{
struct SKeyCode
{
    const UniString* placeholder;
    const char* command;
};

// m_keyCodes' entries, in the order the manager fills them.
const SKeyCode KeyCodes[] = {
    {&GMenuGameKeyCodeJump, "+jump"},
    {&GMenuGameKeyCodeReload, "+weapon_reload"},
    {&GMenuGameKeyCodeCrouch, "+crouch"},
    {&GMenuGameKeyCodeMoveForward, "+move_forward"},
    {&GMenuGameKeyCodeMoveBackward, "+move_back"},
    {&GMenuGameKeyCodeMoveLeft, "+move_left"},
    {&GMenuGameKeyCodeMoveRight, "+move_right"},
    {&GMenuGameKeyCodeAttackPrimary, "+attack"},
    {&GMenuGameKeyCodeAttackSecondary, "+attack2"},
    {&GMenuGameKeyCodeSprint, "+sprint"},
    {&GMenuGameKeyCodeIngameStatus, "ingame_status"},
    {&GMenuGameKeyCodeUse, "+use"},
    {&GMenuGameKeyCodeUpgrades, "menu_upgrades"},
    {&GMenuGameKeyCodeZoom, "+zoom"},
    {&GMenuGameKeyCodeFastAttack, "fast_attack"},
    {&GMenuGameKeyCodeFlashlight, "flashlight_toggle"},
    {&GMenuGameKeyCodeWeapon1, "select_weapon 1"},
    {&GMenuGameKeyCodeWeapon2, "select_weapon 2"},
    {&GMenuGameKeyCodeWeapon3, "select_weapon 3"},
    {&GMenuGameKeyCodeWeapon4, "select_weapon 4"},
    {&GMenuGameKeyCodeWeapon5, "select_weapon 5"},
    {&GMenuGameKeyCodeWeapon6, "select_weapon 6"},
    {&GMenuGameKeyCodeWeapon7, "select_weapon 7"},
    {&GMenuGameKeyCodeWeapon8, "select_weapon 8"},
    {&GMenuGameKeyCodeWeapon9, "select_weapon 9"},
};

std::wstring_view View(const UniString& text) { return {text.c_str(), static_cast<size_t>(text.Length())}; }

bool Contains(const UniString& text, const UniString& part)
{
    return View(text).find(View(part)) != std::wstring_view::npos;
}

// The letters a to z made capitals, as the text buffers' ToUpper does, and
// each blank the no-break blank.
wchar_t UpperNoBreak(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c == L' ' ? UniStringNBSP.c_str()[0] : c;
}

void AppendUpper(std::wstring& out, std::wstring_view text)
{
    for (wchar_t c : text)
        out += UpperNoBreak(c);
}

// A key name the same way. Seven-bit names widen byte for byte, as
// UniString::FromString widens them, without interning a text.
void AppendKeyName(std::wstring& out, const String& key)
{
    const std::string_view bytes(key.c_str(), static_cast<size_t>(key.Length()));
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    {
        AppendUpper(out, View(UniString::FromString(key)));
        return;
    }
    for (char c : bytes)
        out += UpperNoBreak(static_cast<wchar_t>(c));
}

// The localised-name key of a binding's display name ("UI_keyname_" and
// the name) when the texts hold it, else the empty text; kept per key and
// set for the texts' revision it was found at.
String LocalisedKeyName(int slot, const String& key)
{
    static const String KeyNamePrefix("UI_keyname_");
    struct SFound
    {
        int slot = -1;
        uint32_t texts = 0;
        String localised;
    };
    // Per thread, as the texts the callers check may be any thread's.
    thread_local std::array<SFound, 16> found;
    SFound& entry = found[(static_cast<uint32_t>(slot) * 0x9E3779B1u) >> 28];
    const uint32_t texts = GLocStringTable.Revision();
    if (entry.slot == slot && entry.texts == texts)
        return entry.localised;
    // For a key without a localised name that key is no interned text, and
    // making one only to find it missing would cost the most. A key the
    // texts hold is interned: the texts hold it.
    String localised = StringEmpty;
    if (!String::FindInterned(KeyNamePrefix.GetBuffer() + key.GetBuffer(), localised) ||
        !GLocStringTable.HasString(localised))
        localised = StringEmpty;
    entry = {slot, texts, localised};
    return localised;
}

// The button text of the command's first binding, the primary one first:
// the key's localised name or its own, in capitals; the unassigned text
// when nothing is bound.
void AppendButtonText(std::wstring& out, const String& command)
{
    static const String UnassignedName("UI_keyname_unassigned");
    // FindBind's entries, in its order, without making their names.
    const TDynArray<int>* slots = GClient.BoundSlots(command);
    const std::wstring_view nbsp = View(UniStringNBSP);
    out += View(GVuriviruTextTagButtonOpen);
    out += nbsp;
    if (!slots || slots->Empty())
        out += View(GLocStringTable.GetString(UnassignedName));
    else
    {
        int slot = (*slots)[0];
        if (slots->Count() >= 2 && !GClient.m_binds[slot / CClient::ModifierSetCount].m_primary)
            slot = (*slots)[1];
        const String key = GClient.BindDisplayName(slot / CClient::ModifierSetCount, slot % CClient::ModifierSetCount);
        const String localised = LocalisedKeyName(slot, key);
        if (!localised.IsEmpty())
            AppendUpper(out, View(GLocStringTable.GetString(localised)));
        else
            AppendKeyName(out, key);
    }
    out += nbsp;
    out += View(GVuriviruTextTagButtonClose);
}

// A placeholder and its command as a String; the movement keys' one has
// none.
struct SPlaceholder
{
    std::wstring_view name; // without the "$" signs
    String command;
    uint32_t index = 0; // its place in Placeholders()
};

// Length first, then the last unit, then the text: a name is found with
// few whole comparisons (the weapons' names differ in their last digit).
bool NameBefore(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    if (a.empty())
        return false;
    if (a.back() != b.back())
        return a.back() < b.back();
    return a < b;
}

// "$KEYS_MOVE$" and the table's placeholders, in NameBefore's order.
const std::array<SPlaceholder, std::size(KeyCodes) + 1>& Placeholders()
{
    static const auto placeholders = []
    {
        const auto name = [](const UniString& placeholder)
        { return View(placeholder).substr(1, placeholder.Length() - 2); };
        std::array<SPlaceholder, std::size(KeyCodes) + 1> all;
        all[0] = {name(GMenuGameKeysMove), StringEmpty};
        for (size_t i = 0; i < std::size(KeyCodes); ++i)
            all[i + 1] = {name(*KeyCodes[i].placeholder), String(KeyCodes[i].command)};
        std::sort(all.begin(), all.end(),
                  [](const SPlaceholder& a, const SPlaceholder& b) { return NameBefore(a.name, b.name); });
        for (uint32_t i = 0; i < all.size(); ++i)
            all[i].index = i;
        return all;
    }();
    return placeholders;
}

const SPlaceholder* FindPlaceholder(std::wstring_view name)
{
    const auto& all = Placeholders();
    constexpr size_t LongestName = 32;
    // Per name length, where the names of that length begin in the sorted
    // table, and where they end at the next length's entry.
    static const auto byLength = [&all]
    {
        IRONVALE_ASSERT(all.back().name.size() <= LongestName);
        std::array<uint8_t, LongestName + 2> first{};
        size_t at = 0;
        for (size_t length = 0; length <= LongestName + 1; ++length)
        {
            while (at < all.size() && all[at].name.size() < length)
                ++at;
            first[length] = static_cast<uint8_t>(at);
        }
        return first;
    }();
    // Most texts between two signs are no name: too long.
    if (name.empty() || name.size() > LongestName)
        return nullptr;
    for (size_t i = byLength[name.size()], end = byLength[name.size() + 1]; i < end; ++i)
    {
        // The names of one length mostly differ in their last unit (the
        // weapons' digits).
        if (all[i].name.back() == name.back() && all[i].name == name)
            return &all[i];
    }
    return nullptr;
}

// No "$" and a character outside the placeholder names' capitals, digits
// and underscores.
bool IsInert(std::wstring_view text)
{
    bool outside = false;
    for (wchar_t c : text)
    {
        if (c == L'$')
            return false;
        outside = outside || !((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_');
    }
    return outside;
}

// A placeholder's replacement as last made, with the revisions of the
// bindings and of the texts it was made from and whether the texts were
// upper-cased: texts name the same few actions again and again while
// none of these changes.
struct SReplacementSource
{
    uint32_t bindings = 0;
    uint32_t texts = 0;
    bool upper = false;
    bool operator==(const SReplacementSource&) const = default;

    static SReplacementSource Now()
    {
        return {GClient.BindingsRevision(), GLocStringTable.Revision(), GUIFontAlwaysUpper()};
    }
};

// What a command's button text is made of among the bindings: its first
// two key and modifier sets and the first one's primary flag. While they
// stay, the text stays, whatever else was bound.
struct SButtonKeys
{
    int slots[2] = {-1, -1};
    bool firstPrimary = false;
    bool operator==(const SButtonKeys&) const = default;

    static SButtonKeys Of(const String& command)
    {
        SButtonKeys keys;
        const TDynArray<int>* slots = GClient.BoundSlots(command);
        if (!slots)
            return keys;
        for (uint32_t i = 0; i < 2 && i < slots->Count(); ++i)
            keys.slots[i] = (*slots)[i];
        if (keys.slots[0] >= 0)
            keys.firstPrimary = GClient.m_binds[keys.slots[0] / CClient::ModifierSetCount].m_primary;
        return keys;
    }
};

// Counts, per thread, the replacements whose text changed: a result made
// at a count is still right while none of its replacements changed since.
uint32_t& ReplacementChanges()
{
    thread_local uint32_t changes = 0;
    return changes;
}

struct SReplacement
{
    std::wstring text;
    SReplacementSource source;
    SButtonKeys keys;
    uint32_t changedAt = 0; // ReplacementChanges() when its text last changed
    bool made = false;
    bool inert = false;
};

const SReplacement& Replacement(const SPlaceholder& placeholder, const SReplacementSource& now)
{
    static const String KeysMoveName("UI_keys_move");
    // Per thread, as the texts the callers check may be any thread's.
    thread_local std::array<SReplacement, std::size(KeyCodes) + 1> made;
    SReplacement& entry = made[placeholder.index];
    if (entry.made && entry.source == now)
        return entry;
    const SButtonKeys keys = placeholder.command.IsEmpty() ? SButtonKeys() : SButtonKeys::Of(placeholder.command);
    if (entry.made && entry.source.texts == now.texts && entry.source.upper == now.upper && entry.keys == keys)
    {
        entry.source = now;
        return entry;
    }
    thread_local std::wstring text;
    text.clear();
    if (placeholder.command.IsEmpty())
        text += View(GLocStringTable.GetString(KeysMoveName));
    else
        AppendButtonText(text, placeholder.command);
    if (!entry.made || text != entry.text)
    {
        entry.text.swap(text);
        entry.inert = IsInert(entry.text);
        entry.changedAt = ++ReplacementChanges();
    }
    entry.keys = keys;
    entry.source = now;
    entry.made = true;
    return entry;
}

// The placeholders a text's one-pass result was made from, by their place
// in Placeholders(); a text with more than fit is made again on any change.
struct SUsedPlaceholders
{
    static constexpr int Most = 8;
    uint8_t index[Most] = {};
    int count = 0;
    bool all = true; // false: more than Most, or not made in one pass

    void Add(uint32_t placeholder)
    {
        for (int i = 0; i < count; ++i)
        {
            if (index[i] == placeholder)
                return;
        }
        if (count == Most)
            all = false;
        else
            index[count++] = static_cast<uint8_t>(placeholder);
    }
};

// Replaces text in one pass from its first "$" at first, with replacements
// made from source; false, text unchanged, where that might differ from
// replacing placeholder after placeholder.
bool ReplaceInOnePass(UniString& text, size_t first, const SReplacementSource& source, SUsedPlaceholders& used)
{
    const std::wstring_view view = View(text);
    thread_local std::wstring replaced;
    replaced.clear();
    replaced.reserve(2 * view.size());
    size_t copied = 0;
    bool afterPlaceholder = false;
    for (size_t at = first, next; (next = view.find(L'$', at + 1)) != std::wstring_view::npos; at = next)
    {
        const SPlaceholder* placeholder = FindPlaceholder(view.substr(at + 1, next - at - 1));
        if (placeholder && afterPlaceholder)
            return false;
        afterPlaceholder = placeholder != nullptr;
        if (!placeholder)
            continue;
        used.Add(placeholder->index);
        const SReplacement& replacement = Replacement(*placeholder, source);
        if (!replacement.inert)
            return false;
        replaced.append(view, copied, at - copied);
        replaced += replacement.text;
        copied = next + 1;
    }
    if (copied == 0)
        return true;
    replaced.append(view, copied);
    text = UniString(CUniStringBuffer(replaced.data(), static_cast<int>(replaced.size())));
    return true;
}

// A text as last checked, with what its replacements were made from: menus
// check the same few texts again and again while none of it changes, and
// the result is handed back instead of being made and interned again.
struct SCheckedText
{
    UniString text;
    UniString result;
    SReplacementSource source;
    SUsedPlaceholders used;
    uint32_t madeAt = 0; // ReplacementChanges() when the result was made

    // True when every replacement the result was made from is the same
    // text made from now's bindings and texts.
    bool StillRight(const SReplacementSource& now) const
    {
        if (!used.all)
            return false;
        for (int i = 0; i < used.count; ++i)
        {
            if (Replacement(Placeholders()[used.index[i]], now).changedAt > madeAt)
                return false;
        }
        return true;
    }
};

// The texts are interned: one text, one container, so the container's
// address picks the entry.
SCheckedText& CheckedTextEntry(const UniString& text)
{
    // Per thread, as the texts the callers check may be any thread's.
    thread_local std::array<SCheckedText, 64> checked;
    const uint64_t address = reinterpret_cast<uintptr_t>(text.GetContainer());
    return checked[(address * 0x9E3779B97F4A7C15ull) >> 58];
}

// The keyboard's replacements of text, whose first "$" is at first.
UniString ReplaceKeyCodes(UniString text, size_t first, const TMap<UniString, UniString>& keyCodes,
                          const SReplacementSource& source, SUsedPlaceholders& used)
{
    if (ReplaceInOnePass(text, first, source, used))
        return text;
    used.all = false;
    text.Replace(GMenuGameKeysMove, GLocStringTable.GetString(String("UI_keys_move")), 0);
    for (const auto& [placeholder, command] : keyCodes)
    {
        if (!Contains(text, placeholder))
            continue;
        if (command.IsEmpty())
        {
            text.Replace(placeholder, UniStringEmpty, 0);
            continue;
        }
        std::wstring button;
        AppendButtonText(button, command.ToString());
        text.Replace(placeholder, UniString(button.c_str()), 0);
    }
    return text;
}
} // namespace

void CGameMenuManager::FillKeyCodes()
{
    for (const auto& [placeholder, command] : KeyCodes)
        m_keyCodes[*placeholder] = UniString::FromString(command);
}

UniString CGameMenuManager::MessageCheckKeyCodes(UniString text) const
{
    // A text without placeholders costs one character search.
    const size_t first = View(text).find(L'$');
    if (first == std::wstring_view::npos)
        return text;
    if (GInput.m_padActive)
    {
        TMap<UniString, UniString> names;
        GGamepadInput.GetKeysNames(names);
        for (const auto& [placeholder, name] : names)
            text.Replace(placeholder, name, 0);
        return text;
    }
    const SReplacementSource now = SReplacementSource::Now();
    SCheckedText& checked = CheckedTextEntry(text);
    if (checked.text == text && (checked.source == now || checked.StillRight(now)))
    {
        checked.source = now;
        return checked.result;
    }
    SUsedPlaceholders used;
    UniString result = ReplaceKeyCodes(text, first, m_keyCodes, now, used);
    checked.text = std::move(text);
    checked.result = result;
    checked.source = now;
    checked.used = used;
    checked.madeAt = ReplacementChanges();
    return result;
}
