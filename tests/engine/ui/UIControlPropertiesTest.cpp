// The property grid over a reflected object with every case: the rows and
// their controls, the array buttons, the calls the object hears, the
// enumerations by member size, rebuilding, and the click whose rebuild
// releases the clicked button.
#include "engine/editor/UIControlVector.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "engine/ui/UIEditorControls.h"
#include "tests/engine/ui/PropertyGridTestSupport.h"

namespace
{
// Each test starts with a grid already showing m_probe. The helpers find rows by property name and
// look them up in the tree on each call, so they still answer correctly after SetObject or an
// array button has rebuilt the rows.
class UIControlProperties : public PropertyGridFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because SetObject builds the rows there and then from the probe's
        // property list; properties added afterwards would show only after another SetObject.
        PropertyGridFixture::SetUp();
        m_grid = new CUIControlProperties();
        m_grid->SetObject(&m_probe);
    }
    void TearDown() override
    {
        // Clearing the object drops the rows and their controls while the grid is still whole.
        // Destroy alone would leave the grid's control and button maps filled.
        m_grid->SetObject(nullptr);
        m_grid->Destroy();
        m_grid = nullptr;
        PropertyGridFixture::TearDown();
    }

    CUIContainerTree& Tree() { return *m_grid->m_tree; }
    // The top row of the property.
    int Row(const char* name)
    {
        // Rows stand in the order of the property list, one for each property, so the property's
        // index is also the index into m_topRows. An unknown name gives -1. The grid must be
        // showing the probe, since without an object m_topRows is empty.
        const int index = Index(name);
        return index < 0 ? -1 : Tree().m_topRows[uint32_t(index)];
    }
    std::vector<std::string> ElementCaptions(const char* name)
    {
        std::vector<std::string> out;
        for (int32_t child : Tree().GetItemChildren(Row(name)))
            out.push_back(Tree().GetItemCaption(child).ToString().c_str());
        return out;
    }
    // There is no range check: element must be below the current number of child rows, which
    // changes with each insertion or deletion.
    int ElementRow(const char* name, uint32_t element) { return Tree().GetItemChildren(Row(name))[element]; }
    // Null for an empty cell and also for an item that is no CUIControl. The plain pointer keeps
    // nothing alive, so fetch the cell again after anything that rebuilds the grid.
    CUIControl* Cell(int row, int column) { return dynamic_cast<CUIControl*>(Tree().GetItem(row, column).Get()); }
    CUIControlButton* Button(int row, int column) { return dynamic_cast<CUIControlButton*>(Cell(row, column)); }
    // Each cell of columns 1 to 3 as its class name and, for a button, its
    // id; "-" for an empty cell.
    std::vector<std::string> Cells(int row)
    {
        std::vector<std::string> out;
        for (int column = 1; column <= 3; ++column)
        {
            CUIControl* item = Cell(row, column);
            std::string text = item ? item->GetClassName() : "-";
            // A button's text is its caption and then its id, so the append button of an array
            // reads "CUIControlButton + addLast". Without the id, the two kinds of "+" button
            // would look the same.
            if (auto* button = dynamic_cast<CUIControlButton*>(item))
                text += std::string(" ") + button->GetAsString().ToString().c_str() + " " + button->m_id.c_str();
            out.push_back(text);
        }
        return out;
    }

    Ptr<CUIControlProperties> m_grid;
};

using VS = std::vector<std::string>;

