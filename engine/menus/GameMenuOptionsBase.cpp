// The options page base: rows and layout, the value comparison, applying,
// undoing, defaults, option sets, buttons, the keep-changes countdown, keys
// and events.
#include "engine/menus/GameMenuOptionsBase.h"

#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuProfile.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace
{
// An absolute limit: 0.5 and 0.50005 count as the same value, 0.5 and 0.501 do not.
constexpr float SameValueTolerance = 0.0001f;
const Vec2 NoSizeLimit(99999.0f, 99999.0f);
constexpr unsigned White = 0xFFFFFFFFu;

// With a step both numbers are floored to it first. For a step of 0.25, 0.30 and 0.45 both become
// 0.25 and are the same, while 0.49 and 0.51 become 0.25 and 0.5 and differ. A step of 0 or less
// compares the raw numbers.
bool SameNumbers(const CVar* var, float a, float b)
{
    const float step = var->GetInformation().m_step;
    if (step > 0.0f)
    {
        a = std::floor(a / step) * step;
        b = std::floor(b / step) * step;
    }
    return std::fabs(a - b) < SameValueTolerance;
}

// A null variable counts as no float, so its values are compared as text.
bool IsFloat(const CVar* var) { return var && var->GetInformation().m_type == CVar::eTypeFloat; }

Ptr<CUIControlLabel> PlainLabel(const UniString& text)
{
    return Ptr<CUIControlLabel>(new CUIControlLabel(text, String(), NoSizeLimit, White, String()));
}

// Sets the read-only flag, the control told only when it changes.
void Lock(const Ptr<CUIControl>& control, bool readOnly)
{
    if (control)
        control->SetReadOnly(readOnly);
}
} // namespace

// Floats are compared as numbers, so "0.5" and "0.500" are the same. All other types are compared
// as exact text, where "1" and "01" differ.
bool CompareValues(const CVar* var, const String& a, const String& b)
{
    if (!IsFloat(var))
        return a == b;
    return SameNumbers(var, float(std::strtod(a.c_str(), nullptr)), float(std::strtod(b.c_str(), nullptr)));
}

// The same rule for the wide texts that controls show and option sets store.
bool CompareValues(const CVar* var, const UniString& a, const UniString& b)
{
    if (!IsFloat(var))
        return a == b;
    return SameNumbers(var, std::wcstof(a.c_str(), nullptr), std::wcstof(b.c_str(), nullptr));
}

// --- Rows ---

CGameMenuOptionsBase::COrder::COrder(const UniString& caption_, CVar* var_, Ptr<CUIItem> item_, int align_,
                                     bool expand_, const UniString& hint_)
    : caption(caption_)
    , hint(hint_)
    , var(var_)
    , item(item_)
    , align(align_)
    , expand(expand_)
{
}

// A row without a variable: CreateRow places the item as it is, and the value loops do not see it.
CGameMenuOptionsBase::COrder::COrder(const UniString& caption_, Ptr<CUIItem> item_, int align_, bool expand_)
    : caption(caption_)
    , item(item_)
    , align(align_)
    , expand(expand_)
{
}

// Makes either the option set row or, with optionSet_ false, a bare caption. CreateRow tells them
// apart by that flag and by the absent variable and item.
CGameMenuOptionsBase::COrder::COrder(const UniString& caption_, bool optionSet_)
    : caption(caption_)
    , optionSet(optionSet_)
{
}

// Only frame, animation and container are set up here. A derived page then queues its rows with
// the Add calls and ends with Show, which builds the controls through Create; rows queued after
// that are not built.
CGameMenuOptionsBase::CGameMenuOptionsBase(const UniString& caption)
    : IMenuWindow(caption)
{
    m_flags &= ~(WINDOW_MOVABLE | WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX | WINDOW_RESIZABLE);
    m_flags |= WINDOW_KEEP_FOCUS;
    m_align = PageAlign;
    CGameMenuManager& manager = GGameMenuManager;
    m_vuriviruFadeIn = manager.m_windowFadeIn;
    m_vuriviruFadeOut = manager.m_windowFadeOut;
    m_animateClose = manager.m_windowVuriviruReverseOnDestroy;
    // Create casts the container back to CUIContainerOrder and builds nothing if it is another
    // kind.
    SetContainer(Ptr<CUIContainer>(new CUIContainerOrder(true, CUIForms::DefaultSpacing(m_skin))));
    SetSkin(manager.m_skin);
    // The event manager keeps a plain pointer to the page, which the destructor has to take out
    // again.
    GEventManager.RegisterListener(GNoPadConnected, this);
}

CGameMenuOptionsBase::~CGameMenuOptionsBase() { GEventManager.UnregisterListener(GNoPadConnected, this); }

// Null for a variable the page does not hold. The pointer leads into m_vars, so do not keep it
// across an AddVar, which may add an entry there.
CGameMenuOptionsBase::CVarInfo* CGameMenuOptionsBase::FindVar(const CVar* var)
{
    for (auto& entry : m_vars)
    {
        if (entry.first == var)
            return &entry.second;
    }
    return nullptr;
}

