// The sample dialogs of "ui_sample dialog <kind> [id]": one dialog of each
// kind with fixed arguments, whose answers and values are logged for the
// game-run tests.
#include "engine/editor/UISample.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/system/SystemPaths.h"
#include "engine/console/CVar.h"
#include "engine/sound/SoundEngine.h"
#include "engine/editor/UIDialogChooseSound.h"
#include "engine/editor/UIDialogColor.h"
#include "engine/editor/UIDialogFile.h"
#include "engine/editor/UIDialogValue.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogContainer.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIWindowSkin.h"

#include <cstring>

// Turns a kind string into one open dialog with fixed arguments and sends whatever it reports to
// the log. OpenUISampleDialog tries the families in turn: value, file, sound, colour, then
// questions and the container. The value and file helpers return null for a kind that is not
// theirs, which lets control fall through to the next family. The dialogs share one stateless
// observer, so the id stored in a dialog after it is opened is what tells their log lines apart.
extern CVar VEditorMaterialsTextureLast;

namespace
{
// A long message whose author broke it into paragraphs.
const wchar_t* const SampleQuestion =
    L"This is the sample question of the user interface. Its text is longer than one line of the dialog may be, "
    L"so the dialog breaks it into lines that fit the screen.\n"
    L"The author's own line breaks are kept while the text fits.\n\n"
    L"Answer with Yes or No; Escape answers No.";

// The value dialogs' text: at most this many letters.
constexpr int SampleTextLength = 16;
// Digits, spaces and punctuation are absent. The starting text "abc" keeps to this set and to the
// length limit, so the dialog begins with a value its own rules accept.
const wchar_t* const SampleLetters = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Logs every answer and every report of a value.
class CUISampleDialogObserver final : public CUIDialogObserver
{
public:
    void OnDialogAnswer(int dialogId, int answer) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d answer %d\n", dialogId, answer);
    }
    void OnDialogCancel(int dialogId) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d cancel\n", dialogId);
    }
    // The control must not be null, since the value is read through it. Its simple string form
    // lets one format serve text, numbers and list keys alike.
    void OnDialogValueChanging(int dialogId, Ptr<CUIControl> control) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d value changing '%s'\n", dialogId,
                          control->GetAsSimpleString().c_str());
    }
    void OnDialogValueChanged(int dialogId, Ptr<CUIControl> control) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d value changed '%s'\n", dialogId,
                          control->GetAsSimpleString().c_str());
    }
    void OnDialogFileSelected(int dialogId, String path) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d file '%s'\n", dialogId, path.c_str());
    }
    // This callback carries no dialog id, so the log line has none and two open directory dialogs
    // could not be told apart by it.
    void OnDialogDirectorySelected(String path) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog directory '%s'\n", path.c_str());
    }
    void OnDialogSoundSelected(int dialogId, String name) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d sound '%s'\n", dialogId, name.c_str());
    }
    // The colour is padded to eight hex digits so that a low alpha keeps its leading zeros: alpha
    // 0 with full red prints as 0x00FF0000. The intensity prints without trailing zeros, so
    // 0x80FF0000 at 2.0 gives "0x80FF0000 x 2".
    void OnDialogColorChanging(int dialogId, const ColorHDR& colour) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d colour changing 0x%08X x %g\n", dialogId,
                          colour.m_color, double(colour.m_intensity));
    }
    void OnDialogColorChanged(int dialogId, const ColorHDR& colour) override
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: dialog %d colour changed 0x%08X x %g\n", dialogId,
                          colour.m_color, double(colour.m_intensity));
    }
};
// The dialogs are given this object's address and outlive the call that opens them, so it has to
// have static lifetime; a local observer would leave them a dangling pointer.
CUISampleDialogObserver GUISampleDialogObserver;

