// The catalogue of the control classes: the table against the classes'
// own answers (names, kinds, value types, focus rules, stretching), the
// kind names, the label's and the button's fixed operations, and each
// class's teardown: what Destroy gives back and the order in which the
// destructor releases the members.
#include "engine/resource/TextureRes.h"
#include "engine/editor/UIControlTextArea.h"
#include "engine/editor/UIControlVector.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlCatalogue.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlProperties.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/ColorHDR.h"
#include "engine/editor/UIControlColorPicker.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlColorCurve.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlIndicators.h"
#include "engine/ui/UIControlSimpleCurveEditor.h"
#include "engine/ui/UIControlSimpleTree.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/PropertyGridTestSupport.h"
#include "tests/engine/ui/UIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using ControlCatalogue = TUIWindowFixture<>;
using EFocus = EControlFocusRule;

// Every release of a recording member, by name, in order.
std::vector<std::string> GReleases;

// An item of a given class that logs its name when it goes.
template <class TBase>
class TRecording : public TBase
{
public:
    // Hands the remaining arguments on to the base, so one template serves windows, pickers,
    // buttons and plain items with their differing constructors.
    template <class... A>
    explicit TRecording(const char* name, A&&... arguments)
        : TBase(std::forward<A>(arguments)...)
        , m_name(name)
    {
    }
    // A derived destructor's body runs before the base's, so an owner is logged ahead of whatever
    // its own members release.
    ~TRecording() override { GReleases.push_back(m_name); }
    // Just the pointer is kept: the text has to outlive the item, as the string literals here do.
    const char* m_name;
};

// A recording window that the forms manager no longer holds, so that the
// member holding it gives the last reference.
Ptr<CUIWindow> RecordingWindow(const char* name)
{
    Ptr<CUIWindow> window(new TRecording<CUIWindow>(name, UniString::FromString(name)));
    window->Destroy();
    return window;
}

// A concrete item with a single override. It stands as a parent where a test needs an item without
// further behaviour.
class CPlainItem : public CUIItem
{
public:
    bool IsSingleControl() override { return true; }
};

// A control that overrides nothing it need not.
class CBareControl : public CUIControl
{
public:
    // The base class is not made by itself, since the kind is left to its subclasses. This one
    // answers an empty kind and lets the base's other answers show.
    CBareControl()
        : CUIControl(ValueTypeNone)
    {
    }
    String GetControlType() override { return String(); }
};