// Every variable has one record, even when it is added twice. The baseline is the value Undo
// returns to, and applied is the value this page last wrote; both start at the current value, so a
// new page has no changes.
CGameMenuOptionsBase::CVarInfo& CGameMenuOptionsBase::Record(CVar& var, EVarType type)
{
    CVarInfo* info = FindVar(&var);
    if (!info)
    {
        m_vars.push_back({&var, CVarInfo()});
        info = &m_vars.back().second;
    }
    info->type = type;
    info->baseline = var.GetValue();
    info->applied = var.GetValue();
    return *info;
}

// Only queues the row. The control is made later by CreateRow, so info->control is still null when
// this returns.
CGameMenuOptionsBase::CVarInfo* CGameMenuOptionsBase::AddVar(CVar& var, const String& key, bool indent, EVarType type,
                                                             int style, Ptr<CUIControl> companion, int align,
                                                             bool expand)
{
    CVarInfo* info = &Record(var, type);
    info->style = style;
    UniString caption = GLocStringTable.GetString(key);
    if (indent)
        caption = GUIMenuButtonCaptionMargin + caption;
    // For the key "UI_option_audio_volume_vo" the hint is looked up as
    // "UI_option_audio_volume_vo_hint". Without such a string the hint stays empty and the control
    // gets none.
    const String hintKey = key + String("_hint");
    const UniString hint = GLocStringTable.HasString(hintKey) ? GLocStringTable.GetString(hintKey) : UniString();
    m_rows.PushBack(COrder(caption, &var, Ptr<CUIItem>(companion), align, expand, hint));
    return info;
}

// For a control the page has made and placed itself. Its row carries the variable so that
// CreateRow connects observer, map and read-only state, but CreateRow does not add the control to
// the layout.
CGameMenuOptionsBase::CVarInfo* CGameMenuOptionsBase::AddVar(CVar& var, EVarType type, Ptr<CUIControl> control)
{
    CVarInfo* info = &Record(var, type);
    info->control = control;
    m_rows.PushBack(COrder(UniString(), &var, Ptr<CUIItem>(), -1, false, UniString()));
    return info;
}

void CGameMenuOptionsBase::AddControl(const UniString& caption, Ptr<CUIItem> item, int align, bool expand)
{
    m_rows.PushBack(COrder(caption, item, align, expand));
}

void CGameMenuOptionsBase::AddCaption(const UniString& text) { m_rows.PushBack(COrder(text, false)); }

void CGameMenuOptionsBase::AddOptionsSet(const UniString& caption, const TOptionSets& sets,
                                         const TDynArray<UniString>& order)
{
    // A page may fill m_optionSets itself and pass it in; copying it onto itself is then skipped.
    if (&sets != &m_optionSets)
        m_optionSets = sets;
    m_optionSetOrder = order;
    m_rows.PushBack(COrder(caption, true));
}

// --- Create ---

void CGameMenuOptionsBase::CreateOptionSetCombo()
{
    // Offers the sets in the order of m_optionSetOrder and selects the first one whose values all
    // equal the current variables. A name in the order without a set behind it is left out.
    TUIValueCaptions entries;
    UniString selection;
    bool selected = false;
    for (const UniString& name : m_optionSetOrder)
    {
        const auto* set = m_optionSets.Find(name);
        if (!set)
            continue;
        entries.PushBack(TPair<UniString, UniString>{name, name});
        // Once a match is found the loop goes on only to collect the remaining entries.
        if (selected)
            continue;
        bool matches = true;
        for (const auto& value : set->second)
        {
            if (UniString::FromString(value.first->GetValue()) != value.second)
            {
                matches = false;
                break;
            }
        }
        if (matches)
        {
            selection = name;
            selected = true;
        }
    }
    // The custom entry has an empty name. If no set matched, selection is empty as well, so the
    // combo shows this entry.
    entries.PushBack(TPair<UniString, UniString>{UniString(), LocalisedText("UI_option_quality_custom")});
    m_optionSetCombo = Ptr<CUIControlComboBox>(new CUIControlComboBox(entries, selection));
    m_optionSetCombo->SetMinWidth(ComboWidthFraction * float(GRender.m_outputHeight));
    m_optionSetCombo->SetFixedSize(true);
    m_optionSetCombo->SetObserver(this);
    m_optionSetCombo->m_visibleRows = int32_t(entries.Count());
}

