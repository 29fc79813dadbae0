// The key bindings page: the grid of the action table, catching keys, the
// overwrite question, defaults and the bindings made from the edits.
#include "engine/menus/GameMenuOptionsControlsKeys.h"

#include "core/localisation/LocStringTable.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuProfile.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "game/GlobalNames.h"

namespace
{
constexpr int CaptionAlign = 2;
constexpr float LabelWidthFraction = 0.5f; // of the viewport height
constexpr int32_t KeyButtonMinWidth = 8;
constexpr int Escape = 27;

bool IsHeading(const CClient::CKeyInfo& row) { return row.m_commands[0].IsEmpty(); }

String KeyName(int key) { return key >= 0 && key < CClient::KeyCount ? GClient.m_keyStates[key].m_name : StringEmpty; }

Ptr<CUIControlButton> KeyButton(const String& key, CUIItemObserver* observer)
{
    Ptr<CUIControlButton> button(new CUIControlButton(CGameMenuOptionsControlsKeys::ButtonName(key), false));
    button->m_minWidth = KeyButtonMinWidth;
    button->SetObserver(observer);
    return button;
}

// The slots of the row's key in that column, found again only when the key
// changed since the last save.
void FindSlots(const CClient::CKeyInfo& row, int slot, CGameMenuOptionsControlsKeys::CSavedRow& saved)
{
    const String& key = row.m_keys[slot];
    if (saved.m_keys[slot] == key)
        return;
    saved.m_keys[slot] = key;
    if (key.IsEmpty())
        saved.m_press[slot] = saved.m_release[slot] = CClient::SBindingSlot();
    else
        GClient.FindPressAndRelease(key, saved.m_press[slot], saved.m_release[slot]);
}

// The key codes the row's keys are bound on (none for an unknown key), kept
// with the slots they were found from.
void KeepCodes(CGameMenuOptionsControlsKeys::CSavedRow& saved)
{
    saved.m_codeCount = 0;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (!saved.m_keys[slot].IsEmpty() && saved.m_press[slot].m_code >= 0)
            saved.m_codes[saved.m_codeCount++] = saved.m_press[slot].m_code;
    }
}

// The press binding of the slot's key to the press command and, where the
// action has one, its release binding to the release command.
void BindAction(const CClient::CKeyInfo& row, int slot, bool primary, CGameMenuOptionsControlsKeys::CSavedRow& saved)
{
    if (row.m_keys[slot].IsEmpty())
        return;
    GClient.Bind(saved.m_press[slot], saved.m_commands[0], primary);
    if (!row.m_commands[1].IsEmpty())
        GClient.Bind(saved.m_release[slot], saved.m_commands[1], primary);
}

// True when the row's commands are bound on its keys and nowhere else, and
// its keys' primary flags are those its binds would leave: clearing and
// binding the row again would change nothing.
bool RowInPlace(const CClient::CKeyInfo& row, CGameMenuOptionsControlsKeys::CSavedRow& saved)
{
    CClient::SBindingSlot places[2];
    int count = 0;
    for (int slot = 0; slot < 2; ++slot)
    {
        if (!row.m_keys[slot].IsEmpty())
            places[count++] = saved.m_press[slot];
    }
    if (!GClient.HoldsExactly(saved.m_commands[0], places, count))
        return false;
    if (!row.m_commands[1].IsEmpty())
    {
        count = 0;
        for (int slot = 0; slot < 2; ++slot)
        {
            if (!row.m_keys[slot].IsEmpty())
                places[count++] = saved.m_release[slot];
        }
        if (!GClient.HoldsExactly(saved.m_commands[1], places, count))
            return false;
    }
    // The second key's bind comes last, so a key code in both columns ends
    // secondary.
    const bool known[2] = {!row.m_keys[0].IsEmpty() && saved.m_press[0].m_code >= 0,
                           !row.m_keys[1].IsEmpty() && saved.m_press[1].m_code >= 0};
    if (known[0] && GClient.m_binds[saved.m_press[0].m_code].m_primary !=
                        !(known[1] && saved.m_press[1].m_code == saved.m_press[0].m_code))
        return false;
    if (known[1] && GClient.m_binds[saved.m_press[1].m_code].m_primary)
        return false;
    return true;
}
} // namespace

