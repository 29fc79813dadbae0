// The UI sample's editor controls, bound to values of their own.
#include "engine/editor/UISampleEditorControls.h"

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIContainerOrder.h"

#include <cstdint>

namespace
{
// The values the sample's controls are bound to.
float GSampleEditorFloat = 2.5f;
int32_t GSampleEditorInt = 40;
uint32_t GSampleEditorUnsigned = 128;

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
    return Ptr<CUIContainer>(content);
}
