// Key bindings: binding keys, setting and clearing slots, finding and
// listing bindings, binding lines and the press-command lookup.
#include "engine/input/Client.h"

#include "core/files/FileWriterContainer.h"
#include "core/log/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
enum ESlot
{
    eSlotPress,
    eSlotRelease,
    eSlotPlain,
};

String* SlotsOf(CClient::CBindInfo& bind, ESlot slot)
{
    return slot == eSlotPress ? bind.m_press : slot == eSlotRelease ? bind.m_release : bind.m_plain;
}

// The backslash key's name, "\", ends every binding key of that key, and a
// word that ends in a backslash can only end a line; binding lines spell
// the name out instead, as "semicolon" and "space" stand for theirs.
constexpr const char* BackslashKeyName = "\\";
constexpr const char* BackslashKeySpelling = "backslash";

// The binding key as a binding line writes it.
String SpelledBindingKey(const String& key)
{
    const int length = key.Length();
    if (length == 0 || key.c_str()[length - 1] != BackslashKeyName[0])
        return key;
    return key.SubString(0, length - 1) + BackslashKeySpelling;
}
} // namespace

void CClient::CBindInfo::Unbind()
{
    for (int set = 0; set < ModifierSetCount; ++set)
    {
        m_press[set] = StringEmpty;
        m_release[set] = StringEmpty;
        m_plain[set] = StringEmpty;
    }
    m_primary = true;
}

bool CClient::CBindInfo::IsEmpty() const
{
    for (int set = 0; set < ModifierSetCount; ++set)
    {
        if (!m_press[set].IsEmpty() || !m_release[set].IsEmpty() || !m_plain[set].IsEmpty())
            return false;
    }
    return true;
}

String CClient::ParseBindingKey(const String& key, int& modifiers)
{
    modifiers = 0;
    // A key without modifiers is its own name.
    if (!std::strchr(key.c_str(), '+'))
        return strcmp(key.c_str(), BackslashKeySpelling) ? key : String(BackslashKeyName);
    TDynArray<String> parts;
    key.Split(StringPlus, parts);
    for (uint32_t i = 0; i + 1 < parts.Count(); ++i)
    {
        const char* word = parts[i].c_str();
        if (!strcmp(word, "shift"))
            modifiers |= eModifierShift;
        else if (!strcmp(word, "ctrl"))
            modifiers |= eModifierCtrl;
        else if (!strcmp(word, "alt"))
            modifiers |= eModifierAlt;
    }
    if (parts.Empty())
        return StringEmpty;
    return strcmp(parts.Back().c_str(), BackslashKeySpelling) ? parts.Back() : String(BackslashKeyName);
}

String CClient::BindingKeyDisplayName(String key)
{
    int modifiers = 0;
    const String name = ParseBindingKey(key, modifiers);
    return KeyModifiersPrefix(modifiers) + name;
}

CClient::SBindingSlot CClient::FindBindingSlot(const String& key)
{
    // The key names never change after Init: a binding key read once is
    // found again by its text.
    if (const auto* known = m_bindingSlots.Find(key))
        return known->second;
    SBindingSlot place;
    place.m_slot = eSlotPlain;
    String name = key;
    // "-" alone is the plain slot of the minus key, not a release slot
    // of no key: binding lines write it so.
    if (key.Length() > 1 && (key.c_str()[0] == '+' || key.c_str()[0] == '-'))
    {
        place.m_slot = key.c_str()[0] == '+' ? eSlotPress : eSlotRelease;
        name = key.SubString(1, -1);
    }
    place.m_code = FindKeyCode(ParseBindingKey(name, place.m_modifiers));
    if (place.m_code < 0)
        return place;
    // Any words before the key name that are no modifiers are ignored,
    // so the texts naming a slot have no end: past one a slot, start again.
    if (m_bindingSlots.Count() >= uint32_t(KeyCount * ModifierSetCount * 3))
        m_bindingSlots.Clear();
    m_bindingSlots.Insert(key, place);
    return place;
}