TEST_F(ControlCatalogue, TheTableHoldsEveryClassWithItsNameKindValueTypeAndRules)
{
    struct SRow
    {
        const char* m_class;
        // Some classes do not answer their own C++ name: CUIControlNoScrollTextArea says
        // "CUIControlTextArea" and CUIControlColorCurve says "CUIControlColorCurveBar". Code that
        // compares this text would stop matching if the two names were made equal.
        const char* m_className;
        const char* m_controlType; // null: the base, which has none
        // Plain numbers and not enumerators, so that a reordered enumeration of value types fails
        // here too.
        int m_valueType;
        EFocus m_focus;
        bool m_expandable;
    };
    const SRow expected[] = {
        {"CUIControl", "CUIControl", nullptr, 5, EFocus::Always, false},
        {"CUIControlLabel", "CUIControlLabel", "controlLabel", 0, EFocus::FocusableFlag, false},
        {"CUIControlNoScrollTextArea", "CUIControlTextArea", "controlTextArea", 0, EFocus::Always, false},
        {"CUIControlLineEdit", "CUIControlLineEdit", "controlLineEdit", 0, EFocus::UnlessDisplayOnly, false},
        {"CUIControlCheckBox", "CUIControlCheckBox", "controlCheckBox", 4, EFocus::UnlessReadOnly, false},
        {"CUIControlSlider", "CUIControlSlider", "controlSlider", 3, EFocus::UnlessReadOnly, true},
        {"CUIControlListBox", "CUIControlListBox", "controlListBox", 0, EFocus::Always, false},
        {"CUIControlComboBox", "CUIControlComboBox", "controlComboBox", 0, EFocus::FocusableUnlessReadOnly, false},
        {"CUIControlButton", "CUIControlButton", "controlButton", 0, EFocus::UnlessReadOnly, false},
        {"CUIControlColorCircle", "CUIControlColorCircle", "controlColorCircle", 2, EFocus::Always, false},
        {"CUIControlColor", "CUIControlColor", "controlColor", 2, EFocus::Always, false},
        {"CUIControlSimpleCurveEditor", "CUIControlCurveEditor", "", 5, EFocus::Always, false},
        {"CUIControlSimpleTree", "CUIControlSimpleTree", "", 1, EFocus::Always, false},
        {"CUIControlColorCurve", "CUIControlColorCurveBar", "", 5, EFocus::Always, false},
        {"CUIControlIndicators", "CUIControlIndicators", "", 5, EFocus::Always, false},
        {"CUIControlProperties", "CUIControlProperties", "controlProperties", 5, EFocus::WhenAChildTakesIt, false},
    };
    // The loop reads both tables by one index, so a class added to one table alone has to stop the
    // build.
    static_assert(std::size(expected) == std::size(GControlClasses));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const SRow& row = expected[i];
        // The order counts as well: other tests here take the label as GControlClasses[1].
        const SControlClass& entry = GControlClasses[i];
        SCOPED_TRACE(row.m_class);
        EXPECT_STREQ(entry.m_class, row.m_class);
        EXPECT_STREQ(entry.m_className, row.m_className);
        // The base leaves its kind open and is skipped. For the others an empty expected text
        // accepts both a null pointer and an empty String.
        if (row.m_controlType)
        {
            EXPECT_STREQ(entry.m_controlType ? entry.m_controlType->c_str() : "", row.m_controlType);
        }
        EXPECT_EQ(int(entry.m_valueType), row.m_valueType);
        EXPECT_EQ(entry.m_focus, row.m_focus);
        EXPECT_EQ(entry.m_expandable, row.m_expandable);
        // The first row, the base, is the one without a factory, and EveryClassAnswersItsRow
        // relies on that null to skip it.
        EXPECT_EQ(entry.m_make == nullptr, i == 0);
    }
}

// What AllowFocus should answer under the rule, fresh and read-only.
void ExpectFocusRule(CUIControl& control, EFocus rule)
{
    // A fresh label's flag is off and a fresh grid has no rows, so those two refuse. A fresh combo
    // box depends on a flag too but accepts, so its flag has to start out on.
    const bool fresh = rule != EFocus::FocusableFlag && rule != EFocus::WhenAChildTakesIt;
    // Read-only takes the focus away except under these two rules. UnlessDisplayOnly asks about a
    // state other than read-only, so the line edit, which has this rule, keeps the focus here.
    const bool readOnly = rule == EFocus::Always || rule == EFocus::UnlessDisplayOnly;
    EXPECT_EQ(control.AllowFocus(), fresh) << "fresh";
    control.SetReadOnly(true);
    // Under the two rules left out the answer was already no, so a second no would prove nothing.
    if (rule != EFocus::FocusableFlag && rule != EFocus::WhenAChildTakesIt)
    {
        EXPECT_EQ(control.AllowFocus(), readOnly) << "read-only";
    }
    control.SetReadOnly(false);
}

TEST_F(ControlCatalogue, EveryClassAnswersItsRow)
{
    for (const SControlClass& entry : GControlClasses)
    {
        if (!entry.m_make)
            continue;
        SCOPED_TRACE(entry.m_class);
        // Compares the live object with its table entry, while the test above pins the entry
        // itself. A wrong override therefore fails here and a wrong table row fails there.
        Ptr<CUIControl> control = entry.m_make();
        EXPECT_STREQ(control->GetClassName(), entry.m_className);
        EXPECT_EQ(control->GetControlType(), entry.m_controlType ? *entry.m_controlType : String());
        EXPECT_EQ(control->m_valueType, entry.m_valueType);
        EXPECT_TRUE(control->IsSingleControl());
        EXPECT_EQ(control->IsExpandable(), entry.m_expandable);
        ExpectFocusRule(*control, entry.m_focus);
        control->Destroy();
    }
    Ptr<CUIControl> bare(new CBareControl());
    EXPECT_STREQ(bare->GetClassName(), "CUIControl");
    EXPECT_TRUE(bare->IsSingleControl());
    EXPECT_FALSE(bare->IsExpandable());
    EXPECT_TRUE(bare->AllowFocus());
    bare->Destroy();
}

