// The chooser controls' shared row: the image buttons, the field, the row
// while read-only and the history picks.
#include "engine/editor/UIChooserParts.h"

#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"

#include <cstring>

namespace
{
constexpr float ChooserButtonPadding = 2.0f;
constexpr int ChooserAlignField = EUA_FillHorizontal | EUA_Middle;
} // namespace

Ptr<CUIControlButton> GChooserImageButton(const char* image, const char* readOnlyImage, CUIItemObserver* observer)
{
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(), false));
    button->SetImage(String(image), String(readOnlyImage), String());
    button->m_margin = ChooserButtonPadding;
    button->m_customMargin = true;
    button->SetObserver(observer);
    return button;
}

// The version is raised only when a gap really changes, so calling this again with the same skin
// spacing leaves the row as it was.
void GChooserSetSpacing(CUIContainerOrder& row)
{
    const float spacing = CUIForms::DefaultSpacing(row.GetSkin());
    if (row.m_columnGap != spacing || row.m_rowGap != 0.0f)
    {
        row.m_columnGap = spacing;
        row.m_rowGap = 0.0f;
        row.SetNewVersion();
    }
}

// With a history variable the field is one of two combos that report to observer. Without one it
// is a read-only line edit, and observer is not used.
Ptr<CUIControl> GChooserField(CVar* history, CUIItemObserver* observer, bool lineCombo)
{
    if (history && lineCombo)
        return Ptr<CUIControl>(GHistoryCreateLineCombo(*history, observer, true).Get());
    if (history)
        return Ptr<CUIControl>(GHistoryCreateCombo(*history, observer, true).Get());
    Ptr<CUIControl> field(new CUIControlLineEdit(UniString(), -1));
    field->SetReadOnly(true);
    return field;
}

Ptr<CUIControl> GChooserNameField(CVar* history, CUIItemObserver* observer, const String& name)
{
    // No observer is passed yet, so the SetValue below cannot reach it as if the user had picked
    // something. It is attached afterwards, and only when there is a history.
    Ptr<CUIControl> field = GChooserField(history, nullptr, true);
    field->SetValue(UniString::FromString(name));
    if (history)
    {
        field->SetObserver(observer);
        // An empty name is not entered into the history. Otherwise the text is read back from the
        // field, so the history gets what the field holds.
        if (!name.IsEmpty())
            GHistorySetOpened(*history, field->GetAsString().ToString(), field);
    }
    return field;
}

void GChooserAddFieldAndBrowse(CUIContainerOrder& row, const Ptr<CUIControl>& field,
                               const Ptr<CUIControlButton>& browse)
{
    row.Add(Ptr<CUIItem>(field), UniString(), UIChooserRow::NextPosition, ChooserAlignField, true);
    row.Add(Ptr<CUIItem>(browse), UniString(), UIChooserRow::NextPosition, UIChooserRow::AlignDefault, false);
}

Ptr<CUIControlButton> GChooserAddBrowseRow(CUIContainerOrder& row, const Ptr<CUIControl>& field,
                                           CUIItemObserver* observer, bool limitWidth)
{
    Ptr<CUIControlButton> browse = GChooserImageButton("icon_find", "icon_find_ro", observer);
    // As with the spacing, the version changes only when the width limit does.
    if (limitWidth && browse->m_maxWidth != UIChooserRow::BrowseMaxWidth)
    {
        browse->m_maxWidth = UIChooserRow::BrowseMaxWidth;
        browse->SetNewVersion();
    }
    GChooserAddFieldAndBrowse(row, field, browse);
    return browse;
}

Ptr<CUIControlButton> GChooserAddClearButton(CUIContainerOrder& row, CUIItemObserver* observer)
{
    Ptr<CUIControlButton> clear = GChooserImageButton("icon_trash", "icon_trash_ro", observer);
    row.Add(Ptr<CUIItem>(clear), UniString(), UIChooserRow::NextPosition, UIChooserRow::AlignCentredVertically, false);
    return clear;
}