CGameMenuOptionsControlsKeys::CGameMenuOptionsControlsKeys()
    : CGameMenuOptionsBase(LocalisedText("UI_menu_label_options_controls_keys"))
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    Ptr<CUIContainerGrid> grid(new CUIContainerGrid(0.0f, -1));
    grid->m_columnGap = CUIForms::DefaultSpacing(m_skin);
    grid->m_rowGap = grid->m_columnGap;
    grid->m_allowHorizontalScroll = false;
    m_pageItem = Ptr<CUIItem>(grid);

    GClient.RefreshBindings();
    const String font = m_skin ? m_skin->m_font : String();
    const float labelWidth = LabelWidthFraction * float(GRender.m_outputHeight);
    for (uint32_t i = 0; i < GClient.m_actions.Count(); ++i)
    {
        const CClient::CKeyInfo& row = GClient.m_actions[i];
        const int r = int(i);
        if (IsHeading(row))
        {
            grid->Add(Ptr<CUIItem>(CreateCaption(row.m_label, font)), r, 0, 1, 3, UniString(), CaptionAlign);
            continue;
        }
        Ptr<CUIControlLabel> label(
            new CUIControlLabel(row.m_label, String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
        label->m_fixedWidth = labelWidth;
        label->m_fitFont = true;
        grid->Add(Ptr<CUIItem>(label), r, 0, UniString(), -1);
        CBindButtons& buttons = m_bindButtons[r];
        for (int slot = 0; slot < 2; ++slot)
        {
            buttons.m_buttons[slot] = KeyButton(row.m_boundKeys[slot], this);
            grid->Add(Ptr<CUIItem>(buttons.m_buttons[slot]), r, 1 + slot, UniString(), -1);
            m_buttonSlots.Insert(Ptr<CUIControl>(buttons.m_buttons[slot]), 2 * r + slot);
        }
    }
    Show();
}

CGameMenuOptionsControlsKeys::~CGameMenuOptionsControlsKeys()
{
    if (GClient.m_catchKey == this)
        GClient.m_catchKey = nullptr;
    m_bindButtons.Clear();
    m_pressKeyQuestion = nullptr;
    m_buttonSlots.Clear();
}

UniString CGameMenuOptionsControlsKeys::ButtonName(String keyName)
{
    const String key = String("UI_keyname_") + keyName;
    if (GLocStringTable.HasString(key))
        return UniString(GLocStringTable.GetString(key).GetBuffer().ToUpper());
    return UniString::FromString(String(keyName.GetBuffer().ToUpper()));
}

void CGameMenuOptionsControlsKeys::Destroy()
{
    // The question goes with the page's other dialogs.
    if (GClient.m_catchKey == this)
        GClient.m_catchKey = nullptr;
    m_pressKeyQuestion = nullptr;
    CGameMenuOptionsBase::Destroy();
}

void CGameMenuOptionsControlsKeys::OnControlValueChanged(Ptr<CUIControl> control)
{
    const auto* slot = m_buttonSlots.Find(control);
    if (!slot)
    {
        CGameMenuOptionsBase::OnControlValueChanged(control);
        return;
    }
    m_catchAction = slot->second / 2;
    m_catchSlot = slot->second % 2;
    GClient.m_catchKey = this;
    const UniString label = GClient.m_actions[uint32_t(m_catchAction)].m_label;
    if (m_pressKeyQuestion)
        m_pressKeyQuestion->DestroyLater();
    m_pressKeyQuestion =
        OpenDialog(DialogPressKey, Ptr<CUIItem>(control), FormatLocalised(String("UI_question_bind_key"), {label}),
                   UniString(), UniString(), this);
}

bool CGameMenuOptionsControlsKeys::OnCatchKeyPressed(int key, int)
{
    if (key != Escape)
    {
        const String name = KeyName(key);
        if (name.IsEmpty())
            return false;
        int holder = -1;
        for (uint32_t i = 0; i < GClient.m_actions.Count() && holder < 0; ++i)
        {
            const CClient::CKeyInfo& row = GClient.m_actions[i];
            if (int(i) != m_catchAction && (row.m_keys[0] == name || row.m_keys[1] == name))
                holder = int(i);
        }
        if (holder < 0)
            KeyBind(key);
        else
        {
            m_pendingKey = key;
            const Ptr<CUIControlButton> button = m_bindButtons[m_catchAction].m_buttons[m_catchSlot];
            const UniString text = FormatLocalised(String("UI_question_bind_key_overwrite"),
                                                   {ButtonName(name), GClient.m_actions[uint32_t(holder)].m_label,
                                                    GClient.m_actions[uint32_t(m_catchAction)].m_label});
            OpenDialog(DialogOverwrite, Ptr<CUIItem>(button), text, LocalisedText("UI_label_ok"),
                       LocalisedText("UI_label_cancel"), this);
        }
    }
    EndCatch();
    return true;
}

void CGameMenuOptionsControlsKeys::EndCatch()
{
    if (m_pressKeyQuestion)
    {
        // Counted out now: the menus take input again at once.
        m_pressKeyQuestion->OnClose();
        m_pressKeyQuestion->DestroyLater();
    }
    m_pressKeyQuestion = nullptr;
    if (GClient.m_catchKey == this)
        GClient.m_catchKey = nullptr;
}

void CGameMenuOptionsControlsKeys::KeyBind(int key)
{
    const String name = KeyName(key);
    for (uint32_t i = 0; i < GClient.m_actions.Count(); ++i)
    {
        CClient::CKeyInfo& row = GClient.m_actions[i];
        for (int slot = 0; slot < 2; ++slot)
        {
            if (row.m_keys[slot] != name)
                continue;
            row.m_keys[slot] = StringEmpty;
            if (const auto* buttons = m_bindButtons.Find(int(i)))
                buttons->second.m_buttons[slot]->SetCaption(UniString());
        }
    }
    if (m_catchAction >= 0 && uint32_t(m_catchAction) < GClient.m_actions.Count())
    {
        GClient.m_actions[uint32_t(m_catchAction)].m_keys[m_catchSlot] = name;
        if (const auto* buttons = m_bindButtons.Find(m_catchAction))
            buttons->second.m_buttons[m_catchSlot]->SetCaption(ButtonName(name));
    }
    CheckButtons();
}

void CGameMenuOptionsControlsKeys::OnDialogAnswer(int id, int answer)
{
    CGameMenuOptionsBase::OnDialogAnswer(id, answer);
    if (id == DialogOverwrite && answer == 0)
        KeyBind(m_pendingKey);
}

bool CGameMenuOptionsControlsKeys::IsChanged()
{
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        if (row.m_keys[0] != row.m_boundKeys[0] || row.m_keys[1] != row.m_boundKeys[1])
            return true;
    }
    return false;
}