// Three keys with captions.
TDynArray<TPair<String, String>> SampleChoices()
{
    TDynArray<TPair<String, String>> choices;
    // The first string of each pair is the key, the second the caption. The choice dialogs
    // preselect by the key "b", so renaming that key here means changing it there too.
    const char* const pairs[][2] = {{"a", "Ash"}, {"b", "Birch"}, {"c", "Cedar"}};
    for (const auto& pair : pairs)
        choices.PushBack(TPair<String, String>{String(pair[0]), String(pair[1])});
    return choices;
}

// The value dialog of that kind, or null.
Ptr<CUIDialogValue> OpenSampleValueDialog(const String& kind)
{
    // Both stay null: the sample dialogs have no parent window and name no skin of their own.
    const Ptr<CUIWindow> parent;
    const Ptr<CUIWindowSkin> skin;
    const auto Float = CUIControl::VALUE_TYPE_FLOAT;
    if (kind == String("value_text"))
    {
        Ptr<CUIDialogValue> dialog =
            CUIDialogs::ChooseValue(parent, UniString(L"Sample name"), UniString(L"Name"),
                                    CUIControl::VALUE_TYPE_STRING, UniString(L"abc"), &GUISampleDialogObserver, skin);
        // The limits are set on the dialog that ChooseValue returns, after "abc" has already been
        // handed over as its starting text.
        dialog->SetTextAllowedChars(UniString(SampleLetters));
        dialog->SetTextMaxLength(SampleTextLength);
        dialog->AllowEmptyValue(false);
        return dialog;
    }
    // The equal bounds -1 and -1 stand for "no range" here, which is why 1.5 can be the starting
    // value although it lies outside them.
    if (kind == String("value_number"))
        return CUIDialogs::ChooseValue(parent, UniString(L"Sample number"), UniString(L"Number"), Float, 1.5f, -1.0f,
                                       -1.0f, &GUISampleDialogObserver, skin);
    if (kind == String("value_range"))
        return CUIDialogs::ChooseValue(parent, UniString(L"Sample range"), UniString(L"Value"), Float, 0.5f, 0.0f, 1.0f,
                                       &GUISampleDialogObserver, skin);
    // Both kinds share the keys and the selection; the comparison passed after the choices is true
    // only for "value_combo" and picks the combo box over the list.
    if (kind == String("value_list") || kind == String("value_combo"))
        return CUIDialogs::ChooseValue(parent, UniString(L"Sample choice"), UniString(L"Wood"), String("b"),
                                       SampleChoices(), kind == String("value_combo"), &GUISampleDialogObserver, 0,
                                       skin);
    // Null is not an error here: it tells the caller to try the next family.
    return Ptr<CUIDialogValue>();
}

String SamplePreferenceFolder()
{
    char folder[1024];
    // The size passed is that of the whole array; were folder turned into a pointer, sizeof would
    // give the pointer's size instead.
    QZSys::GetPrefPath(folder, sizeof(folder));
    return String(folder);
}

// The file dialog of that kind, or null: every one locked inside the data
// or the preference folder.
Ptr<CUIDialogFile> OpenSampleFileDialog(const String& kind)
{
    const Ptr<CUIWindow> parent;
    // The history is passed as the console variable's name, not its current value.
    if (kind == String("file"))
        return CUIDialogs::ChooseFile(parent, VEditorMaterialsTextureLast.GetName(), String(), StringStar, true,
                                      GFileSystem.GetDataFolder(), true, true, &GUISampleDialogObserver);
    if (kind == String("file_roots"))
    {
        TDynArray<String> roots;
        roots.PushBack(GFileSystem.GetDataFolder());
        roots.PushBack(SamplePreferenceFolder());
        return CUIDialogs::ChooseFile(parent, String(), StringStar, true, roots, true, &GUISampleDialogObserver);
    }
    if (kind == String("directory"))
        return CUIDialogs::ChooseDirectory(parent, String(), String(), SamplePreferenceFolder(), true, false,
                                           &GUISampleDialogObserver);
    return Ptr<CUIDialogFile>();
}
} // namespace