// Handles a row by its kind: option set, plain item or caption, or variable. It runs once per
// queued row, and applyRows tells Create whether an Apply button is needed.
void CGameMenuOptionsBase::CreateRow(COrder& row, CUIContainerOrder& rows, int& applyRows)
{
    if (row.optionSet)
    {
        // Without sets there is no combo, and m_optionSetCombo stays null; the functions that use
        // it test for that.
        if (m_optionSets.Empty())
            return;
        CreateOptionSetCombo();
        rows.Add(Ptr<CUIItem>(m_optionSetCombo), row.caption, -1, false);
        return;
    }
    if (!row.var)
    {
        if (row.item)
            rows.Add(row.item, row.caption, row.align, row.expand);
        else if (!row.caption.IsEmpty())
            rows.Add(Ptr<CUIItem>(CreateCaption(row.caption, GetSkinFont())), UniString(), CentredAlign, false);
        return;
    }
    CVarInfo* info = FindVar(row.var);
    if (!info)
        return;
    Ptr<CUIControl> control = info->control;
    // Controls made here are also sized and placed here. One that was handed in is already in the
    // page's own layout, so it is only connected.
    const bool made = !control;
    if (made)
        control = row.var->CreateControl(false, info->style);
    // A variable that offers no control gets no row. Its record keeps a null control, which the
    // value loops skip.
    if (!control)
        return;
    control->SetObserver(this);
    // The way back from a control to its variable, needed when OnControlValueChanged gets only the
    // control.
    m_controlVars.Insert(control, row.var);
    if (made)
    {
        if (auto* combo = dynamic_cast<CUIControlComboBox*>(control.Get()))
        {
            combo->SetMinWidth(ComboWidthFraction * float(GRender.m_outputHeight));
            combo->SetFixedSize(true);
            combo->m_visibleRows = ComboRows;
        }
        if (row.item)
        {
            // Control and companion share one line: the inner horizontal container takes the row's
            // caption, and the two items stand in it without captions.
            Ptr<CUIContainerOrder> pair(new CUIContainerOrder(false, CUIForms::DefaultSpacing(m_skin)));
            rows.Add(Ptr<CUIItem>(pair), row.caption, -1, false);
            pair->Add(Ptr<CUIItem>(control), UniString(), -1, false);
            pair->Add(row.item, UniString(), row.align, row.expand);
        }
        else
            rows.Add(Ptr<CUIItem>(control), row.caption, -1, false);
        info->control = control;
    }
    // Applies what SetReadOnly stored before the control existed.
    control->SetReadOnly(info->readOnly);
    if (!row.hint.IsEmpty())
    {
        control->m_hint = row.hint;
        control->OnHintSet();
    }
    // Only these two types call for an Apply button; a page whose rows are all of other types is
    // left with OK and Cancel.
    if (info->type == EVT_Deferred || info->type == EVT_Session)
        ++applyRows;
}

// The page is the button's observer, so a press arrives in OnControlValueChanged like a changed
// value and is told apart by pointer.
Ptr<CUIControlButton> CGameMenuOptionsBase::MakeButton(const char* key, bool readOnly)
{
    Ptr<CUIControlButton> button(
        new CUIControlButton(GUIMenuButtonCaptionMargin + LocalisedText(key) + GUIMenuButtonCaptionMargin, false));
    button->m_minWidth = ButtonMinWidth;
    button->m_style = GUISkinStyleButtonHeavy;
    button->SetObserver(this);
    button->SetReadOnly(readOnly);
    return button;
}

void CGameMenuOptionsBase::Create()
{
    // Show may be called again; the rows and buttons are built only once.
    if (m_created)
        return;
    m_created = true;
    auto* content = dynamic_cast<CUIContainerOrder*>(m_container.Get());
    if (!content)
        return;
    content->m_allowVerticalScroll = false;
    content->m_allowHorizontalScroll = false;
    // The rows scroll in a container of their own. The button bar is added to content, outside it,
    // and so stays in view however long the page is.
    Ptr<CUIContainerOrder> rows(new CUIContainerOrder(true, CUIForms::DefaultSpacing(m_skin)));
    rows->m_allowVerticalScroll = m_rowsScrollable;
    rows->m_allowHorizontalScroll = false;
    rows->m_maxLabelWidth = ComboWidthFraction;
    int applyRows = 0;
    for (COrder& row : m_rows)
        CreateRow(row, *rows, applyRows);

    // With no visible rows the page's own item takes their place and the whole room. Otherwise it
    // goes below the rows, under its caption if it has one.
    if (rows->m_childExtraInfo.Empty())
    {
        if (m_pageItem)
        {
            m_contentItem = m_pageItem;
            content->Add(m_pageItem, UniString(), m_pageItemAlign, true);
        }
    }
    else
    {
        m_contentItem = Ptr<CUIItem>(rows);
        content->Add(m_contentItem, UniString(), -1, true);
        if (m_pageItem)
        {
            if (!m_pageItemCaption.IsEmpty())
            {
                Ptr<CUIControlLabel> label = PlainLabel(m_pageItemCaption);
                label->m_noHeightWhenEmpty = true;
                content->Add(Ptr<CUIItem>(label), UniString(), CentredAlign, false);
            }
            content->Add(m_pageItem, UniString(), m_pageItemAlign, true);
        }
    }

    m_buttonBar = Ptr<CUIContainerOrder>(new CUIContainerOrder(false, CUIForms::DefaultSpacing(m_skin), CentredAlign));
    Ptr<CUIControlLabel> separator = PlainLabel(UniString());
    separator->m_style = GUISkinStyleWindowSeparator;
    separator->SetMargin(0.0f);
    content->Add(Ptr<CUIItem>(separator), UniString(), -1, false);
    m_anyChanged = false;
    content->Add(Ptr<CUIItem>(m_buttonBar), UniString(), ButtonBarAlign, false);

    if (m_extraButton)
        m_buttonBar->Add(Ptr<CUIItem>(m_extraButton), UniString(), -1, false);
    if (m_hasDefaultButton)
    {
        // Default, OK and Apply start locked and CheckButtons opens them as needed. Cancel starts
        // usable, since leaving must be possible without a change.
        m_defaultButton = MakeButton("UI_label_default", true);
        m_buttonBar->Add(Ptr<CUIItem>(m_defaultButton), UniString(), -1, false);
    }
    m_okButton = MakeButton("UI_label_ok", true);
    m_buttonBar->Add(Ptr<CUIItem>(m_okButton), UniString(), -1, false);
    if (applyRows > 0)
    {
        m_applyButton = MakeButton("UI_label_apply", true);
        m_buttonBar->Add(Ptr<CUIItem>(m_applyButton), UniString(), -1, false);
    }
    m_cancelButton = MakeButton("UI_label_cancel", false);
    m_buttonBar->Add(Ptr<CUIItem>(m_cancelButton), UniString(), -1, false);

    // Both read the controls and set the combo and the buttons, so they come after all of these
    // exist.
    CheckOptionsSets();
    CheckButtons();
    // Delivered to this page one tick later; ProcessEvent then moves the focus to the row of the
    // page the player came back from.
    GEventManager.DelayEventByTicks(1, GEventNameFocusPrevious, nullptr, this);
}