TEST_F(ControlCatalogue, FlagsAndChildrenDecideTheOtherFocusRules)
{
    // The label: its own flag, set by the tree for a label in a row.
    Ptr<CUIControlLabel> loose(static_cast<CUIControlLabel*>(GControlClasses[1].m_make().Get()));
    Ptr<CUIControlLabel> inRow(static_cast<CUIControlLabel*>(GControlClasses[1].m_make().Get()));
    Ptr<CUIContainerTree> tree(new CUIContainerTree());
    // Being added to a tree row is what sets the label's flag; nothing else is done to it before
    // it is asked. The loose label comes from the same factory but has no row, and serves as the
    // comparison.
    tree->AddRowItem(tree->AddRow(UniString(L"row"), -1), 1, Ptr<CUIItem>(inRow), -1);
    EXPECT_FALSE(loose->AllowFocus());
    EXPECT_TRUE(inRow->AllowFocus());
    loose->SetFocusable(true);
    EXPECT_TRUE(loose->AllowFocus());

    // The combo box: its flag, and not read-only.
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(TDynArray<String>(), String()));
    // The combo box is not read-only here, so the flag alone causes the refusal. The read-only
    // half is checked through ExpectFocusRule.
    combo->m_focusable = false;
    EXPECT_FALSE(combo->AllowFocus());

    // The grid: when one of its rows' controls takes it.
    Ptr<CUIControlProperties> grid(new CUIControlProperties());
    EXPECT_FALSE(grid->AllowFocus()) << "no rows";
    Ptr<CUIControlCheckBox> box(new CUIControlCheckBox(false));
    // A check box takes the focus while it is not read-only, so one row with it is enough to turn
    // the grid's answer from no to yes.
    grid->m_tree->AddRowItem(grid->m_tree->AddRow(UniString(L"b"), -1), 1, Ptr<CUIItem>(box), -1);
    grid->m_tree->PrecalculateSize();
    EXPECT_TRUE(grid->AllowFocus());

    // The casts bring the different classes to one pointer type, which a braced list in a
    // range-for needs.
    for (CUIItem* item : {static_cast<CUIItem*>(loose.Get()), static_cast<CUIItem*>(tree.Get()),
                          static_cast<CUIItem*>(combo.Get()), static_cast<CUIItem*>(grid.Get())})
        item->Destroy();
}

TEST_F(ControlCatalogue, TheKindNamesAreThoseOtherCodeComparesWith)
{
    struct SName
    {
        const String& m_global;
        const char* m_text;
    };
    const SName names[] = {
        {GUIControlTypeLabel, "controlLabel"},
        {GUIControlTypeLineEdit, "controlLineEdit"},
        {GUIControlTypeTextArea, "controlTextArea"},
        {GUIControlTypeCheckBox, "controlCheckBox"},
        {GUIControlTypeSlider, "controlSlider"},
        {GUIControlTypeListBox, "controlListBox"},
        {GUIControlTypeComboBox, "controlComboBox"},
        {GUIControlTypeButton, "controlButton"},
        {GUIControlTypeColor, "controlColor"},
        {GUIControlTypeColorCircle, "controlColorCircle"},
        {GUIControlTypeLineEditWithSlider, "controlLineEditWithSlider"},
        {GUIControlTypeColorPicker, "controlColorPicker"},
        {GUIControlTypeVector, "controlVector"},
        {GUIControlTypeProperties, "controlProperties"},
        {GUIControlTypeCanvas, "controlCanvas"},
        {GUIControlTypeGraphCanvas, "controlGraphCanvas"},
    };
    // Several of these kinds, such as the vector and the graph canvas, have no row in the class
    // table above, so their text is pinned by this list.
    for (const SName& name : names)
        EXPECT_STREQ(name.m_global.c_str(), name.m_text);
    // The editor's composites answer theirs.
    Ptr<CUIControl> picker(new CUIControlColorPicker(false, false, ColorHDR::Black));
    Ptr<CUIControl> vector(new CUIControlVector(2, 6, false, -1, true, false, nullptr));
    Ptr<CUIControl> slider(new CUIControlLineEditWithSlider(CUIControl::VALUE_TYPE_INT, 0, 0, 1, false, -1, -1, false));
    EXPECT_EQ(picker->GetControlType(), GUIControlTypeColorPicker);
    EXPECT_EQ(vector->GetControlType(), GUIControlTypeVector);
    EXPECT_EQ(slider->GetControlType(), GUIControlTypeLineEditWithSlider);
    // The composites' children hold them until they are destroyed.
    picker->Destroy();
    vector->Destroy();
    slider->Destroy();
}

