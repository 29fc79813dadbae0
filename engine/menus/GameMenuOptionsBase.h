#pragma once
// CGameMenuOptionsBase: the base of every options page. A page is a column
// of rows, most bound to a console variable whose own control
// (CVar::CreateControl) edits it, an optional combo of option sets
// (presets), and a bar of Default, OK, Apply and Cancel. A page's
// constructor adds its rows in display order, then calls Create (or Show),
// which builds everything once.
//
// Each variable row holds three values: the control's (what the player
// sees), applied (what the page last wrote to the variable) and baseline
// (what Cancel and Undo return to). The row's type says when a control's
// value reaches the variable: at once (instant), on Apply (deferred), on
// Apply followed by the page's ApplySession and a keep-changes question
// that undoes the change by itself after 20 seconds (session), or on Apply
// with a notice that a restart is needed (restart). Two value texts of a
// variable are equal by CompareValues. Confirmed values are written to the
// active profile's configuration (CSaveSystem::SaveConfigToFile).
//
// Variables are visited in the order their rows were first added; a record
// stays where it is, so the one AddVar answers stays valid. Rows whose
// variable made no control are left out of everything. A page never leaves
// a dialog of its own behind: Destroy closes the questions and notices it
// opened (counted out, unanswered).
//
// Ownership: the forms manager holds the window from construction to
// Destroy; the menu manager holds the current one; the page holds its
// controls, buttons and open dialogs.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIDialog.h"

#include <deque>

class CVar;
class CUIContainerOrder;
class CUIControlButton;
class CUIControlComboBox;
class CUIDialogQuestion;

class CGameMenuOptionsBase : public IMenuWindow, public CUIItemObserver, public CUIDialogObserver
{
public:
    enum EVarType
    {
        EVT_Instant = 0,     // written as soon as the control changes
        EVT_Deferred = 1,    // written by Apply
        EVT_Session = 2,     // written by Apply, then ApplySession(false) and the keep-changes question
        EVT_SessionFull = 3, // the same with ApplySession(true)
        EVT_Restart = 4,     // written by Apply, then the restart notice
    };

    // The ids of the page's dialogs, given back to OnDialogAnswer.
    enum EDialog
    {
        DialogChangesError = 1,
        DialogKeepChanges = 2,
        DialogRestoreError = 3,
        DialogRestartNeeded = 4,
    };
    // The Action codes.
    enum EAction
    {
        ActionCancel = 0,
        ActionDefault = 1,
        ActionOk = 2,
    };

    static constexpr float KeepChangesSeconds = 20.0f;
    static constexpr float MaxCountdownStep = 0.1f; // a longer frame counts this much
    // Window style and place, the button bar's place.
    static constexpr int PageAlign = 2050;
    static constexpr int ButtonBarAlign = 4098;
    static constexpr int CentredAlign = 2;
    // Combo boxes are at least this much of the viewport height wide.
    static constexpr float ComboWidthFraction = 0.35f;
    static constexpr int ComboRows = 8;
    static constexpr int32_t ButtonMinWidth = 6;

    class CVarInfo
    {
    public:
        EVarType type = EVT_Instant;
        Ptr<CUIControl> control;
        String baseline = StringEmpty;
        String applied = StringEmpty;
        bool readOnly = false;
        int style = 0;
    };

    class COrder
    {
    public:
        // A variable row.
        COrder(const UniString& caption, CVar* var, Ptr<CUIItem> item, int align, bool expand, const UniString& hint);
        // A control row.
        COrder(const UniString& caption, Ptr<CUIItem> item, int align, bool expand);
        // A caption row, or the option-set row.
        COrder(const UniString& caption, bool optionSet);

        UniString caption;
        UniString hint;
        CVar* var = nullptr;
        Ptr<CUIItem> item;
        bool optionSet = false;
        int align = -1;
        bool expand = false;
    };

    using TOptionSet = TMap<CVar*, UniString>;
    using TOptionSets = TMap<UniString, TOptionSet>;

    explicit CGameMenuOptionsBase(const UniString& caption);
    ~CGameMenuOptionsBase() override;

    // --- Rows, before Create ---
    // A variable row captioned by the key's text (indented by the button
    // margin), with the key + "_hint" text as hint where the table has it.
    CVarInfo* AddVar(CVar& var, const String& key, bool indent, EVarType type, int style, Ptr<CUIControl> companion,
                     int align, bool expand);
    // Binds the variable to a control the page places itself.
    CVarInfo* AddVar(CVar& var, EVarType type, Ptr<CUIControl> control);
    void AddControl(const UniString& caption, Ptr<CUIItem> item, int align, bool expand);
    void AddCaption(const UniString& text);
    void AddOptionsSet(const UniString& caption, const TOptionSets& sets, const TDynArray<UniString>& order);
    // Builds the controls and the layout, once.
    void Create();
    // Create, then shown and focused.
    void Show();