bool CGameMenuOptionsControlsKeys::IsDefault()
{
    for (const CClient::CKeyInfo& row : GClient.m_actions)
    {
        if (row.m_keys[0] != row.m_defaultKeys[0] || row.m_keys[1] != row.m_defaultKeys[1])
            return false;
    }
    return true;
}

void CGameMenuOptionsControlsKeys::SetDefault()
{
    for (uint32_t i = 0; i < GClient.m_actions.Count(); ++i)
    {
        CClient::CKeyInfo& row = GClient.m_actions[i];
        if (IsHeading(row))
            continue;
        for (int slot = 0; slot < 2; ++slot)
        {
            row.m_keys[slot] = row.m_defaultKeys[slot];
            if (const auto* buttons = m_bindButtons.Find(int(i)))
                buttons->second.m_buttons[slot]->SetCaption(ButtonName(row.m_keys[slot]));
        }
    }
}

void CGameMenuOptionsControlsKeys::SaveChanges()
{
    CGameMenuOptionsBase::SaveChanges();
    const uint32_t rows = GClient.m_actions.Count();
    const uint32_t words = (rows + 63) / 64;
    if (m_savedRows.Count() != rows)
    {
        // Another table: nothing the last save found holds for it.
        m_savedRows.Clear();
        m_savedRows.Resize(rows);
        m_inPlaceTexts.Clear();
        m_inPlaceTexts.Resize(rows * 4);
        m_rowsOnCode.Clear();
        m_rowsOnCode.Resize(CClient::KeyCount * words);
        m_savedRevision.reset();
    }
    m_rowsToWrite.Clear();
    m_rowsToWrite.Resize(words);
    // The rows whose bindings already are what a save makes are left alone.
    // A row to be saved takes along every row sharing a key code with what
    // it clears or binds, so that what is written, and in which order, is
    // what clearing and binding every row would leave. While no binding
    // changed since the last save, a row it left in place with the same
    // keys is in place still, without looking at its slots.
    const bool unchangedSince = m_savedRevision.has_value() && *m_savedRevision == GClient.BindingsRevision();
    bool any = false;
    const auto check = [&](uint32_t i)
    {
        if (CheckRow(i, unchangedSince))
        {
            m_rowsToWrite[i / 64] |= uint64_t(1) << (i % 64);
            any = true;
        }
    };
    if (unchangedSince)
    {
        // Interned texts: equal when their containers are; one test for all
        // four, against zeros for a row not in place.
        const CClient::CKeyInfo* row = GClient.m_actions.Data();
        const uintptr_t* texts = m_inPlaceTexts.Data();
        const auto id = [](const String& text) { return reinterpret_cast<uintptr_t>(text.GetContainer()); };
        for (uint32_t i = 0; i < rows; ++i, texts += 4)
        {
            if (((texts[0] ^ id(row[i].m_commands[0])) | (texts[1] ^ id(row[i].m_commands[1])) |
                 (texts[2] ^ id(row[i].m_keys[0])) | (texts[3] ^ id(row[i].m_keys[1]))) != 0)
                check(i);
        }
    }
    else
    {
        for (uint32_t i = 0; i < rows; ++i)
            check(i);
    }
    if (any)
        WriteRows(words);
    m_savedRevision = GClient.BindingsRevision();
    GClient.RefreshCommandToKey();
}