// Tells what it hears.
class CValueRecorder : public CUIItemObserver
{
public:
    // Counting is enough here, since the tests ask whether a notice arrived and expect none.
    void OnControlValueChanged(Ptr<CUIControl>) override { ++m_changes; }
    void OnControlClicked(Ptr<CUIControl>) override { ++m_clicks; }
    int m_changes = 0;
    int m_clicks = 0;
};

TEST_F(ControlCatalogue, AButtonCaptionIsReplacedWithoutANotice)
{
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(L"Ok"), false));
    CValueRecorder recorder;
    button->SetObserver(&recorder);
    // Sets the same caption first and then a different one, since a setter may take another path
    // when nothing changes. Neither call may tell the observer.
    button->SetCaption(UniString(L"Ok"));
    EXPECT_EQ(button->GetAsString(), UniString(L"Ok"));
    button->SetCaption(UniString(L"Cancel"));
    EXPECT_EQ(button->GetAsString(), UniString(L"Cancel"));
    EXPECT_EQ(recorder.m_changes, 0);
    button->Destroy();
}

TEST_F(ControlCatalogue, ALabelsValueChangeRelaysItOutAndReachesNoObserver)
{
    Ptr<CUIControl> label = GControlClasses[1].m_make();
    Ptr<CUIContainerOrder> parent(new CUIContainerOrder());
    parent->Add(Ptr<CUIItem>(label), UniString(), -1, -1, true);
    CValueRecorder recorder;
    label->SetObserver(&recorder);
    // Read after the label has been added and observed, so that growth caused by those calls is
    // not credited to SetValue.
    const int32_t labelVersion = label->m_version, parentVersion = parent->m_version;
    // SetValue raises the version of the label and of its parent but sends no notice, so an owner
    // that wants to see the change can compare versions.
    label->SetValue(UniString(L"new text"));
    EXPECT_GT(label->m_version, labelVersion);
    EXPECT_GT(parent->m_version, parentVersion) << "the ancestors too";
    EXPECT_EQ(recorder.m_changes, 0);
    parent->Destroy();
    label->Destroy();
}

TEST_F(ControlCatalogue, DestroyingAComboBoxClosesItsOpenDropDown)
{
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(TDynArray<String>(), String()));
    Ptr<CTestWindow> window = MakeWindow("drop-down");
    window->SetVisible(true);
    // The state of an open drop-down is built by hand: a modal window whose m_itemToLostFocus is
    // the combo box. The combo's Destroy has to end the modal state and clear that item, not just
    // destroy the window.
    window->SetModal(true);
    window->SetItemToLostFocus(Ptr<CUIItem>(combo));
    combo->m_dropDownWindow = window;
    combo->m_dropDownList = new CUIControlListBox(TDynArray<String>(), String());
    combo->Destroy();
    EXPECT_EQ(window->m_destroyCalls, 1);
    EXPECT_FALSE(window->m_modal);
    EXPECT_FALSE(window->m_itemToLostFocus);
    EXPECT_FALSE(combo->m_dropDownWindow);
    EXPECT_FALSE(combo->m_dropDownList);
    // The first call emptied m_dropDownWindow, so the second one finds no window to close and the
    // count stays at 1.
    combo->Destroy();
    EXPECT_EQ(window->m_destroyCalls, 1) << "closed once";
}