    // --- Editing ---
    // True when nothing needed a dialog.
    bool Apply();
    // False when the old session could not be restored (notice open).
    virtual bool Undo();
    // What the menu manager's reset calls: apply and save; never closes.
    void Ok();
    bool Cancel();
    void Action(int code);
    void CheckButtons();
    void CheckOptionsSets();
    void CheckOptionsSetsReadonly();
    void Refresh();
    void Refresh(CVar* var, bool resetValues);
    using CUIWindow::SetReadOnly;
    void SetReadOnly(CVar* var, bool readOnly);
    // The record of a variable, null when the page has no row for it.
    CVarInfo* FindVar(const CVar* var);
    // One step of the keep-changes countdown (Render runs it every frame).
    void UpdateKeepChangesCountdown();

    // --- Window operations ---
    // The page's dialogs are closed after the window's tear-down.
    void Destroy() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool KeyUsable(int key) override;
    bool OnKeyEvent(int key, bool down) override;

    // --- Its own operations, in slot order ---
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnDialogAnswer(int id, int answer) override;
    virtual bool IsChanged() { return false; }
    virtual bool ApplySession(bool) { return true; }
    virtual void SaveChanges();
    virtual void SetDefault() {}
    virtual bool IsDefault() { return true; }
    virtual void VarTempChanged(CVar*, String) {}
    virtual void VarChanged(CVar*) {}
    virtual bool SkipDefault(CVar*) { return false; }
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // The last no-pad notice of the options pages; the UI's shutdown lets
    // it go.
    static void ReleaseNoPadNotice() { m_noPadWindow = nullptr; }

    // --- Fields, in declaration order ---
    Ptr<CUIItem> m_pageItem;
    int m_pageItemAlign = -1;
    UniString m_pageItemCaption;
    TDynArray<COrder> m_rows;
    // The variable map, in the order the variables were first added.
    std::deque<TPair<CVar*, CVarInfo>> m_vars;
    TMap<Ptr<CUIControl>, CVar*, TaggedAllocator<MEMTAG_MAP>, CUIControlPtrLess> m_controlVars;
    bool m_created = false;
    bool m_closeAfterDialog = false;
    bool m_saveAfterDialog = false;
    bool m_rowsScrollable = true;
    bool m_hasDefaultButton = true;
    bool m_restartNeeded = false;
    bool m_applyingOptionSet = false;
    TOptionSets m_optionSets;
    TDynArray<UniString> m_optionSetOrder;
    Ptr<CUIControlComboBox> m_optionSetCombo;
    Ptr<CUIControlButton> m_cancelButton;
    Ptr<CUIControlButton> m_defaultButton;
    Ptr<CUIControlButton> m_okButton;
    Ptr<CUIControlButton> m_applyButton;
    Ptr<CUIControlButton> m_extraButton;
    Ptr<CUIDialogQuestion> m_keepChangesQuestion;
    float m_keepChangesTime = -1.0f;
    Ptr<CUIContainerOrder> m_buttonBar;
    Ptr<CUIItem> m_contentItem;
    TMap<String, Ptr<CUIItem>> m_focusTargets;
    bool m_undoing = false;
    bool m_anyChanged = false;

    static inline Ptr<CUIWindow> m_noPadWindow;

protected:
    // A question or notice of the page's (parent the page, observer the
    // page unless said otherwise), kept until the page is destroyed.
    Ptr<CUIDialogQuestion> OpenDialog(int id, Ptr<CUIItem> parent, const UniString& message, const UniString& answer0,
                                      const UniString& answer1, CUIDialogObserver* observer);
    Ptr<CUIDialogQuestion> OpenNotice(int id, const char* messageKey);
    // Read-only, remembered for the focus, destroyed later, the stack popped.
    void Close();
    // The control's value as the variable's text.
    static String ControlValue(const CVar* var, const CVarInfo& info);

private:
    // The variable's record, found or appended, with its type and both
    // values taken from the variable.
    CVarInfo& Record(CVar& var, EVarType type);
    void CreateRow(COrder& row, CUIContainerOrder& rows, int& applyRows);
    void CreateOptionSetCombo();
    Ptr<CUIControlButton> MakeButton(const char* key, bool readOnly);
    void SaveConfig();
    // After the last question's answer: the changes saved when asked, the
    // buttons checked, then the page closed or its option sets checked.
    void EndAfterDialog();

    TDynArray<Ptr<CUIDialogQuestion>> m_dialogs; // opened by the page, until it is destroyed
    bool m_keepChangesFormatChecked = false;
    bool m_keepChangesFormatFits = true;
};

// Whether two value texts of the variable count as one value: floats
// within 0.0001 after both are snapped down to the step, every other type
// as texts.
bool CompareValues(const CVar* var, const String& a, const String& b);
bool CompareValues(const CVar* var, const UniString& a, const UniString& b);
