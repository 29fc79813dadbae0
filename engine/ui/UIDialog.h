#pragma once
// The modal dialog protocol. Every dialog window carries CUIDialog as its
// first base, before CUIWindow and CUIItemObserver, so that constructing it
// counts the dialog in CUIDialogs::m_dialogsActive before its window
// exists; the game menu manager pushes no menu while the count is not 0.
// A dialog leaves the count once, at its first OnClose or else in its
// destructor. Its answer goes to a CUIDialogObserver given to its opener,
// the dialog's id first; the observer is not owned and must outlive the
// dialog. A dialog answers in one fixed order: close the count, call the
// observer, queue itself with DestroyLater; one destroyed unanswered tells
// its observer nothing.
//
// CUIDialogs holds the count and one static opener per kind of dialog. An
// opener only constructs the dialog (whose constructor registers, shows,
// focuses and makes modal its window) and returns it; the forms manager
// keeps it alive when the caller drops the Ptr.
//
// Thread-safety: main thread only; the count is a plain integer.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

class CUIControl;
class CUIDialogChooseSound;
class CUIDialogContainer;
class CUIDialogFile;
class CUIDialogQuestion;
class CUIDialogValue;
class CUIItem;
class CUIWindow;
class CUIWindowSkin;
class ColorHDR;

// The lists the sound choice dialog shows; other values (an int underneath)
// list nothing.
enum EUIChooseSoundType : int
{
    CHOOSE_SOUND_EVENT = 0,
    CHOOSE_SOUND_REVERB = 1,
};

// Hears the dialogs' results; every operation is empty by default.
class CUIDialogObserver
{
public:
    virtual void OnDialogFileSelected(int, String) {}
    virtual void OnDialogDirectorySelected(String) {}
    virtual void OnDialogCancel(int) {}
    virtual void OnDialogAnswer(int, int) {}
    virtual void OnDialogSoundSelected(int, String) {}
    virtual void OnDialogColorChanged(int, const ColorHDR&) {}
    virtual void OnDialogColorChanging(int, const ColorHDR&) {}
    virtual void OnDialogValueChanged(int, Ptr<CUIControl>) {}
    virtual void OnDialogValueChanging(int, Ptr<CUIControl>) {}

protected:
    ~CUIDialogObserver() = default;
};

// The plain base of every dialog: its id and its share of the count.
class CUIDialog
{
public:
    CUIDialog();
    CUIDialog(const CUIDialog&) = delete;
    CUIDialog& operator=(const CUIDialog&) = delete;

    // Leaves the count; only the first call counts.
    void OnClose();

    // Told to the observer; the opener's caller may set it. (CUIItem::m_id is
    // the item's own id text.)
    int32_t m_dialogId = -1;
    bool m_closed = false; // counted out of m_dialogsActive

protected:
    // The dialog's window torn down, then the focus back to the parent
    // window unless that is being destroyed too; the parent let go. The
    // caller holds a reference to the window: the forms manager may hold
    // the last one, which the tear-down drops.
    static void DestroyWindow(CUIWindow& window, Ptr<CUIWindow>& parent);
    // Leaves the count unless OnClose did. Dialogs are deleted through their
    // window's reference count, never through this base.
    ~CUIDialog();
};

class CUIDialogs
{
public:
    // The colour dialog: a full colour picker above Cancel and Ok
    // (engine/editor/UIDialogColor.h).
    static Ptr<CUIWindow> ChooseColor(Ptr<CUIWindow> parent, const UniString& caption, const ColorHDR& colour,
                                      bool alphaRow, bool intensityRow, CUIDialogObserver* observer);
    // The container dialog: the content above up to three answers (empty
    // ones give no button), the button row of fixed height when asked.
    static Ptr<CUIDialogContainer> Container(Ptr<CUIItem> refocusItem, const UniString& caption, Ptr<CUIItem> content,
                                             bool fixedButtonRow, const UniString& answer0, const UniString& answer1,
                                             const UniString& answer2, CUIDialogObserver* observer,
                                             Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem);
    // The question dialog: the message fitted to the screen above up to
    // three answers.
    static Ptr<CUIDialogQuestion> Question(Ptr<CUIItem> refocusItem, const UniString& caption, const UniString& message,
                                           const UniString& answer0, const UniString& answer1, const UniString& answer2,
                                           CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin,
                                           Ptr<CUIItem> extraItem);
    // The one-answer question: Escape does not answer.
    static Ptr<CUIDialogQuestion> Question(Ptr<CUIItem> refocusItem, const UniString& caption, const UniString& message,
                                           const UniString& answer0, CUIDialogObserver* observer,
                                           Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem);
    // The two-answer question: Escape answers 1.
    static Ptr<CUIDialogQuestion> Question(Ptr<CUIItem> refocusItem, const UniString& caption, const UniString& message,
                                           const UniString& answer0, const UniString& answer1,
                                           CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin,
                                           Ptr<CUIItem> extraItem);

    // The value dialog asking for a number (minimum and maximum both -1: no
    // slider), a text, or a choice among key and caption pairs
    // (engine/editor/UIDialogValue.h).
    static Ptr<CUIDialogValue> ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                                           CUIControl::EValueType type, float value, float minimum, float maximum,
                                           CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin);
    static Ptr<CUIDialogValue> ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                                           CUIControl::EValueType type, const UniString& text,
                                           CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin);
    static Ptr<CUIDialogValue> ChooseValue(Ptr<CUIWindow> parent, const UniString& caption, const UniString& label,
                                           const String& selected, const TDynArray<TPair<String, String>>& items,
                                           bool comboBox, CUIDialogObserver* observer, int visibleRows,
                                           Ptr<CUIWindowSkin> skin);

    // The file dialog (engine/editor/UIDialogFile.h): over one directory,
    // over a list of roots, or over one directory with a history; and the
    // directory dialog, with a history.
    static Ptr<CUIDialogFile> ChooseFile(Ptr<CUIWindow> parent, String defaultPath, String mask, bool allowNewName,
                                         String directory, bool lockDirectories, bool hideLockedPart,
                                         CUIDialogObserver* observer);
    static Ptr<CUIDialogFile> ChooseFile(Ptr<CUIWindow> parent, String defaultPath, String mask, bool allowNewName,
                                         TDynArray<String> roots, bool hideLockedPart, CUIDialogObserver* observer);
    static Ptr<CUIDialogFile> ChooseFile(Ptr<CUIWindow> parent, String historyVariable, String defaultPath, String mask,
                                         bool allowNewName, String directory, bool lockDirectories, bool hideLockedPart,
                                         CUIDialogObserver* observer);
    static Ptr<CUIDialogFile> ChooseDirectory(Ptr<CUIWindow> parent, String historyVariable, String defaultPath,
                                              String directory, bool lockDirectories, bool hideLockedPart,
                                              CUIDialogObserver* observer);

    // The sound choice dialog over the sound events or the reverb presets
    // (engine/editor/UIDialogChooseSound.h).
    static Ptr<CUIDialogChooseSound> ChooseSound(Ptr<CUIWindow> parent, EUIChooseSoundType type, String selected,
                                                 bool allowClear, CUIDialogObserver* observer);

    // Dialogs constructed and not yet closed or deleted.
    static inline int32_t m_dialogsActive = 0;
};
