// The UI sample's editor controls, bound to values of their own.
#include "engine/editor/UISampleEditorControls.h"

#include "core/base/String.h"
#include "core/files/FileSystem.h"
#include "core/base/UniString.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIControlColorPicker.h"
#include "engine/editor/UIControlDirectoryChooser.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIControlFileChooser.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/editor/UIControlSoundChooser.h"
#include "engine/editor/UIControlTemplateChooser.h"
#include "engine/editor/UIControlTextArea.h"
#include "engine/editor/UIControlTree.h"
#include "engine/editor/UIControlVector.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

extern CVar VEditorMaterialsTextureLast;

namespace
{
// The values the sample's controls are bound to.
float GSampleEditorFloat = 2.5f;
int32_t GSampleEditorInt = 40;
uint32_t GSampleEditorUnsigned = 128;
String GSampleEditorFile;

Ptr<CUIControlLineEditWithSlider> SampleEditorRow(CUIControl::EValueType type, float minimum, float maximum,
                                                  bool vertical, const char* id, CUIItemObserver* observer)
{
    Ptr<CUIControlLineEditWithSlider> row(
        new CUIControlLineEditWithSlider(type, 0.0f, minimum, maximum, vertical, -1, -1, false));
    row->SetId(String(id));
    row->SetObserver(observer);
    return row;
}

// --- Vectors and colour pickers ---

Vec3 GSampleEditorVector(1.0f, -2.5f, 4.0f);
Vec3 GSampleEditorVectorCopy(0.0f, 0.0f, 0.0f);
Vec2 GSampleEditorPair(0.5f, 0.25f);
uint32_t GSampleEditorColour = 0xC04080FFu;
uint32_t GSampleEditorSimpleColour = 0xFF20C040u;

// Logs the vectors' components and the pickers' colours (their values are
// not one number the shared observer could print).
class CSampleVectorObserver final : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override
    {
        const char* id = control->m_id.c_str();
        if (const CUIControlVector* vector = dynamic_cast<const CUIControlVector*>(control.Get()))
        {
            const String value = vector->m_vec2   ? String::FromVec(*vector->m_vec2)
                                 : vector->m_vec3 ? String::FromVec(*vector->m_vec3)
                                                  : String::FromVec(*vector->m_vec4);
            GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: value of '%s': %s\n", id, value.c_str());
            return;
        }
        uint32_t colour = 0;
        control->GetValueToUInt(colour, false);
        GLogSystem.PrintF(nullptr, LOG_INFO, "UI sample: value of '%s': 0x%08X\n", id, colour);
    }
};
CSampleVectorObserver GSampleVectorObserver;

// With sliders the components stand one under another, so that the row
// fits the window.
template <class TVector>
Ptr<CUIControlVector> SampleVector(int count, bool sliders, TVector* bound, const char* id)
{
    const Vec2 ranges[] = {Vec2(-10.0f, 10.0f), Vec2(-10.0f, 10.0f), Vec2(-10.0f, 10.0f)};
    Ptr<CUIControlVector> vector(
        new CUIControlVector(count, 4, sliders, -1, true, sliders, sliders ? ranges : nullptr));
    vector->Bind(bound);
    vector->SetId(String(id));
    vector->SetObserver(&GSampleVectorObserver);
    return vector;
}

// Two Vec3 rows (the first with sliders over -10 to 10), a Vec2 row, a full
// picker with alpha and HDR and a simple picker with a label under it (the
// pickers without a caption: they need the window's width).
void AddSampleVectorsAndPickers(CUIContainerOrder& content)
{
    content.Add(Ptr<CUIItem>(SampleVector(3, true, &GSampleEditorVector, "editor vector")), UniString(L"Vector"), -1,
                false);
    content.Add(Ptr<CUIItem>(SampleVector(3, false, &GSampleEditorVectorCopy, "editor vector copy")),
                UniString(L"Copy to"), -1, false);
    content.Add(Ptr<CUIItem>(SampleVector(2, false, &GSampleEditorPair, "editor pair")), UniString(L"Pair"), -1, false);

    Ptr<CUIControlColorPicker> picker(new CUIControlColorPicker(true, true, ColorHDR(GSampleEditorColour, 1.5f)));
    picker->Bind(&GSampleEditorColour);
    picker->SetId(String("editor colour"));
    picker->SetObserver(&GSampleVectorObserver);
    content.Add(Ptr<CUIItem>(picker), UniString(), -1, false);

    Ptr<CUIControlLabel> note(new CUIControlLabel(UniString(L"Circle and alpha"), 0u, 1, -1, true));
    Ptr<CUIControlColorPickerSimple> simple(
        new CUIControlColorPickerSimple(ColorHDR(GSampleEditorSimpleColour, 1.0f), Ptr<CUIItem>(note)));
    simple->Bind(&GSampleEditorSimpleColour);
    simple->SetId(String("editor simple colour"));
    simple->SetObserver(&GSampleVectorObserver);
    content.Add(Ptr<CUIItem>(simple), UniString(), -1, false);
}
// --- The directory, template and sound choosers ---

String GSampleEditorDirectory("scripts\\");
String GSampleEditorTemplate("sample");
String GSampleEditorMissingTemplate("nosuch");
String GSampleEditorSound;
String GSampleEditorReverb;