bool CGameMenuOptionsControlsKeys::CheckRow(uint32_t i, bool unchangedSince)
{
    const CClient::CKeyInfo& row = GClient.m_actions[i];
    CSavedRow& saved = m_savedRows[i];
    const bool sameCommands =
        saved.m_commands[0].Command() == row.m_commands[0] && saved.m_commands[1].Command() == row.m_commands[1];
    const bool wasInPlace = unchangedSince && saved.m_inPlace && sameCommands;
    const bool sameKeys = saved.m_keys[0] == row.m_keys[0] && saved.m_keys[1] == row.m_keys[1];
    if (!sameCommands)
    {
        for (int kind = 0; kind < 2; ++kind)
        {
            if (saved.m_commands[kind].Command() != row.m_commands[kind])
                saved.m_commands[kind] = CClient::CCommandEntry(row.m_commands[kind]);
        }
    }
    if (!sameKeys || !sameCommands)
    {
        MarkRowCodes(i, false);
        if (IsHeading(row))
            saved.m_codeCount = 0;
        else
        {
            FindSlots(row, 0, saved);
            FindSlots(row, 1, saved);
            KeepCodes(saved);
        }
        MarkRowCodes(i, true);
    }
    if (IsHeading(row))
    {
        // Nothing to bind: in place as it stands.
        SetInPlace(i, true);
        return false;
    }
    // A row that was in place and has other keys now is written without
    // looking: were it in place still, writing it again would change
    // nothing.
    SetInPlace(i, !wasInPlace && RowInPlace(row, saved));
    return !saved.m_inPlace;
}