void CGameMenuOptionsBase::Show()
{
    Create();
    SetVisible(true);
    SetFocus(true, true);
}

// --- Values ---

String CGameMenuOptionsBase::ControlValue(const CVar* var, const CVarInfo& info)
{
    return var->GetValueFromControl(info.control);
}

// Writes each changed control to its variable, then runs what the changed types ask for. True
// means that all is done. False means that a dialog is open, and the caller notes in
// m_closeAfterDialog and m_saveAfterDialog what the answer has to finish.
bool CGameMenuOptionsBase::Apply()
{
    bool session = false, full = false, restart = false;
    for (auto& entry : m_vars)
    {
        CVar* var = entry.first;
        CVarInfo& info = entry.second;
        if (!info.control)
            continue;
        const String value = ControlValue(var, info);
        // The comparison is with the last written value, so untouched rows and instant rows
        // already written are skipped.
        if (CompareValues(var, value, info.applied))
            continue;
        var->ForceSet(value);
        // Read back from the variable, so that applied holds the value it really took and not the
        // control's text.
        info.applied = var->GetValue();
        // The needs are only collected in the loop. ApplySession runs once afterwards, when every
        // variable has its new value.
        session = session || info.type == EVT_Session || info.type == EVT_SessionFull;
        full = full || info.type == EVT_SessionFull;
        restart = restart || info.type == EVT_Restart;
    }
    // Kept for the answer to the keep-changes question: when one Apply changes both session and
    // restart rows, the restart notice has to wait until that question is answered.
    m_restartNeeded = restart;
    if (session)
    {
        // Marks the countdown as not started; the first frame that sees the question sets it to 0.
        m_keepChangesTime = -1.0f;
        if (ApplySession(full))
        {
            m_keepChangesQuestion =
                OpenDialog(DialogKeepChanges, Ptr<CUIItem>(this), LocalisedText("UI_question_keep_changes"),
                           LocalisedText("UI_label_ok"), LocalisedText("UI_label_undo"), this);
            return false;
        }
        // The answer to this notice runs Undo, which brings the old session values back.
        OpenNotice(DialogChangesError, "UI_info_changes_error");
        return false;
    }
    if (restart)
    {
        OpenNotice(DialogRestartNeeded, "UI_info_changes_requires_restart");
        return false;
    }
    CheckOptionsSets();
    return true;
}