TEST_F(UIControlProperties, EachPropertyGetsItsRowAndTheControlOfItsType)
{
    struct SCase
    {
        const char* m_property;
        VS m_cells;
        bool m_readOnly;
    };
    // An array that can be edited has its append button in column 1, where other properties have
    // their value control. Rows of three dashes have no control at all, so their read-only column
    // is not compared; readOnlyFloats is therefore listed with false.
    const SCase cases[] = {
        {"bool", {"CUIControlCheckBox", "-", "-"}, false},
        {"int", {"CUIControlLineEdit", "-", "-"}, false},
        {"uint", {"CUIControlLineEdit", "-", "-"}, true},
        {"ranged", {"CUIControlLineEditWithSlider", "-", "-"}, false},
        {"string", {"CUIControlLineEdit", "-", "-"}, false},
        {"file", {"CUIControlFileChooser", "-", "-"}, false},
        {"vec2", {"CUIControlVector", "-", "-"}, false},
        {"color4", {"CUIControlColor", "-", "-"}, false},
        {"pointer", {"CUIControlLineEdit", "-", "-"}, false},
        {"nullPointer", {"-", "-", "-"}, false},
        {"intPointer", {"-", "-", "-"}, false},
        {"double", {"-", "-", "-"}, false},
        {"floats", {"CUIControlButton + addLast", "-", "-"}, false},
        {"emptyInts", {"CUIControlButton + addLast", "-", "-"}, false},
        {"readOnlyFloats", {"-", "-", "-"}, false},
        {"doubles", {"CUIControlButton + addLast", "-", "-"}, false},
        {"enum8", {"CUIControlComboBox", "-", "-"}, false},
        {"readOnlyEnum", {"CUIControlComboBox", "-", "-"}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_property);
        const int row = Row(c.m_property);
        EXPECT_EQ(Tree().GetItemCaption(row).ToString(), String(c.m_property));
        EXPECT_EQ(Cells(row), c.m_cells);
        if (CUIControl* control = Cell(row, 1))
        {
            EXPECT_EQ(control->m_readOnly, c.m_readOnly);
        }
    }
    // Row() depends on this: a property without a row would shift every later name to the wrong
    // row.
    EXPECT_EQ(Tree().m_topRows.Count(), m_properties.Count());
    // Bound in place: the pointer's control shows the float it points to.
    EXPECT_EQ(Cell(Row("pointer"), 1)->GetAsString(), UniString(L"9"));
}

TEST_F(UIControlProperties, ElementRowsAreCaptionedWithTheirIndicesAndCarryTheirButtons)
{
    EXPECT_EQ(ElementCaptions("floats"), (VS{"0", "1", "2"}));
    for (uint32_t j = 0; j < 3; ++j)
    {
        SCOPED_TRACE(j);
        const int row = ElementRow("floats", j);
        EXPECT_EQ(Cells(row), (VS{"CUIControlLineEdit", "CUIControlButton + add", "CUIControlButton - del"}));
        // The probe's floats are 10, 11 and 12, so element j shows 10 + j, written without
        // decimals.
        EXPECT_EQ(Cell(row, 1)->GetAsString(), UniString::PrintfToString(L"%d", 10 + int(j)));
    }
    // An empty array still has its append button but no child rows.
    EXPECT_EQ(ElementCaptions("emptyInts"), VS{});
    EXPECT_EQ(ElementCaptions("doubles"), VS{}) << "an element type outside the eight has no element rows";
    EXPECT_EQ(Cells(ElementRow("bools", 0))[0], "CUIControlCheckBox");
    EXPECT_EQ(Cells(ElementRow("vec3s", 0))[0], "CUIControlVector");
}

TEST_F(UIControlProperties, AReadOnlyArrayShowsReadOnlyControlsAndNoButtons)
{
    // Read-only removes the append button from the property's row as well as the insert and delete
    // buttons from the element rows; the values stay visible in read-only edits.
    EXPECT_EQ(Cells(Row("readOnlyFloats")), (VS{"-", "-", "-"}));
    ASSERT_EQ(ElementCaptions("readOnlyFloats"), (VS{"0", "1"}));
    for (uint32_t j = 0; j < 2; ++j)
    {
        const int row = ElementRow("readOnlyFloats", j);
        EXPECT_EQ(Cells(row), (VS{"CUIControlLineEdit", "-", "-"}));
        EXPECT_TRUE(Cell(row, 1)->m_readOnly);
    }
}