void CClient::FindPressAndRelease(const String& key, SBindingSlot& press, SBindingSlot& release)
{
    const char first = key.IsEmpty() ? '\0' : key.c_str()[0];
    if (key.Length() > 1 && (first == '+' || first == '-'))
    {
        // Read bare, the key would name a press or release slot itself.
        press = FindBindingSlot(StringPlus + key);
        release = FindBindingSlot(StringMinus + key);
        return;
    }
    // The bare key names its plain slot: the same key and set.
    press = FindBindingSlot(key);
    press.m_slot = eSlotPress;
    release = press;
    release.m_slot = eSlotRelease;
}

bool CClient::Bind(String key, String command, bool primary)
{
    const SBindingSlot place = FindBindingSlot(key);
    if (place.m_code < 0)
        return false;
    BindSlot(place, command, command.IsEmpty() ? nullptr : &m_commandSlots[command], primary);
    return true;
}

bool CClient::Bind(const SBindingSlot& place, CCommandEntry& command, bool primary)
{
    if (place.m_code < 0 || place.m_code >= KeyCount)
        return false;
    BindSlot(place, command.m_command, CommandSlotsOf(command), primary);
    return true;
}

void CClient::BindSlot(const SBindingSlot& place, const String& command, TDynArray<int>* entry, bool primary)
{
    const ESlot slot = static_cast<ESlot>(place.m_slot);
    const int code = place.m_code;
    const int modifiers = place.m_modifiers;
    ++m_bindingsRevision;
    m_binds[code].m_primary = primary;
    String& bound = SlotsOf(m_binds[code], slot)[modifiers];
    if (slot == eSlotPress)
        NotePressChange(code, modifiers, bound);
    const String replaced = std::move(bound);
    bound = command;
    ForgetCommandSlot(replaced, code, modifiers);
    if (!entry)
        return;
    const int at = code * ModifierSetCount + modifiers;
    const int* next = std::lower_bound(entry->begin(), entry->end(), at);
    if (next == entry->end() || *next != at)
        entry->InsertAt(static_cast<uint32_t>(next - entry->begin()), at);
}

TDynArray<int>* CClient::CommandSlotsOf(CCommandEntry& command)
{
    if (command.m_command.IsEmpty())
        return nullptr;
    if (!command.m_slots || command.m_erasures != m_commandSlotsErasures)
    {
        command.m_slots = &m_commandSlots[command.m_command];
        command.m_erasures = m_commandSlotsErasures;
    }
    return command.m_slots;
}

bool CClient::HoldsExactly(CCommandEntry& command, const SBindingSlot* places, int count)
{
    const TDynArray<int>* slots = CommandSlotsOf(command);
    if (!slots)
        return count == 0;
    // Each key and set the command should hold, with the kinds it should
    // hold there (bit per kind); few places, so a plain array.
    constexpr int MaxPlaces = 8;
    if (count > MaxPlaces)
        return false;
    int sets[MaxPlaces];
    int kinds[MaxPlaces];
    int used = 0;
    for (int i = 0; i < count; ++i)
    {
        const SBindingSlot& place = places[i];
        if (place.m_code < 0 || place.m_code >= KeyCount)
            continue;
        const int at = place.m_code * ModifierSetCount + place.m_modifiers;
        int j = 0;
        while (j < used && sets[j] != at)
            ++j;
        if (j == used)
        {
            sets[used] = at;
            kinds[used++] = 0;
        }
        kinds[j] |= 1 << place.m_slot;
    }
    if (slots->Count() != uint32_t(used))
        return false;
    for (int j = 0; j < used; ++j)
    {
        const int at = sets[j];
        if (!std::binary_search(slots->begin(), slots->end(), at))
            return false;
        CBindInfo& bind = m_binds[at / ModifierSetCount];
        const int set = at % ModifierSetCount;
        const int held = (bind.m_press[set] == command.m_command ? 1 << eSlotPress : 0) |
                         (bind.m_release[set] == command.m_command ? 1 << eSlotRelease : 0) |
                         (bind.m_plain[set] == command.m_command ? 1 << eSlotPlain : 0);
        if (held != kinds[j])
            return false;
    }
    return true;
}

void CClient::ForgetCommandSlot(const String& command, int code, int set)
{
    const CBindInfo& bind = m_binds[code];
    if (command.IsEmpty() || bind.m_press[set] == command || bind.m_release[set] == command ||
        bind.m_plain[set] == command)
        return;
    auto* entry = m_commandSlots.Find(command);
    if (!entry)
        return;
    entry->second.Remove(code * ModifierSetCount + set);
    if (entry->second.Empty())
    {
        m_commandSlots.Erase(command);
        ++m_commandSlotsErasures;
    }
}

