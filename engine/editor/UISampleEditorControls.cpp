// The UI sample's editor controls, bound to values of their own.
#include "engine/editor/UISampleEditorControls.h"

#include "core/base/String.h"
#include "core/files/FileSystem.h"
#include "core/base/UniString.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIControlFileChooser.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIContainerOrder.h"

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
    return Ptr<CUIContainer>(content);
}