TEST_F(UIControlProperties, ArrayButtonsEditTheArrayAndRebuild)
{
    struct SCase
    {
        const char* m_name;
        int m_elementRow; // -1: the property row's "+"
        int m_column;
        std::vector<float> m_after;
    };
    // Column 2 of an element row inserts a zero before that element and column 3 deletes it. With
    // element row 1, {10, 11, 12} becomes {10, 0, 11, 12} or {10, 12}.
    const SCase cases[] = {
        {"append", -1, 1, {10, 11, 12, 0}},  {"insert before 1", 1, 2, {10, 0, 11, 12}},
        {"delete 1", 1, 3, {10, 12}},        {"insert before 0", 0, 2, {0, 10, 11, 12}},
        {"delete the last", 2, 3, {10, 11}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // The previous case has left its own result in the array. The grid does not watch the
        // array, so after the refill SetObject must build the rows again before a button is looked
        // up.
        m_probe.m_floats.Clear();
        for (float v : {10.0f, 11.0f, 12.0f})
            m_probe.m_floats.PushBack(v);
        m_grid->SetObject(&m_probe);
        const int row = c.m_elementRow < 0 ? Row("floats") : ElementRow("floats", uint32_t(c.m_elementRow));
        CUIControlButton* button = Button(row, c.m_column);
        ASSERT_NE(button, nullptr);
        // The click edits the array and rebuilds the rows at once, so the button pointer is not
        // used after this line; the checks below fetch their cells anew.
        button->Clicked();
        EXPECT_EQ(std::vector<float>(m_probe.m_floats.begin(), m_probe.m_floats.end()), c.m_after);
        // An assertion that ends the test, because the loop below indexes the child rows without a
        // range check.
        ASSERT_EQ(Tree().GetItemChildren(Row("floats")).Count(), c.m_after.size());
        for (uint32_t j = 0; j < c.m_after.size(); ++j)
        {
            // Captions are indices, not identities: after an insertion before 1, the old element 1
            // is captioned 2.
            EXPECT_EQ(Tree().GetItemCaption(ElementRow("floats", j)), UniString::PrintfToString(L"%u", j));
            EXPECT_EQ(Cell(ElementRow("floats", j), 1)->GetAsString(),
                      UniString::PrintfToString(L"%g", double(c.m_after[j])));
        }
    }
    EXPECT_TRUE(m_probe.m_changes.empty()) << "array edits by the buttons are not reported";
}

TEST_F(UIControlProperties, AppendingGivesEachElementTypeItsInitialValue)
{
    Button(Row("emptyInts"), 1)->Clicked();
    ASSERT_EQ(m_probe.m_emptyInts.Count(), 1u);
    EXPECT_EQ(m_probe.m_emptyInts[0], 0);
    EXPECT_EQ(ElementCaptions("emptyInts"), VS{"0"});

    Button(Row("strings"), 1)->Clicked();
    ASSERT_EQ(m_probe.m_strings.Count(), 2u);
    EXPECT_STREQ(m_probe.m_strings[0].c_str(), "a");
    EXPECT_TRUE(m_probe.m_strings[1].IsEmpty());
    // An inserted String moves the later ones as Strings, not as bytes.
    Button(ElementRow("strings", 0), 2)->Clicked();
    ASSERT_EQ(m_probe.m_strings.Count(), 3u);
    EXPECT_TRUE(m_probe.m_strings[0].IsEmpty());
    EXPECT_STREQ(m_probe.m_strings[1].c_str(), "a");

    Button(Row("bools"), 1)->Clicked();
    ASSERT_EQ(m_probe.m_bools.Count(), 2u);
    EXPECT_FALSE(m_probe.m_bools[1]);
}

// The append button also appears for element types the grid cannot edit. Clicking it then leaves
// the array as it was, here the single value 1.0, but still builds the rows again.
TEST_F(UIControlProperties, AnArrayOfAnotherTypeRebuildsWithoutChange)
{
    CUIControlButton* before = Button(Row("doubles"), 1);
    before->Clicked();
    ASSERT_EQ(m_probe.m_doubles.Count(), 1u);
    EXPECT_EQ(m_probe.m_doubles[0], 1.0);
    CUIControlButton* after = Button(Row("doubles"), 1);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "the rows were built anew";
}

TEST_F(UIControlProperties, EditsTellTheObjectTheMemberAndTheElement)
{
    // SetValue writes through the control into the bound member and then notifies the observers,
    // through which the object hears of the change.
    Cell(ElementRow("floats", 2), 1)->SetValue(UniString(L"42"));
    Cell(Row("float"), 1)->SetValue(UniString(L"3.5"));
    Cell(Row("pointer"), 1)->SetValue(UniString(L"8"));
    EXPECT_EQ(m_probe.m_floats[2], 42.0f);
    EXPECT_EQ(m_probe.m_float, 3.5f);
    EXPECT_EQ(m_probe.m_pointee, 8.0f);
    // An element is reported as the address of its array and its index, a plain member with index
    // -1. For a pointer property the address is that of the pointer member, not of the float it
    // points to.
    EXPECT_EQ(m_probe.m_changes, (std::vector<CGridProbe::SChange>{
                                     {&m_probe.m_floats, 2}, {&m_probe.m_float, -1}, {&m_probe.m_floatPointer, -1}}));
}

TEST_F(UIControlProperties, ButtonsAndUnknownControlsAreNoValueChange)
{
    // The grid observes its buttons too, so this notice does reach it and must be ignored. The
    // stray button below is in none of the grid's rows, and the float's edit is a value control,
    // not a button.
    Button(Row("floats"), 1)->SetValue(UniString(L"x"));
    Ptr<CUIControl> stray(new CUIControlButton(UniString(L"+"), false));
    m_grid->OnControlValueChanged(stray);
    m_grid->OnControlClicked(stray);
    m_grid->OnControlClicked(Ptr<CUIControl>(Cell(Row("float"), 1)));
    EXPECT_TRUE(m_probe.m_changes.empty());
    EXPECT_EQ(m_probe.m_floats.Count(), 3u);
    stray->Destroy();
}

TEST_F(UIControlProperties, AnEnumerationShowsItsNamesAndWritesTheChosenValueWithTheMemberSize)
{
    struct SCase
    {
        const char* m_property;
        const void* m_member;
        const wchar_t* m_shown;
        const wchar_t* m_chosen;
        std::vector<uint8_t> m_bytes; // the member after the choice
    };
    // Bytes are listed lowest first: 0x40, 0x9C is 40000 and 0x00, 0x5E, 0xD0, 0xB2 is 3000000000,
    // both beyond the signed range of their size. The order of the cases matters: the second
    // enum32 case expects the Huge that the first one wrote, and a name not in the enumeration
    // writes zero.
    const SCase cases[] = {
        {"enum8", &m_probe.m_enum8, L"One", L"Two", {2}},
        {"enum16", &m_probe.m_enum16, L"Zero", L"Big", {0x40, 0x9C}},
        {"enum32", &m_probe.m_enum32, L"Zero", L"Huge", {0x00, 0x5E, 0xD0, 0xB2}},
        {"enum32 unknown name", &m_probe.m_enum32, L"Huge", L"Nothing", {0, 0, 0, 0}},
        {"enum24", &m_probe.m_enum24, L"Zero", L"One", {2, 0, 0}},
    };
    // Set before the loop, because a combo box takes its text from the member when SetObject
    // builds the row.
    m_probe.m_enum16 = 7; // no name
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_property);
        m_grid->SetObject(&m_probe);
        m_probe.m_changes.clear();
        const std::string name = c.m_property;
        // Only the part before the first space is the property's name; the rest tells the two
        // enum32 cases apart. Without a space, find gives npos and substr keeps the whole text.
        CUIControl* combo = Cell(Row(name.substr(0, name.find(' ')).c_str()), 1);
        ASSERT_NE(combo, nullptr);
        if (c.m_member == &m_probe.m_enum16)
            EXPECT_TRUE(combo->GetAsString().IsEmpty()) << "7 has no name";
        else
            EXPECT_EQ(combo->GetAsString(), UniString(c.m_shown));
        auto* box = dynamic_cast<CUIControlComboBox*>(combo);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->m_entries.Count(), 3u);
        // As the drop-down sets it: the entry's value, then the notice.
        combo->RawSetString(UniString(c.m_chosen));
        // RawSetString only stores the text; the member is written when this notice reaches the
        // grid.
        combo->ValueChanged();
        EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(c.m_member),
                                       static_cast<const uint8_t*>(c.m_member) + c.m_bytes.size()),
                  c.m_bytes);
        // The object is told once for each choice, also when the chosen name is unknown.
        EXPECT_EQ(m_probe.m_changes, (std::vector<CGridProbe::SChange>{{c.m_member, -1}}));
    }
    auto* names = dynamic_cast<CUIControlComboBox*>(Cell(Row("enum8"), 1));
    EXPECT_EQ(names->m_entries[0].first, UniString(L"Zero"));
    EXPECT_EQ(names->m_entries[2].first, UniString(L"Two"));
}