void CClient::UnbindAll()
{
    for (CBindInfo& bind : m_binds)
        bind.Unbind();
    m_commandSlots.Clear();
    ++m_commandSlotsErasures;
    ++m_bindingsRevision;
    m_commandKeysKept = false;
}

void CClient::UnbindCommand(String command)
{
    if (command.IsEmpty())
        return;
    if (auto* entry = m_commandSlots.Find(command))
        ClearCommandSlots(command, entry->second);
}

void CClient::UnbindCommand(CCommandEntry& command)
{
    if (TDynArray<int>* slots = CommandSlotsOf(command))
        ClearCommandSlots(command.m_command, *slots);
}

void CClient::ClearCommandSlots(const String& command, TDynArray<int>& slots)
{
    // Only the key and modifier sets the index holds for the command are
    // looked at, not the whole table.
    if (!slots.Empty())
        ++m_bindingsRevision;
    for (const int at : slots)
    {
        const int code = at / ModifierSetCount;
        const int set = at % ModifierSetCount;
        CBindInfo& bind = m_binds[code];
        if (bind.m_press[set] == command)
        {
            // The text goes to the change record when one is made: the
            // slot's reference moves instead of being counted twice.
            if (NotesPressChange(at))
                m_pressChanges.PushBack({at, std::move(bind.m_press[set])});
            bind.m_press[set] = StringEmpty;
        }
        if (bind.m_release[set] == command)
            bind.m_release[set] = StringEmpty;
        if (bind.m_plain[set] == command)
            bind.m_plain[set] = StringEmpty;
    }
    // The entry stays, emptied: a save unbinds and binds the same commands
    // again.
    slots.Clear();
}

const TDynArray<int>* CClient::BoundSlots(const String& command) const
{
    if (command.IsEmpty())
        return nullptr;
    const auto* entry = m_commandSlots.Find(command);
    return entry ? &entry->second : nullptr;
}

void CClient::FindBind(String command, TDynArray<CKeyBind>& out) const
{
    if (!command.IsEmpty())
    {
        if (const TDynArray<int>* slots = BoundSlots(command))
        {
            for (int slot : *slots)
                AppendBind(out, slot / ModifierSetCount, slot % ModifierSetCount);
        }
        return;
    }
    // The empty command, in nearly every slot, has no entry of its own.
    for (int code = 0; code < KeyCount; ++code)
    {
        const CBindInfo& bind = m_binds[code];
        for (int set = 0; set < ModifierSetCount; ++set)
        {
            if (bind.m_press[set].IsEmpty() || bind.m_release[set].IsEmpty() || bind.m_plain[set].IsEmpty())
                AppendBind(out, code, set);
        }
    }
}

String CClient::BindDisplayName(int code, int set) const
{
    // Without modifiers the display name is the key's name itself.
    const String& name = m_keyStates[code].m_name;
    return set == 0 ? name : KeyModifiersPrefix(set) + name;
}

void CClient::AppendBind(TDynArray<CKeyBind>& out, int code, int set) const
{
    out.PushBack({code, BindDisplayName(code, set), m_binds[code].m_primary, set});
}

void CClient::GetAllBindings(TMap<String, CCommandBind>& out, TMap<String, bool>* unbound) const
{
    for (int code = 0; code < KeyCount; ++code)
    {
        if (m_keyStates[code].m_name.IsEmpty())
            continue;
        const CBindInfo& bind = m_binds[code];
        for (int set = 0; set < ModifierSetCount; ++set)
        {
            const String plainKey = BindModifiersPrefix(set) + m_keyStates[code].m_name;
            const String keys[] = {StringPlus + plainKey, StringMinus + plainKey, plainKey};
            const String* slots[] = {&bind.m_press[set], &bind.m_release[set], &bind.m_plain[set]};
            for (int kind = 0; kind < 3; ++kind)
            {
                if (!slots[kind]->IsEmpty())
                    out.Insert(keys[kind], {*slots[kind], bind.m_primary});
                else if (unbound)
                    unbound->Insert(keys[kind], true);
            }
        }
    }
}