void CGameMenuOptionsControlsKeys::SetInPlace(uint32_t i, bool inPlace)
{
    m_savedRows[i].m_inPlace = inPlace;
    uintptr_t* texts = m_inPlaceTexts.Data() + size_t(i) * 4;
    if (!inPlace)
    {
        texts[0] = texts[1] = texts[2] = texts[3] = 0;
        return;
    }
    const CClient::CKeyInfo& row = GClient.m_actions[i];
    texts[0] = reinterpret_cast<uintptr_t>(row.m_commands[0].GetContainer());
    texts[1] = reinterpret_cast<uintptr_t>(row.m_commands[1].GetContainer());
    texts[2] = reinterpret_cast<uintptr_t>(row.m_keys[0].GetContainer());
    texts[3] = reinterpret_cast<uintptr_t>(row.m_keys[1].GetContainer());
}

void CGameMenuOptionsControlsKeys::MarkRowCodes(uint32_t row, bool on)
{
    const CSavedRow& saved = m_savedRows[row];
    const uint32_t words = uint32_t(m_rowsOnCode.Count()) / CClient::KeyCount;
    const uint64_t bit = uint64_t(1) << (row % 64);
    for (int c = 0; c < saved.m_codeCount; ++c)
    {
        uint64_t& word = m_rowsOnCode[uint32_t(saved.m_codes[c]) * words + row / 64];
        word = on ? word | bit : word & ~bit;
    }
}

void CGameMenuOptionsControlsKeys::WriteRows(uint32_t words)
{
    const auto forEachRow = [this](auto&& visit)
    {
        for (uint32_t w = 0; w < m_rowsToWrite.Count(); ++w)
        {
            for (uint64_t bits = m_rowsToWrite[w]; bits != 0; bits &= bits - 1)
                visit(w * 64 + uint32_t(__builtin_ctzll(bits)));
        }
    };
    // The key codes the rows to write clear or bind, each listed once; a row
    // on a listed code is written too and lists its own codes.
    uint64_t touched[CClient::KeyCount / 64] = {};
    int pending[CClient::KeyCount];
    int pendingCount = 0;
    const auto touch = [&](int code)
    {
        const uint64_t bit = uint64_t(1) << (code % 64);
        if (touched[code / 64] & bit)
            return;
        touched[code / 64] |= bit;
        pending[pendingCount++] = code;
    };
    forEachRow(
        [&](uint32_t i)
        {
            CSavedRow& saved = m_savedRows[i];
            for (int kind = 0; kind < 2; ++kind)
            {
                if (const TDynArray<int>* slots = GClient.CommandSlots(saved.m_commands[kind]))
                {
                    for (const int at : *slots)
                        touch(at / CClient::ModifierSetCount);
                }
            }
            for (int c = 0; c < saved.m_codeCount; ++c)
                touch(saved.m_codes[c]);
        });
    for (int next = 0; next < pendingCount; ++next)
    {
        const uint64_t* on = &m_rowsOnCode[uint32_t(pending[next]) * words];
        for (uint32_t w = 0; w < words; ++w)
        {
            const uint64_t joined = on[w] & ~m_rowsToWrite[w];
            m_rowsToWrite[w] |= joined;
            for (uint64_t bits = joined; bits != 0; bits &= bits - 1)
            {
                const CSavedRow& saved = m_savedRows[w * 64 + uint32_t(__builtin_ctzll(bits))];
                for (int c = 0; c < saved.m_codeCount; ++c)
                    touch(saved.m_codes[c]);
            }
        }
    }
    forEachRow(
        [this](uint32_t i)
        {
            GClient.UnbindCommand(m_savedRows[i].m_commands[0]);
            GClient.UnbindCommand(m_savedRows[i].m_commands[1]);
        });
    forEachRow(
        [this](uint32_t i)
        {
            const CClient::CKeyInfo& row = GClient.m_actions[i];
            BindAction(row, 0, true, m_savedRows[i]);
            BindAction(row, 1, false, m_savedRows[i]);
        });
    // A row written may have lost a slot to a later one.
    forEachRow([this](uint32_t i) { SetInPlace(i, RowInPlace(GClient.m_actions[i], m_savedRows[i])); });
}