Ptr<CUIControlButton> GChooserAddOpenButton(CUIContainerOrder& row, CUIItemObserver* observer)
{
    Ptr<CUIControlButton> open = GChooserImageButton("icon_open", "icon_open_ro", observer);
    row.Add(Ptr<CUIItem>(open), UniString(), UIChooserRow::NextPosition, UIChooserRow::AlignDefault, false);
    return open;
}

void GChooserShow(CUIControl& chooser, CUIControl* field, const UniString& shown,
                  std::initializer_list<CUIControlButton*> valueButtons)
{
    if (field)
        field->SetValue(shown);
    // The chooser's own value decides, not the shown text, which may differ from it. The buttons
    // that act on a value are read-only while there is none.
    const bool empty = chooser.GetAsString().IsEmpty();
    for (CUIControlButton* button : valueButtons)
        if (button)
            button->SetReadOnly(empty);
}

String GChooserWithoutRoot(const String& path, const String* roots, uint32_t count, bool lock)
{
    if (!lock)
        return path;
    // The order of roots matters: the first one that occurs anywhere in the path is replaced, and
    // the others are not tried.
    for (uint32_t i = 0; i < count; ++i)
        if (std::strstr(path.c_str(), roots[i].c_str()))
            return path.ReplaceF(roots[i], StringEmpty, 0);
    return path;
}

void GChooserStore(CUIControl& chooser, const UniString& value)
{
    // The value is stored before ValueChanged, so that whoever reacts to the change reads the new
    // text.
    chooser.RawSetString(value);
    chooser.ValueChanged();
}

void GChooserReadOnlyChanged(CUIContainerOrder& row, bool readOnly, CUIControl& field,
                             std::initializer_list<CUIControlButton*> buttons)
{
    // A line edit is the field GChooserField makes when there is no history, and it stays
    // read-only even when the chooser becomes editable.
    const bool plainEdit = dynamic_cast<CUIControlLineEdit*>(&field) != nullptr;
    field.SetReadOnly(readOnly || plainEdit);
    for (CUIControlButton* button : buttons)
    {
        if (!button)
            continue;
        // Holds a reference of its own while the row gives up or takes the button.
        const Ptr<CUIItem> item(button);
        // The HasChild tests let the same state be set twice: a button is not removed when absent,
        // nor added a second time.
        if (readOnly && row.HasChild(item))
            row.Remove(item);
        else if (!readOnly && !row.HasChild(item))
            row.Add(item, UIChooserRow::AlignDefault, UIChooserRow::NextPosition, false);
    }
}

bool GChooserFieldPicked(const String& historyVariable, const Ptr<CUIControl>& field, UniString& text)
{
    // With no such history variable, text is left untouched and the caller stores nothing.
    CVar* history = GHistoryFindVar(historyVariable);
    if (!history)
        return false;
    text = field->GetAsString();
    GHistorySetOpened(*history, text.ToString(), field);
    return true;
}

// Handles the two sources that choosers share. The result tells whether source was one of them, so
// on false the caller goes on to its other buttons.
bool GChooserClearOrPick(CUIControl& chooser, const Ptr<CUIControl>& source, const Ptr<CUIControlButton>& clear,
                         const Ptr<CUIControl>& field, const String& historyVariable)
{
    if (clear && source == Ptr<CUIControl>(clear))
    {
        GChooserStore(chooser, UniString());
        return true;
    }
    if (!field || !(source == field))
        return false;
    UniString text;
    // A pick without a history variable changes nothing but still counts as handled.
    if (GChooserFieldPicked(historyVariable, field, text))
        GChooserStore(chooser, text);
    return true;
}

void GChooserDestroyChildren(std::initializer_list<CUIControl*> children)
{
    // Null entries and children already destroyed are passed over, so the list may name optional
    // buttons, and a repeated call does not destroy a child twice.
    for (CUIControl* child : children)
        if (child && !child->m_destroyed)
            child->Destroy();
}