// Takes session and instant rows back to their baseline. False means that the old session could
// not be restored and an error notice is open, so the caller has to wait for its answer.
bool CGameMenuOptionsBase::Undo()
{
    bool session = false, full = false;
    // Setting a control can come back to the page through its observer. VarChanged overrides test
    // this flag to tell a restored value from one the player chose.
    m_undoing = true;
    for (auto& entry : m_vars)
    {
        CVar* var = entry.first;
        CVarInfo& info = entry.second;
        if (!info.control)
            continue;
        switch (info.type)
        {
            case EVT_Session:
            case EVT_SessionFull:
                if (CompareValues(var, ControlValue(var, info), info.baseline))
                {
                    var->SetValueToControl(info.control);
                    break;
                }
                // The session is run again only if a changed value was applied. With baseline and
                // applied at 1 and the control moved to 2, control and variable are simply set to
                // 1 and session stays false.
                if (!CompareValues(var, info.applied, info.baseline))
                {
                    info.applied = info.baseline;
                    session = true;
                    full = full || info.type == EVT_SessionFull;
                }
                var->ForceSet(info.baseline);
                var->SetValueToControl(info.control);
                break;
            case EVT_Instant:
                // Instant rows are written as they change, so applied, not the control, tells
                // whether there is something to take back.
                if (!CompareValues(var, info.applied, info.baseline))
                {
                    info.applied = info.baseline;
                    var->ForceSet(info.applied);
                    var->SetValueToControl(info.control);
                }
                break;
            // Other types, such as EVT_Deferred and EVT_Restart, are not touched here.
            default: break;
        }
    }
    m_undoing = false;
    // ApplySession is called only when session is set, so undoing instant rows alone leaves the
    // session running as it is.
    if (session && !ApplySession(full))
    {
        OpenNotice(DialogRestoreError, "UI_info_restore_changes_error");
        return false;
    }
    CheckOptionsSets();
    return true;
}

// Accepts what was applied: afterwards Undo returns to these values and no longer to the ones
// before.
void CGameMenuOptionsBase::SaveChanges()
{
    for (auto& entry : m_vars)
        entry.second.baseline = entry.second.applied;
}

void CGameMenuOptionsBase::SaveConfig() { GSaveSystem.SaveConfigToFile(String()); }

// Applies and saves but leaves the page open, unlike ActionOk. A missing or locked OK button means
// there is nothing to accept, and a false Apply leaves the rest to its dialog.
void CGameMenuOptionsBase::Ok()
{
    if (!m_okButton || m_okButton->m_readOnly)
        return;
    if (!Apply())
        return;
    SaveChanges();
    SaveConfig();
}

bool CGameMenuOptionsBase::Cancel() { return Undo(); }

// Locks the page first, so that nothing can be pressed while it waits for its destruction.
void CGameMenuOptionsBase::Close()
{
    SetReadOnly(true);
    CGameMenuManager& manager = GGameMenuManager;
    // Taken before Pop, while this page is still the current menu. The page below looks the name
    // up in m_focusTargets to focus the row that leads here.
    manager.m_focusReturnMenu = manager.m_currentMenu;
    // Queued, because Close is reached from a button's or a dialog's callback on this very page.
    DestroyLater();
    manager.Pop(false);
}

void CGameMenuOptionsBase::Action(int code)
{
    switch (code)
    {
        case ActionCancel:
            // If the undo failed, its error notice needs the page, so the close is left to the
            // answer.
            if (Undo())
                Close();
            else
                m_closeAfterDialog = true;
            break;
        case ActionDefault:
            for (auto& entry : m_vars)
            {
                CVar* var = entry.first;
                const CVarInfo& info = entry.second;
                if (!info.control || SkipDefault(var))
                    continue;
                // Defaults go into the controls, not into the variables: instant rows follow
                // through their observer, the others wait for Apply. Controls that already show
                // their default are passed over.
                if (!var->CompareDefault(ControlValue(var, info)))
                    info.control->SetValue(UniString::FromString(var->GetDefault()));
            }
            SetDefault();
            // Defaults that left something pending are applied at once, by the same path as a
            // press of Apply. A locked button means that nothing is pending.
            if (m_applyButton && !m_applyButton->m_readOnly)
                OnControlValueChanged(Ptr<CUIControl>(m_applyButton));
            break;
        case ActionOk:
            // A dialog is open, so both saving and closing are handed to its answer.
            if (!Apply())
            {
                m_closeAfterDialog = true;
                m_saveAfterDialog = true;
                break;
            }
            SaveChanges();
            // The page is only queued for destruction here, so the save after it still runs on a
            // live object.
            Close();
            SaveConfig();
            break;
        default: break;
    }
}

// --- Buttons and option sets ---

void CGameMenuOptionsBase::CheckButtons()
{
    // pending means a control differs from the written value; changed also covers values written
    // but not yet accepted. An instant volume moved from 0.8 to 0.5 has control and applied at 0.5
    // and the baseline at 0.8: nothing is pending, so Apply stays locked, but OK opens.
    bool pending = false, changed = false, allDefault = true;
    for (auto& entry : m_vars)
    {
        const CVar* var = entry.first;
        const CVarInfo& info = entry.second;
        if (!info.control)
            continue;
        const String value = ControlValue(var, info);
        // The first pending row settles both flags, so later rows are read only for allDefault.
        if (!pending)
        {
            pending = !CompareValues(var, value, info.applied);
            changed = changed || pending || !CompareValues(var, value, info.baseline) ||
                      !CompareValues(var, info.baseline, info.applied);
        }
        allDefault = allDefault && var->CompareDefault(value);
    }
    // IsChanged and IsDefault let a derived page count settings that are not in m_vars.
    m_anyChanged = changed || IsChanged();
    if (m_applyButton)
        m_applyButton->SetReadOnly(!pending);
    if (m_okButton)
        m_okButton->SetReadOnly(!m_anyChanged);
    if (m_defaultButton)
        m_defaultButton->SetReadOnly(allDefault && IsDefault());
}