bool OpenUISampleDialog(const String& kind, int dialogId)
{
    // The pointer is declared in the condition, so the branch runs only when the helper recognised
    // the kind and a dialog exists to take the id.
    if (Ptr<CUIDialogValue> value = OpenSampleValueDialog(kind))
    {
        value->m_dialogId = dialogId;
        return true;
    }
    if (Ptr<CUIDialogFile> file = OpenSampleFileDialog(kind))
    {
        file->m_dialogId = dialogId;
        return true;
    }
    if (kind == String("sound") || kind == String("reverb"))
    {
        // The events with the first by name preselected and "Clear" (the
        // list comes in the projects' map order, which is not the names'); the
        // reverb presets plain.
        const bool events = kind == String("sound");
        TDynArray<String> names;
        // Only "sound" fills the list. For "reverb" it stays empty, the loop below does nothing
        // and the selection passed on is an empty string.
        if (events)
            GSoundEngine->GetAllEventList(names);
        String selected;
        for (const String& name : names)
        {
            // One pass finds the smallest name, with an empty selection meaning that none is taken
            // yet. For "b", "a", "c" it takes "b", replaces it with "a" and keeps "a". The
            // comparison is by bytes, so capitals sort before small letters.
            if (selected.IsEmpty() || std::strcmp(name.c_str(), selected.c_str()) < 0)
                selected = name;
        }
        CUIDialogs::ChooseSound(Ptr<CUIWindow>(), events ? CHOOSE_SOUND_EVENT : CHOOSE_SOUND_REVERB, selected, events,
                                &GUISampleDialogObserver)
            ->m_dialogId = dialogId;
        return true;
    }
    if (kind == String("colour") || kind == String("colour_ldr"))
    {
        // One flag sets the starting colour and both options, so the two kinds differ in the alpha
        // row and in HDR together.
        const bool hdr = kind == String("colour");
        Ptr<CUIWindow> colour = CUIDialogs::ChooseColor(Ptr<CUIWindow>(), UniString(L"Sample colour"),
                                                        hdr ? ColorHDR(0x80FF0000u, 2.0f) : ColorHDR(0xFF2080C0u, 1.0f),
                                                        hdr, hdr, &GUISampleDialogObserver);
        // ChooseColor returns the dialog as a plain window, while the id is a member of
        // CUIDialogColor. The cast is unchecked and relies on the window really being that type.
        static_cast<CUIDialogColor*>(colour.Get())->m_dialogId = dialogId;
        return true;
    }
    // The remaining kinds share this pointer so that the id is set in one place at the end. Each
    // branch must either fill it or return, because it is dereferenced there without a test.
    Ptr<CUIDialogContainer> opened;
    if (kind == String("question"))
        opened = CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Sample question"), UniString(SampleQuestion),
                                      UniString(L"Yes"), UniString(L"No"), &GUISampleDialogObserver,
                                      Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    else if (kind == String("question1"))
        opened = CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Sample note"),
                                      UniString(L"The sample note has one answer."), UniString(L"Ok"),
                                      &GUISampleDialogObserver, Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    else if (kind == String("question3"))
        opened = CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Sample changes"),
                                      UniString(L"The sample has unsaved changes."), UniString(L"Save"),
                                      UniString(L"Discard"), UniString(L"Cancel"), &GUISampleDialogObserver,
                                      Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    else if (kind == String("container"))
    {
        Ptr<CUIControlLabel> label =
            CUIDialogContainer::PlainLabel(UniString(L"The sample container shows this label."));
        // The empty third caption leaves the container with two buttons, Ok and Cancel.
        opened = CUIDialogs::Container(Ptr<CUIItem>(), UniString(L"Sample container"), Ptr<CUIItem>(label), false,
                                       UniString(L"Ok"), UniString(L"Cancel"), UniString(), &GUISampleDialogObserver,
                                       Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    }
    else
    {
        // Reached only after every family has declined the kind. Returning here also keeps the
        // null pointer from reaching the assignment below.
        GLogSystem.PrintF(nullptr, LOG_WARNING, "UI sample: no dialog '%s'\n", kind.c_str());
        return false;
    }
    opened->m_dialogId = dialogId;
    return true;
}