TEST_F(UIControlProperties, SettingTheObjectAgainShowsValuesChangedMeanwhile)
{
    // These writes bypass the controls, so nothing tells the grid about them.
    m_probe.m_float = 6.25f;
    m_probe.m_floats.PushBack(13.0f);
    m_probe.m_enum8 = 2;
    EXPECT_EQ(Cell(Row("float"), 1)->GetAsString(), UniString(L"1.5")) << "no update in place";
    m_grid->SetObject(&m_probe);
    EXPECT_EQ(Cell(Row("float"), 1)->GetAsString(), UniString(L"6.25"));
    EXPECT_EQ(ElementCaptions("floats"), (VS{"0", "1", "2", "3"}));
    EXPECT_EQ(Cell(Row("enum8"), 1)->GetAsString(), UniString(L"Two"));
}

TEST_F(UIControlProperties, NoObjectOrNoPropertiesShowsNoRows)
{
    m_grid->SetObject(nullptr);
    EXPECT_EQ(Tree().m_topRows.Count(), 0u);
    EXPECT_EQ(m_grid->m_controls.Count(), 0u);
    TDynArray<CProperty> none;
    m_probe.m_properties = &none;
    m_grid->SetObject(&m_probe);
    EXPECT_EQ(Tree().m_topRows.Count(), 0u);
    // The probe must not keep pointing at the local list once the test returns, as TearDown still
    // works with the grid showing this probe. The checks above do not end the test early, so this
    // line is reached.
    m_probe.m_properties = &m_properties;
}