// Shows the set that the controls, not the variables, currently match, so the combo follows
// deferred changes before they are applied.
void CGameMenuOptionsBase::CheckOptionsSets()
{
    // While a set is being applied its controls change one by one, and a half-applied set would
    // match nothing or another set.
    if (!m_optionSetCombo || m_applyingOptionSet)
        return;
    UniString selection;
    for (const auto& set : m_optionSets)
    {
        bool matches = true;
        for (const auto& value : set.second)
        {
            const CVarInfo* info = FindVar(value.first);
            const UniString shown = info && info->control ? info->control->GetAsString() : UniString();
            if (!CompareValues(value.first, shown, value.second))
            {
                matches = false;
                break;
            }
        }
        if (matches)
        {
            selection = set.first;
            break;
        }
    }
    // With no match the selection is empty, which is the name of the custom entry.
    m_optionSetCombo->SetValue(selection);
    CheckOptionsSetsReadonly();
}

// Locks the controls the chosen set decides and opens those that only other sets name. With custom
// chosen is null and all of them are opened. A variable named by several sets gets the same result
// each time, as only the chosen set is asked.
void CGameMenuOptionsBase::CheckOptionsSetsReadonly()
{
    if (!m_optionSetCombo)
        return;
    const UniString selected = m_optionSetCombo->GetAsString();
    const auto* chosen = selected.IsEmpty() ? nullptr : m_optionSets.Find(selected);
    for (const auto& set : m_optionSets)
    {
        for (const auto& value : set.second)
        {
            const CVarInfo* info = FindVar(value.first);
            if (info)
                Lock(info->control, chosen && chosen->second.Find(value.first) != nullptr);
        }
    }
}

// Takes the variables as they are now for baseline and applied, so earlier changes can no longer
// be undone. Use it when the values were changed from outside the controls.
void CGameMenuOptionsBase::Refresh()
{
    for (auto& entry : m_vars)
    {
        CVarInfo& info = entry.second;
        info.baseline = info.applied = entry.first->GetValue();
        if (!info.control)
            continue;
        entry.first->RefreshControl(info.control);
        entry.first->SetValueToControl(info.control);
    }
    CheckOptionsSets();
}

// With resetValues false only the control is brought up to date. The old baseline and applied
// values stay, so the difference still counts as a change and can be undone.
void CGameMenuOptionsBase::Refresh(CVar* var, bool resetValues)
{
    if (CVarInfo* info = FindVar(var))
    {
        if (resetValues)
            info->baseline = info->applied = var->GetValue();
        if (info->control)
        {
            var->RefreshControl(info->control);
            var->SetValueToControl(info->control);
        }
    }
    CheckOptionsSets();
}

// Stored in the record as well, so that it also works before Create has made the control.
void CGameMenuOptionsBase::SetReadOnly(CVar* var, bool readOnly)
{
    CVarInfo* info = FindVar(var);
    if (!info)
        return;
    info->readOnly = readOnly;
    Lock(info->control, readOnly);
}

// --- Input ---

void CGameMenuOptionsBase::OnControlValueChanged(Ptr<CUIControl> control)
{
    // The null test comes first because a page without option sets has a null combo, which a null
    // control would equal. The buttons below are tested the same way.
    if (control && control == Ptr<CUIControl>(m_optionSetCombo))
    {
        const UniString name = control->GetAsString();
        if (const auto* set = m_optionSets.Find(name))
        {
            // Keeps CheckOptionsSets from moving the combo while the controls are only partly set.
            m_applyingOptionSet = true;
            for (const auto& value : set->second)
            {
                if (const CVarInfo* info = FindVar(value.first); info && info->control)
                {
                    Ptr<CUIControl> target = info->control;
                    // The set chosen before may have locked this control, so it is opened before
                    // it takes the value. The locks of the new set follow once every control is
                    // done.
                    target->SetReadOnly(false);
                    target->SetValue(value.second);
                }
            }
            CheckOptionsSetsReadonly();
            m_applyingOptionSet = false;
        }
        else if (!m_optionSets.Empty())
        {
            // The custom entry's empty name finds no set. The player may now edit what the first
            // set names, and the values stay as they are.
            for (const auto& value : m_optionSets.begin()->second)
            {
                if (const CVarInfo* info = FindVar(value.first))
                    Lock(info->control, false);
            }
        }
    }
    else if (control && control == Ptr<CUIControl>(m_defaultButton))
        Action(ActionDefault);
    else if (control && control == Ptr<CUIControl>(m_cancelButton))
        Action(ActionCancel);
    else if (control && control == Ptr<CUIControl>(m_applyButton))
    {
        // Apply keeps the page open. If it opened a dialog, only the saving is left to the answer,
        // and the close flag is not set.
        if (Apply())
        {
            SaveChanges();
            SaveConfig();
        }
        else
            m_saveAfterDialog = true;
    }
    else if (control && control == Ptr<CUIControl>(m_okButton))
        Action(ActionOk);
    else if (const auto* mapped = m_controlVars.Find(control))
    {
        CVar* var = mapped->second;
        if (CVarInfo* info = FindVar(var))
        {
            const String value = var->GetValueFromControl(control);
            // Rows that are not instant leave the variable alone until Apply; the page is only
            // told the value on show.
            if (info->type != EVT_Instant)
                VarTempChanged(var, value);
            else
            {
                var->ForceSet(value);
                // Updated before VarChanged, so that the hook finds record and variable in
                // agreement.
                info->applied = var->GetValue();
                VarChanged(var);
            }
        }
    }
    // Runs after every kind of change. Even when an action has closed the page this works, since
    // it is only queued for destruction.
    CheckButtons();
}

