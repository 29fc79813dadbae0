#pragma once
// What the chooser controls share: one row of a name or path field and
// image buttons, whose field is a history combo (or edit combo) when a
// history variable exists and otherwise a read-only line edit; the row
// while read-only and back; the field's picks recorded in the history.
//
// Thread-safety: main thread only.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/editor/UIComposite.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"

#include <cstdint>
#include <initializer_list>

// The row's cells: the grid's default alignment, centred vertically (the
// horizontal part the default), the next free position, and the browse
// button's width limit in heights of its font.
namespace UIChooserRow
{
constexpr int AlignDefault = -1;
constexpr int AlignCentredVertically = EUA_Middle;
constexpr int NextPosition = -1;
constexpr int32_t BrowseMaxWidth = 3;
} // namespace UIChooserRow

class CUIControl;
class CUIItemObserver;
class CVar;

CVar* GHistoryFindVar(const String& name);

// An image button without a caption, padding 2, heard by observer.
Ptr<CUIControlButton> GChooserImageButton(const char* image, const char* readOnlyImage, CUIItemObserver* observer);
// The skin's spacing between the row's columns, none between rows.
void GChooserSetSpacing(CUIContainerOrder& row);
// With a history: its combo box, or its edit combo when lineCombo is set
// (both read-only while the history is empty). Without one: a read-only
// line edit that reports to nobody.
Ptr<CUIControl> GChooserField(CVar* history, CUIItemObserver* observer, bool lineCombo);
// The name field of a chooser that starts with a name: GChooserField with
// the line combo, holding the name; with a history a non-empty name is
// recorded in it as opened. The chooser under construction is not yet
// owned, so the field hears it only afterwards: a report to it now would
// take and drop the first reference to it.
Ptr<CUIControl> GChooserNameField(CVar* history, CUIItemObserver* observer, const String& name);
// The field first (filling its column, centred vertically, the only
// expandable column), then the browse button with the default alignment.
void GChooserAddFieldAndBrowse(CUIContainerOrder& row, const Ptr<CUIControl>& field,
                               const Ptr<CUIControlButton>& browse);
// The clear button's press (the value emptied and reported) or a change of
// the field (its text stored as GChooserFieldPicked gives it); false for
// any other source.
bool GChooserClearOrPick(CUIControl& chooser, const Ptr<CUIControl>& source, const Ptr<CUIControlButton>& clear,
                         const Ptr<CUIControl>& field, const String& historyVariable);
// Each of the children not yet destroyed (buttons taken out of the row
// are no children of it) torn down.
void GChooserDestroyChildren(std::initializer_list<CUIControl*> children);
// A chooser's parts, after its own tear-down: each not yet destroyed torn
// down, then every reference let go.
template <class... TParts>
void GChooserReleaseParts(TParts&... parts)
{
    GChooserDestroyChildren({parts.Get()...});
    ((parts = nullptr), ...);
}
// GChooserAddFieldAndBrowse with a new browse button (the find image, heard
// by observer; at most BrowseMaxWidth heights of its font wide when
// limitWidth is set); the browse button.
Ptr<CUIControlButton> GChooserAddBrowseRow(CUIContainerOrder& row, const Ptr<CUIControl>& field,
                                           CUIItemObserver* observer, bool limitWidth);
// A clear button (the trash image, centred vertically) at the row's end.
Ptr<CUIControlButton> GChooserAddClearButton(CUIContainerOrder& row, CUIItemObserver* observer);
// An open button (the open image, the default alignment) at the row's end.
Ptr<CUIControlButton> GChooserAddOpenButton(CUIContainerOrder& row, CUIItemObserver* observer);
// Every frame, once the value is re-read from its binding: the shown text
// into the field (which reports only a change), and each of the buttons
// read-only exactly while the value is empty.
void GChooserShow(CUIControl& chooser, CUIControl* field, const UniString& shown,
                  std::initializer_list<CUIControlButton*> valueButtons);
// With lock set, the path with the first of the roots that occurs in it
// (exact letter case) removed at every occurrence; else the path itself.
String GChooserWithoutRoot(const String& path, const String* roots, uint32_t count, bool lock);
// The chooser's value set and reported.
void GChooserStore(CUIControl& chooser, const UniString& value);
// The field read-only with the row, and always when it is a plain line
// edit; the buttons out of the row while read-only, back at its end (in
// the given order, default alignment) when editable.
void GChooserReadOnlyChanged(CUIContainerOrder& row, bool readOnly, CUIControl& field,
                             std::initializer_list<CUIControlButton*> buttons);
// A change of the field with the history variable present: the field's
// text recorded as opened, and true with it in text. False without a
// history variable (the change is ignored).
bool GChooserFieldPicked(const String& historyVariable, const Ptr<CUIControl>& field, UniString& text);
// A chooser's Destroy: its composite's tear-down once (the chooser held
// meanwhile, since the window may drop the last reference), then its parts'.
template <class TChooser, class... TParts>
void GChooserDestroy(TChooser& chooser, TParts&... parts)
{
    if (chooser.CUIItem::m_destroyed)
        return;
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(&chooser));
    chooser.TUIComposite<CUIContainerOrder>::Destroy();
    GChooserReleaseParts(parts...);
}
// A chooser's Render: the value re-read from its binding, shown as
// GChooserShow does, then the grid drawn.
template <class TChooser>
void GChooserRender(TChooser& chooser, CUIControl* field, const UniString& shown,
                    std::initializer_list<CUIControlButton*> valueButtons, Vec2 position, Vec2 size, Rect* clip)
{
    chooser.RefreshValue();
    GChooserShow(chooser, field, shown, valueButtons);
    chooser.CUIContainerGrid::Render(position, size, clip);
}
// A name chooser's row begun (the template and sound choosers): input taken
// while read-only, the name as the value, the history variable kept, the
// name field (GChooserNameField) and the browse button.
template <class TChooser>
void GChooserBeginNameRow(TChooser& chooser, const String& name, const String& historyVariable)
{
    chooser.m_inputWhenReadOnly = true;
    chooser.RawSetString(UniString::FromString(name));
    chooser.m_historyVariable = historyVariable;
    GChooserSetSpacing(chooser);
    chooser.m_nameField = GChooserNameField(GHistoryFindVar(historyVariable), &chooser, name);
    chooser.m_browseButton = GChooserAddBrowseRow(chooser, chooser.m_nameField, &chooser, false);
}