TEST_F(UIControlProperties, TheGridHearsAChangeBeforeTheTree)
{
    // One control of each kind: a property's value, an element's value and an array button. The
    // order means that the tree hears a click only after the grid has rebuilt its rows.
    for (CUIControl* control : {Cell(Row("float"), 1), Cell(ElementRow("floats", 0), 1),
                                static_cast<CUIControl*>(Button(ElementRow("floats", 0), 2))})
    {
        ASSERT_EQ(control->m_observers.Count(), 2u);
        EXPECT_EQ(control->m_observers[0], static_cast<CUIItemObserver*>(m_grid.Get()));
        EXPECT_EQ(control->m_observers[1], static_cast<CUIItemObserver*>(&Tree()));
    }
}

TEST_F(UIControlProperties, TheClickedButtonOutlivesTheRebuildThatReleasesItsRow)
{
    // Not laid out yet, the row is the button's only holder besides the
    // click itself; the test keeps a plain pointer. The tree hears the click
    // after the grid has rebuilt.
    for (bool laidOut : {false, true})
    {
        SCOPED_TRACE(laidOut);
        m_grid->SetObject(&m_probe);
        // Laying out gives the button further holders besides its row, so the two rounds cover
        // both states.
        if (laidOut)
            Tree().PrecalculateSize();
        CUIControlButton* button = Button(ElementRow("floats", 1), 3);
        ASSERT_NE(button, nullptr);
        const uint32_t before = m_probe.m_floats.Count();
        button->Clicked();
        Tree().PrecalculateSize();
        // Runs the deferred destruction after a new layout, so that anything still referring to
        // the released row would be used here. The two rounds delete element 1 twice: 10, 11, 12
        // becomes 10, 12 and then 10.
        CUIItem::PerformDestroy();
        EXPECT_EQ(m_probe.m_floats.Count(), before - 1);
    }
    EXPECT_EQ(ElementCaptions("floats"), (VS{"0"}));
}