// The two leave keys are accepted even where the window itself would refuse them, so that
// OnKeyEvent can see them.
bool CGameMenuOptionsBase::KeyUsable(int key)
{
    if (key == CGameMenu::KeyEscape || key == CGameMenu::KeyPadBack)
        return true;
    return CUIWindow::KeyUsable(key);
}

bool CGameMenuOptionsBase::OnKeyEvent(int key, bool down)
{
    // Releases, other keys and a locked page go to the window. The lock matters while the page is
    // closing, when a second leave key must not start another close.
    if (!down || m_readOnly || (key != CGameMenu::KeyEscape && key != CGameMenu::KeyPadBack))
        return CUIWindow::OnKeyEvent(key, down);
    // With nothing changed there is nothing to ask, and the page leaves as if Cancel were pressed.
    if (!m_anyChanged)
    {
        Action(ActionCancel);
        return true;
    }
    // Set in advance for the answer OK, which saves and closes. The answer undo clears both flags
    // and the player stays on the page.
    m_closeAfterDialog = true;
    m_saveAfterDialog = true;
    // The result is not put into m_keepChangesQuestion, so this question has no countdown and
    // waits for the player.
    OpenDialog(DialogKeepChanges, Ptr<CUIItem>(this), LocalisedText("UI_question_keep_changes"),
               LocalisedText("UI_label_ok"), LocalisedText("UI_label_undo"), this);
    return true;
}

// --- Dialogs ---

Ptr<CUIDialogQuestion> CGameMenuOptionsBase::OpenDialog(int id, Ptr<CUIItem> parent, const UniString& message,
                                                        const UniString& answer0, const UniString& answer1,
                                                        CUIDialogObserver* observer)
{
    // Answered dialogs are let go.
    for (uint32_t i = m_dialogs.Count(); i-- > 0;)
    {
        // The loop runs from the end, so removing an entry does not shift those still to be looked
        // at.
        if (m_dialogs[i]->m_closed || m_dialogs[i]->CUIWindow::m_destroyed)
            m_dialogs.RemoveAt(i);
    }
    Ptr<CUIDialogQuestion> question = CUIDialogs::Question(parent, UniString(), message, answer0, answer1, UniString(),
                                                           observer, m_skin, Ptr<CUIItem>());
    if (question)
    {
        // OnDialogAnswer receives this number and chooses by it. The list is what lets Destroy
        // close the boxes still open.
        question->m_dialogId = id;
        m_dialogs.PushBack(question);
    }
    return question;
}

Ptr<CUIDialogQuestion> CGameMenuOptionsBase::OpenNotice(int id, const char* messageKey)
{
    return OpenDialog(id, Ptr<CUIItem>(this), LocalisedText(messageKey), LocalisedText("UI_label_ok"), UniString(),
                      this);
}

// Finishes what Apply could not because a dialog was open. Saving comes before CheckButtons, so
// that the buttons are judged by the new baseline.
void CGameMenuOptionsBase::EndAfterDialog()
{
    if (m_saveAfterDialog)
    {
        SaveChanges();
        SaveConfig();
    }
    CheckButtons();
    if (m_closeAfterDialog)
        Close();
    else
        CheckOptionsSets();
}

void CGameMenuOptionsBase::OnDialogAnswer(int id, int answer)
{
    switch (id)
    {
        case DialogChangesError:
            // If the undo fails too, it has opened its own notice, and closing waits for that
            // answer.
            if (Undo() && m_closeAfterDialog)
                Close();
            break;
        case DialogKeepChanges:
            m_keepChangesTime = -1.0f;
            // Any answer but the first undoes the changes; the countdown's click on button 1 also
            // comes this way. Clearing the flags keeps the page open with the old values.
            if (answer != 0)
            {
                m_closeAfterDialog = false;
                m_saveAfterDialog = false;
                Undo();
            }
            else
            {
                for (auto& entry : m_vars)
                    entry.second.applied = entry.first->GetValue();
                // The restart notice takes its turn now, and its answer runs EndAfterDialog.
                // Saving and closing therefore wait for both dialogs.
                if (m_restartNeeded)
                    OpenNotice(DialogRestartNeeded, "UI_info_changes_requires_restart");
                else
                    EndAfterDialog();
            }
            // Stops the countdown, which runs only while this pointer is set.
            m_keepChangesQuestion = nullptr;
            break;
        case DialogRestoreError:
            // The values cannot be brought back further, so a page that was to close does so now.
            if (m_closeAfterDialog)
                Close();
            break;
        case DialogRestartNeeded: EndAfterDialog(); break;
        default: break;
    }
}