TEST_F(ControlCatalogue, DestroyingAButtonGivesBackEachImageThatIsSet)
{
    CPath normal, on;
    normal.Set("normal");
    on.Set("on");
    CTextureRes first(normal), third(on);
    first.AddRef(false, 0);
    third.AddRef(false, 0);
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(L"b"), false));
    // Slot 1 stays null between two set ones, so Destroy has to test each slot and not stop at the
    // first empty one.
    button->m_images[0] = &first;
    button->m_images[2] = &third;
    button->Destroy();
    EXPECT_EQ(first.GetRefCount(), 0);
    EXPECT_EQ(third.GetRefCount(), 0);
    // Cleared slots keep a later Destroy from giving the same reference back twice.
    for (CTextureRes* slot : button->m_images)
        EXPECT_EQ(slot, nullptr);
}

TEST_F(ControlCatalogue, DestroyingTheColourSwatchOnlyForgetsItsDialog)
{
    // The log is global and may still hold names from earlier tests.
    GReleases.clear();
    Ptr<CUIControlColor> swatch(new CUIControlColor(true, true, ColorHDR::Black, -1));
    Ptr<CPlainItem> parent(new CPlainItem());
    swatch->SetParent(Ptr<CUIItem>(parent));
    swatch->m_dialogWindow = RecordingWindow("window");
    // A picker's children hold it until the picker is destroyed, as its
    // dialog does at closing.
    Ptr<CUIControlColorPicker> picker(new TRecording<CUIControlColorPicker>("picker", false, false, ColorHDR::Black));
    swatch->m_picker = picker;
    swatch->m_cancelButton = new TRecording<CUIControlButton>("cancel", UniString(L"Cancel"), false);
    swatch->m_okButton = new TRecording<CUIControlButton>("ok", UniString(L"Ok"), false);
    swatch->Destroy();
    // The picker is missing because the local pointer and its children still hold it. The order
    // differs from the destructor's, which is ok, cancel, picker, window: Destroy clears the
    // members itself and begins with the window.
    EXPECT_EQ(GReleases, (std::vector<std::string>{"window", "ok", "cancel"}));
    EXPECT_EQ(swatch->m_picker.Get(), nullptr);
    EXPECT_EQ(swatch->m_parent.Get(), parent.Get()) << "the base teardown does not run";
    picker->Destroy();
    picker = nullptr;
    EXPECT_EQ(GReleases.back(), "picker");
    // The qualified call goes past the virtual Destroy to the base's teardown, which the swatch's
    // own leaves out, so that the parent link is dealt with as well.
    swatch->CUIItem::Destroy();
}