TEST_F(UIControlProperties, DestroyTakesTheGridAndItsTreeApartAndLeavesTheMaps)
{
    Ptr<CUIContainerOrder> parent(new CUIContainerOrder());
    Ptr<CUIControlProperties> grid(new CUIControlProperties());
    parent->Add(Ptr<CUIItem>(grid), UniString(), -1, -1, true);
    grid->SetObject(&m_probe);
    const uint32_t controls = grid->m_controls.Count(), buttons = grid->m_buttons.Count();
    // A plain pointer is enough: the grid's m_tree still holds the tree after Destroy, as the
    // check below confirms.
    CUIContainerTree* tree = grid->m_tree.Get();
    grid->Destroy();
    EXPECT_TRUE(grid->m_destroyed);
    EXPECT_FALSE(grid->m_parent);
    EXPECT_TRUE(tree->m_destroyed);
    EXPECT_EQ(grid->m_controls.Count(), controls);
    EXPECT_EQ(grid->m_buttons.Count(), buttons);
    EXPECT_EQ(grid->m_tree.Get(), tree) << "released by the destructor";
    parent->Destroy();
}

TEST_F(UIControlProperties, TheGridsReadOnlyFlagReachesTheTree)
{
    m_grid->SetReadOnly(true);
    EXPECT_TRUE(Tree().m_readOnly);
    m_grid->SetReadOnly(false);
    EXPECT_FALSE(Tree().m_readOnly);
}

// The toolkit alone (no editor installed): plain edits where the editor's
// composite controls would stand, and an empty cell for each vector, also
// an array's element, whose row keeps its buttons.
TEST_F(UIControlProperties, WithoutTheEditorsControlsRangedNumbersAndFilesGetPlainEditsAndVectorsNone)
{
    // The installed controls are shared by the whole process. The reference is kept so that they
    // can be put back at the end, or later tests would get plain edits.
    IUIEditorControls& installed = GUIEditorControls.Get();
    GUIEditorControls.Reset();
    // Controls are chosen when the rows are built, so the rows from SetUp, which still hold the
    // editor's controls, are cleared and built again.
    m_grid->SetObject(nullptr);
    m_grid->SetObject(&m_probe);
    EXPECT_EQ(Cells(Row("ranged")), (VS{"CUIControlLineEdit", "-", "-"}));
    EXPECT_EQ(Cell(Row("ranged"), 1)->GetAsString(), UniString(L"2")) << "bound";
    EXPECT_EQ(Cells(Row("file")), (VS{"CUIControlLineEdit", "-", "-"}));
    EXPECT_EQ(Cells(Row("vec2")), (VS{"-", "-", "-"}));
    const VS element = Cells(ElementRow("vec3s", 0));
    EXPECT_EQ(element[0], "-");
    EXPECT_NE(element[1], "-") << "the element's buttons stay";
    GUIEditorControls.Install(installed);
}
} // namespace