// --- Frame ---

void CGameMenuOptionsBase::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIWindow::Render(position, size, clip);
    // The countdown moves with drawn frames, so a page that is not rendered does not count.
    UpdateKeepChangesCountdown();
}

void CGameMenuOptionsBase::UpdateKeepChangesCountdown()
{
    if (!m_keepChangesQuestion)
        return;
    // The first frame only starts the clock. The time spent applying the session, which falls into
    // that frame's delta, is not taken from the player.
    if (m_keepChangesTime == -1.0f)
    {
        m_keepChangesTime = 0.0f;
        return;
    }
    float delta = GSystem.GetEngineDelta();
    // Negative deltas count as 0, and a long frame counts for MaxCountdownStep at most, so one
    // hang cannot use up the whole time.
    delta = delta < 0.0f ? 0.0f : delta > MaxCountdownStep ? MaxCountdownStep : delta;
    m_keepChangesTime += delta;
    if (m_keepChangesTime > KeepChangesSeconds)
    {
        // Kept: the answer may drop the page's reference.
        const Ptr<CUIDialogQuestion> question = m_keepChangesQuestion;
        // Button 1 is undo: a player who cannot see or use the new settings gets the old ones back
        // by waiting.
        question->ClickButton(1);
        return;
    }
    // Rounded up, so a started second still counts: of 10 s, 0.4 s gone shows 10 and 9.2 s gone
    // shows 1.
    const int left = int(std::ceil(double(KeepChangesSeconds) - double(m_keepChangesTime)));
    static const String formatKey("UI_question_keep_changes_time");
    // A translation that does not take one number is warned about once;
    // the question then keeps its first text.
    if (!m_keepChangesFormatChecked)
    {
        m_keepChangesFormatChecked = true;
        const UniString format = GLocStringTable.GetString(formatKey);
        m_keepChangesFormatFits = FormatLocalisedText(format, formatKey, {left}) != format;
    }
    const UniString text =
        m_keepChangesFormatFits ? FormatLocalised(formatKey, {left}) : LocalisedText("UI_question_keep_changes");
    m_keepChangesQuestion->SetMessage(text);
}

// --- Events ---

bool CGameMenuOptionsBase::ProcessEvent(String name, void*, int, float)
{
    // A page torn down already (its listener goes with the object) answers
    // nothing: no notice over a window that is gone.
    if (CUIItem::m_destroyed || CUIWindow::m_destroyed)
        return true;
    if (name == GEventNameFocusPrevious)
    {
        CGameMenuManager& manager = GGameMenuManager;
        if (!manager.m_focusReturnMenu.IsEmpty())
        {
            // A name without a target leaves the focus where it is.
            if (const auto* target = m_focusTargets.Find(manager.m_focusReturnMenu))
                target->second->SetGlobalFocus();
        }
        // Cleared even if no target was found, so that a page opened later does not act on an old
        // name.
        manager.m_focusReturnMenu = String();
        return true;
    }
    if (name == GNoPadConnected)
    {
        // While the last notice is still on top, another report of a missing pad opens no second
        // one.
        if (m_noPadWindow && GUIFormsManager.TopWindow() == m_noPadWindow)
            return true;
        // The observer is null, so the answer does not reach OnDialogAnswer.
        CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_no_pad"),
                             LocalisedText("UI_label_ok"), nullptr, m_skin, Ptr<CUIItem>());
        // The notice is recognised later by the window on top right after it was opened.
        const Ptr<CUIWindow> top = GUIFormsManager.TopWindow();
        if (top != m_noPadWindow)
            m_noPadWindow = top;
        return true;
    }
    // Names not known here are left to a derived page, which tests this result before looking at
    // its own.
    return false;
}

void CGameMenuOptionsBase::Destroy()
{
    // Holds a reference for the length of the call, as the steps below may drop the others while
    // members are still in use.
    const Ptr<CUIItem> self(this);
    IMenuWindow::Destroy();
    // Unanswered: nobody is told, the count is left, the window goes.
    for (Ptr<CUIDialogQuestion>& dialog : m_dialogs)
    {
        if (dialog->m_closed || dialog->CUIWindow::m_destroyed)
            continue;
        // Cut before OnClose, so that closing cannot call OnDialogAnswer on a page already taken
        // down.
        dialog->m_dialogObserver = nullptr;
        dialog->OnClose();
        dialog->Destroy();
    }
    m_dialogs.Clear();
    m_keepChangesQuestion = nullptr;
}