String CClient::BindingLine(const String& key, const CCommandBind& bind)
{
    // A command ending in a backslash has to end its line, which the
    // secondary flag after it would not let it.
    if (!bind.m_primary && CCommands::QuotedWordEndsLine(bind.m_command))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Binding of %s cannot be written as a line and is left out\n",
                          key.c_str());
        return StringEmpty;
    }
    if (std::strchr(bind.m_command.c_str(), '\n'))
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Binding of %s: its line feeds are left out of its line\n",
                          key.c_str());
    return String("bind ") + CCommands::QuoteWord(SpelledBindingKey(key)) + " " +
           CCommands::QuoteValue(bind.m_command) + (bind.m_primary ? "" : " \"0\"") + "\r\n";
}

bool CClient::SaveBindingsToFile(Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> writer) const
{
    if (!writer || !writer->IsValid())
        return false;
    TMap<String, CCommandBind> bindings;
    GetAllBindings(bindings, nullptr);
    for (TMap<String, CCommandBind>::const_iterator it(bindings); !it.IsEnd(); ++it)
    {
        const String line = BindingLine(it->first, it->second);
        if (!line.IsEmpty())
            writer->Printf("%s", line.c_str());
    }
    return true;
}

bool CClient::NotesPressChange(int slot)
{
    if (!m_commandKeysKept || m_pressChanged[slot])
        return false;
    m_pressChanged[slot] = true;
    return true;
}

void CClient::NotePressChange(int code, int set, const String& before)
{
    const int slot = code * ModifierSetCount + set;
    if (NotesPressChange(slot))
        m_pressChanges.PushBack({slot, before});
}

void CClient::RefreshCommandToKey()
{
    // Past this many changed slots moving keys one by one through the long
    // list of the empty text costs more than listing every slot again.
    constexpr uint32_t MostMoves = 64;
    if (!m_commandKeysKept || m_pressChanges.Count() > MostMoves)
    {
        RebuildCommandToKey();
        return;
    }
    // Every key joins its new text's list before any leaves its old one: a
    // list whose keys all move to others while others move in (two actions
    // swapping their keys) is never emptied, dropped and made again. The
    // lists count a key once per set, so the order changes no list.
    for (const SPressChange& change : m_pressChanges)
    {
        const int code = change.m_slot / ModifierSetCount;
        const String& now = m_binds[code].m_press[change.m_slot % ModifierSetCount];
        if (now == change.m_before)
            continue;
        TDynArray<int>& keys = m_commandKeys[now];
        keys.InsertAt(static_cast<uint32_t>(std::upper_bound(keys.begin(), keys.end(), code) - keys.begin()), code);
    }
    for (const SPressChange& change : m_pressChanges)
    {
        m_pressChanged[change.m_slot] = false;
        const int code = change.m_slot / ModifierSetCount;
        if (m_binds[code].m_press[change.m_slot % ModifierSetCount] == change.m_before)
            continue;
        if (auto* entry = m_commandKeys.Find(change.m_before))
        {
            // Each list holds its keys ascending, a key once per set.
            TDynArray<int>& keys = entry->second;
            const int* at = std::lower_bound(keys.begin(), keys.end(), code);
            if (at != keys.end() && *at == code)
                keys.RemoveAt(static_cast<uint32_t>(at - keys.begin()));
            if (keys.Empty())
                m_commandKeys.Erase(change.m_before);
        }
    }
    m_pressChanges.Clear();
}

void CClient::RebuildCommandToKey()
{
    for (const SPressChange& change : m_pressChanges)
        m_pressChanged[change.m_slot] = false;
    m_pressChanges.Clear();
    m_commandKeysKept = true;
    m_commandKeys.Clear();
    // Most slots in a row hold the same text (mostly none): the map is
    // searched only when the text changes, and nothing is inserted between
    // a search and the appends it answers.
    const String* last = nullptr;
    TDynArray<int>* keys = nullptr;
    for (int code = 0; code < KeyCount; ++code)
    {
        for (int set = 0; set < ModifierSetCount; ++set)
        {
            const String& command = m_binds[code].m_press[set];
            if (!last || !(command == *last))
            {
                keys = &m_commandKeys[command];
                last = &command;
            }
            keys->PushBack(code);
        }
    }
}