TEST_F(ControlCatalogue, DestructorsReleaseTheOwnedMembersInTheirOrder)
{
    // Through recording members where the member is a reference.
    GReleases.clear();
    {
        // Destroy is not called on the owner in these blocks: leaving the scope drops its last
        // reference, so the log shows the destructor's own order.
        Ptr<CUIControlComboBox> combo(new CUIControlComboBox(TDynArray<String>(), String()));
        combo->m_dropDownParent = new TRecording<CPlainItem>("parent");
        combo->m_dropDownWindow = RecordingWindow("window");
        combo->m_dropDownList = new TRecording<CUIControlListBox>("list", TDynArray<String>(), String());
    }
    EXPECT_EQ(GReleases, (std::vector<std::string>{"list", "window", "parent"}));
    GReleases.clear();
    {
        Ptr<CUIControlColor> swatch(new CUIControlColor(false, true, ColorHDR::Black, -1));
        swatch->m_dialogWindow = RecordingWindow("window");
        // The picker's place in the order: torn down, its children let it
        // go at once.
        Ptr<CUIControlColorPicker> picker(
            new TRecording<CUIControlColorPicker>("picker", false, false, ColorHDR::Black));
        swatch->m_picker = picker;
        picker->Destroy();
        picker = nullptr;
        swatch->m_cancelButton = new TRecording<CUIControlButton>("cancel", UniString(L"Cancel"), false);
        swatch->m_okButton = new TRecording<CUIControlButton>("ok", UniString(L"Ok"), false);
    }
    EXPECT_EQ(GReleases, (std::vector<std::string>{"ok", "cancel", "picker", "window"}));

    // Members go in the reverse order of their declaration: the release
    // order is that of falling addresses.
    Ptr<CUIControlLabel> label(static_cast<CUIControlLabel*>(GControlClasses[1].m_make().Get()));
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(), false));
    Ptr<CUIControlNoScrollTextArea> area(new CUIControlNoScrollTextArea(false, Ptr<CUIItem>()));
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(TDynArray<String>(), String()));
    Ptr<CUIControlProperties> grid(new CUIControlProperties());
    Ptr<CUIControlSimpleTree> tree(new CUIControlSimpleTree());
    Ptr<CUIControlIndicators> strip(new CUIControlIndicators());
    Ptr<CUIControlSimpleCurveEditor> editor(new CUIControlSimpleCurveEditor(false));
    Ptr<CUIControlColorCurve> bar(new CUIControlColorCurve());
    CUIControl& base = *button;
    struct SCase
    {
        const char* m_class;
        // Addresses of members, listed from the first released to the last. They are compared and
        // not read through, so the members' types can differ.
        std::vector<const void*> m_releaseOrder;
    };
    const SCase cases[] = {
        {"CUIControl", {&base.m_hint, &base.m_ownString}},
        {"CUIControlLabel",
         {&label->m_atlas, &label->m_splitFont, &label->m_splitText, &label->m_lines, &label->m_splitComment,
          &label->m_comment, &label->m_font, &label->m_imageNames[1], &label->m_imageNames[0]}},
        {"CUIControlButton", {&button->m_imageNames[2], &button->m_imageNames[1], &button->m_imageNames[0]}},
        {"CUIControlNoScrollTextArea",
         {&area->m_owner, &area->m_lineStarts, &area->m_savedText, &area->m_splitText, &area->m_lines}},
        {"CUIControlComboBox",
         {&combo->m_dropDownList, &combo->m_dropDownWindow, &combo->m_dropDownParent, &combo->m_descriptions,
          &combo->m_disabledValues, &combo->m_entries}},
        {"CUIControlProperties", {&grid->m_buttons, &grid->m_controls, &grid->m_tree}},
        {"CUIControlSimpleTree", {&tree->m_rows, &tree->m_roots, &tree->m_items}},
        {"CUIControlIndicators", {&strip->m_hiddenIds, &strip->m_selected, &strip->m_points}},
        {"CUIControlSimpleCurveEditor", {&editor->m_selection, &editor->m_curvePoints}},
        {"CUIControlColorCurve", {&bar->m_current, &bar->m_alphaPoints, &bar->m_colorPoints}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_class);
        // Each address has to lie below the one before it. For the button, m_imageNames[2], [1]
        // and [0] fall, since array elements too are destroyed from the last to the first. Two
        // members swapped in their class fail here.
        for (size_t i = 1; i < c.m_releaseOrder.size(); ++i)
            EXPECT_GT(c.m_releaseOrder[i - 1], c.m_releaseOrder[i]) << "member " << i;
    }
    // The button's own members go before its listener part, which goes
    // before its control part.
    const void* listener = static_cast<IEventListener*>(button.Get());
    // The cast to each base moves the pointer to that base's part of the object; converting the
    // button straight to void* would give the same address both times.
    const void* control = static_cast<CUIControl*>(button.Get());
    EXPECT_GT(listener, control);
    // The rising order control, listener, members is the reverse of the teardown: members go
    // first, then the bases from the last declared to the first.
    EXPECT_GT(static_cast<const void*>(&button->m_imageNames[0]), listener);
    for (CUIItem* item :
         {static_cast<CUIItem*>(label.Get()), static_cast<CUIItem*>(button.Get()), static_cast<CUIItem*>(area.Get()),
          static_cast<CUIItem*>(combo.Get()), static_cast<CUIItem*>(grid.Get()), static_cast<CUIItem*>(tree.Get()),
          static_cast<CUIItem*>(strip.Get()), static_cast<CUIItem*>(editor.Get()), static_cast<CUIItem*>(bar.Get())})
        item->Destroy();
}
} // namespace