// Binds control to value and lets the sample's observer log it under id.
template <class TChooser>
Ptr<CUIItem> SampleChooser(TChooser* chooser, String* value, const char* id, CUIItemObserver* observer)
{
    chooser->Bind(value);
    chooser->SetId(String(id));
    chooser->SetObserver(observer);
    return Ptr<CUIItem>(static_cast<CUIContainer*>(chooser));
}

void AddSampleChoosers(CUIContainerOrder& content, CUIItemObserver* observer)
{
    // No history: its rewrite would reach the texture history the file
    // chooser shares.
    content.Add(SampleChooser(new CUIControlDirectoryChooser(String(), GFileSystem.GetDataFolder(), true, true, true),
                              &GSampleEditorDirectory, "editor directory", observer),
                UniString(L"Directory"), -1, false);
    content.Add(SampleChooser(new CUIControlTemplateChooser(GSampleEditorTemplate, String(), true, String()),
                              &GSampleEditorTemplate, "editor template", observer),
                UniString(L"Template"), -1, false);
    content.Add(SampleChooser(new CUIControlTemplateChooser(GSampleEditorMissingTemplate, String(), true, String()),
                              &GSampleEditorMissingTemplate, "editor missing template", observer),
                UniString(L"No template"), -1, false);
    content.Add(SampleChooser(new CUIControlSoundChooser(CHOOSE_SOUND_EVENT, GSampleEditorSound, String()),
                              &GSampleEditorSound, "editor sound", observer),
                UniString(L"Sound"), -1, false);
    content.Add(SampleChooser(new CUIControlSoundChooser(CHOOSE_SOUND_REVERB, GSampleEditorReverb, String()),
                              &GSampleEditorReverb, "editor reverb", observer),
                UniString(L"Reverb"), -1, false);
}

// --- The text area and the tree ---

String GSampleEditorNotes("Notes");

// A text area of 4 rows of 30 columns bound to a text, and a tree of three
// nested items; the observer hears the text at the focus loss and the
// selected item's id.
void AddSampleTextAreaAndTree(CUIContainerOrder& content, CUIItemObserver* observer)
{
    Ptr<CUIControlTextArea> notes(new CUIControlTextArea(4, 30));
    notes->Bind(&GSampleEditorNotes);
    notes->SetId(String("editor notes"));
    notes->SetObserver(observer);
    content.Add(Ptr<CUIItem>(static_cast<CUIContainer*>(notes.Get())), UniString(L"Notes"), -1, false);

    Ptr<CUIControlTree> tree(new CUIControlTree);
    const int32_t level = tree->AddItem(String("level"), -1);
    const int32_t room = tree->AddItem(String("room"), level);
    tree->AddItem(String("crate"), room);
    tree->SetId(String("editor tree"));
    tree->SetObserver(observer);
    content.Add(Ptr<CUIItem>(static_cast<CUIContainer*>(tree.Get())), UniString(L"Tree"), -1, false);
}
} // namespace

Ptr<CUIContainer> SampleEditorControls(CUIItemObserver* observer)
{
    Ptr<CUIContainerOrder> content(new CUIContainerOrder);
    Ptr<CUIControlLineEditWithSlider> real =
        SampleEditorRow(CUIControl::VALUE_TYPE_FLOAT, 0.0f, 10.0f, false, "editor float", observer);
    real->Bind(&GSampleEditorFloat);
    Ptr<CUIControlLineEditWithSlider> whole =
        SampleEditorRow(CUIControl::VALUE_TYPE_INT, 0.0f, 100.0f, true, "editor int", observer);
    whole->Bind(&GSampleEditorInt);
    Ptr<CUIControlLineEditWithSlider> count =
        SampleEditorRow(CUIControl::VALUE_TYPE_UINT, 0.0f, 255.0f, false, "editor unsigned", observer);
    count->Bind(&GSampleEditorUnsigned);
    content->Add(Ptr<CUIItem>(real), UniString(L"Float"), -1, false);
    content->Add(Ptr<CUIItem>(whole), UniString(L"Integer"), -1, false);
    content->Add(Ptr<CUIItem>(count), UniString(L"Unsigned"), -1, false);
    // A path typed or picked from the history, and a file below the data
    // folder as the property grid chooses one.
    Ptr<CUIControlEditCombo> recent(new CUIControlEditCombo(UniString(), VEditorMaterialsTextureLast.GetName()));
    recent->SetId(String("editor combo"));
    recent->SetObserver(observer);
    Ptr<CUIControlFileChooser> file(new CUIControlFileChooser(
        VEditorMaterialsTextureLast.GetName(), GFileSystem.GetDataFolder(), true, true, StringStar, true, true, false));
    file->Bind(&GSampleEditorFile);
    file->SetId(String("editor file"));
    file->SetObserver(observer);
    content->Add(Ptr<CUIItem>(recent), UniString(L"Recent"), -1, false);
    content->Add(Ptr<CUIItem>(file), UniString(L"File"), -1, false);
    AddSampleVectorsAndPickers(*content);
    AddSampleChoosers(*content, observer);
    AddSampleTextAreaAndTree(*content, observer);
    return Ptr<CUIContainer>(content);
}
