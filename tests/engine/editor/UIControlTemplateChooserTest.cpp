// The template chooser: the open button's look-up in the scripts (a file,
// none, no q_Templates, an empty name field), its state and its place in
// the row while read-only, the browse button without an action, the
// initial name recorded in the history and the read-only name field
// without one.
#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIControlTemplateChooser.h"
#include "engine/ui/UIControlLineEdit.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/editor/UICompositeTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the template chooser against a live script host, because its open button asks the script
// object q_Templates for the file of the current name. A test defines that object or leaves it
// null, presses a button by passing it to OnControlValueChanged, and reads the outcome from the
// log, the value, the history and the change counter. The history is this global console variable,
// passed to the chooser by name, so tests set its text before they use it.
extern CVar VEditorMaterialsTextureLast;

namespace
{
// The script host is opened after the base fixture is set up and closed before the base is torn
// down, so it lives wholly inside the base fixture. The allocator returned at opening is kept
// because closing needs it.
class UIControlTemplateChooser : public UICompositeFixture
{
protected:
    void SetUp() override
    {
        UICompositeFixture::SetUp();
        m_previousAllocator = OpenScriptHostWithRootTable();
    }
    void TearDown() override
    {
        CloseScriptHostWithRootTable(m_previousAllocator);
        UICompositeFixture::TearDown();
    }
    // The scripts' templates manager, knowing one template file.
    static void DefineTemplates()
    {
        // The script's <- creates the slot or replaces the one already there, so this works after
        // q_Templates was set to null. Only "sample" has a file; any other name gives null. A
        // failing ASSERT leaves this helper only, and the test itself runs on.
        ASSERT_TRUE(GSquirrel.RunCode("::q_Templates <- { function GetTemplateFile(name) "
                                      "{ return name == \"sample\" ? \"scripts/levels/sample.nut\" : null; } };"));
    }
    // Without a history argument the chooser gets a read-only name field. The last string is kept
    // in m_extra, which one test reads back.
    static Ptr<CUIControlTemplateChooser> Chooser(const char* name, const String& history = String())
    {
        return Ptr<CUIControlTemplateChooser>(
            new CUIControlTemplateChooser(String(name), history, true, String("extra")));
    }
    static void Press(CUIControlTemplateChooser& chooser, const Ptr<CUIControlButton>& button)
    {
        chooser.OnControlValueChanged(Ptr<CUIControl>(button));
    }

    CSquirrelAllocator* m_previousAllocator = nullptr;
};

TEST_F(UIControlTemplateChooser, OpenLogsWhenTheScriptsKnowNoFile)
{
    using SLine = CWarningLog::SLine;
    // The lines are compared whole, so priority, wording and the closing newline all count.
    const SLine missing{LOG_ERROR, "Cannot find file for template: nosuch\n"};
    const SLine failedCall{LOG_WARNING, "Problem running squirrel call!\n"};
    struct SCase
    {
        bool templates;
        const char* name;
        std::vector<SLine> lines;
    };
    // A failed script call is treated like an unknown template: the warning about the call comes
    // first, then the same error as for a missing file. The order within a list matters, since the
    // vectors are compared element by element.
    const SCase cases[] = {
        {true, "sample", {}},
        {true, "nosuch", {missing}},
        {false, "nosuch", {failedCall, missing}},
        {true, "", {}}, // an empty name field: silently nothing
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.templates ? "" : " without q_Templates"));
        // The root table lasts through all rounds, so a manager defined by an earlier case would
        // still answer. A null has no GetTemplateFile, which is what makes the call fail in the
        // third case.
        ASSERT_TRUE(GSquirrel.RunCode("::q_Templates <- null;"));
        if (c.templates)
            DefineTemplates();
        VEditorMaterialsTextureLast.ForceSet(String("old"));
        Ptr<CUIControlTemplateChooser> chooser = Chooser(c.name, VEditorMaterialsTextureLast.GetName());
        chooser->SetObserver(&m_counter);
        // Taken after the constructor, which itself records the initial name: for "sample" the
        // history is by now "sample,old". What is checked later is that the press adds nothing to
        // it.
        const String history = VEditorMaterialsTextureLast.GetValue();
        {
            // The log listens only inside this block, so lines written while the chooser is built
            // or destroyed are not mixed with those of the press.
            CWarningLog log(LOG_WARNING | LOG_ERROR);
            Press(*chooser, chooser->m_openButton);
            std::vector<SLine> lines;
            for (const auto& line : log.m_logged)
                lines.push_back({line.m_priority, line.m_text});
            EXPECT_EQ(lines, c.lines);
        }
        EXPECT_STREQ(chooser->GetAsSimpleString().c_str(), c.name) << "the value untouched";
        EXPECT_EQ(VEditorMaterialsTextureLast.GetValue(), history) << "the history untouched";
        EXPECT_EQ(m_counter.m_changes, 0);
        chooser->Destroy();
        // The counter belongs to the fixture. Resetting it keeps one failed case from failing
        // those after it.
        m_counter.m_changes = 0;
    }
}

// Pressing browse leaves the bound string alone. A chosen template arrives through
// TemplateSelected, called directly here, which writes the bound string and sends one notice.
TEST_F(UIControlTemplateChooser, BrowseChangesNothingAndTemplateSelectedSetsTheValue)
{
    Ptr<CUIControlTemplateChooser> chooser = Chooser("sample");
    String bound("sample");
    chooser->Bind(&bound);
    chooser->SetObserver(&m_counter);
    Press(*chooser, chooser->m_browseButton);
    EXPECT_STREQ(bound.c_str(), "sample");
    EXPECT_EQ(m_counter.m_changes, 0);
    chooser->TemplateSelected(String("other"));
    EXPECT_STREQ(bound.c_str(), "other");
    EXPECT_EQ(m_counter.m_changes, 1);
    EXPECT_STREQ(chooser->m_extra.c_str(), "extra");
    chooser->Destroy();
}

TEST_F(UIControlTemplateChooser, TheOpenButtonFollowsTheValueAndStaysWhileReadOnly)
{
    // With an empty name there is nothing to open, so the button is read-only. Its state is
    // checked after a drawing, and so a frame follows each change of the value.
    Ptr<CUIControlTemplateChooser> chooser = Chooser("");
    Frame(*chooser);
    EXPECT_TRUE(chooser->m_openButton->m_readOnly);
    chooser->RawSetString(UniString(L"sample"));
    Frame(*chooser);
    EXPECT_FALSE(chooser->m_openButton->m_readOnly);

    // Find gives null for a button that is not in the row, so the entry is checked before its
    // column is read.
    const auto cell = [&](const Ptr<CUIControlButton>& button)
    { return chooser->m_childExtraInfo.Find(Ptr<CUIItem>(button)); };
    chooser->SetReadOnly(true);
    Frame(*chooser);
    EXPECT_FALSE(chooser->HasChild(Ptr<CUIItem>(chooser->m_browseButton)));
    EXPECT_TRUE(chooser->HasChild(Ptr<CUIItem>(chooser->m_openButton)));
    EXPECT_FALSE(chooser->m_openButton->m_readOnly) << "usable while the chooser is read-only";
    chooser->SetReadOnly(false);
    ASSERT_NE(cell(chooser->m_browseButton), nullptr);
    // The open button never left the row, while browse was taken out and added again, so it gets a
    // later column.
    EXPECT_GT(cell(chooser->m_browseButton)->second.m_column, cell(chooser->m_openButton)->second.m_column)
        << "browse comes back after the open button";
    EXPECT_TRUE(chooser->m_nameField->m_readOnly) << "without a history";
    chooser->Destroy();
}

// The name is put in front of the stored list, "old" becoming "sample,old", and a filled history
// leaves the field writable.
TEST_F(UIControlTemplateChooser, WithAHistoryTheInitialNameIsRecorded)
{
    VEditorMaterialsTextureLast.ForceSet(String("old"));
    Ptr<CUIControlTemplateChooser> chooser = Chooser("sample", VEditorMaterialsTextureLast.GetName());
    EXPECT_NE(dynamic_cast<CUIControlEditCombo*>(chooser->m_nameField.Get()), nullptr);
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "sample,old");
    EXPECT_FALSE(chooser->m_nameField->m_readOnly);
    chooser->Destroy();

    // An empty name is not recorded, so the history stays empty and the field starts read-only.
    VEditorMaterialsTextureLast.ForceSet(String());
    Ptr<CUIControlTemplateChooser> empty = Chooser("", VEditorMaterialsTextureLast.GetName());
    EXPECT_TRUE(empty->m_nameField->m_readOnly) << "an empty history";
    EXPECT_TRUE(VEditorMaterialsTextureLast.GetValue().IsEmpty());
    // Unlike a chooser built without a history, this one becomes writable after the switch on and
    // off: the lack of entries blocks the field only at the start.
    empty->SetReadOnly(true);
    empty->SetReadOnly(false);
    EXPECT_FALSE(empty->m_nameField->m_readOnly);
    empty->Destroy();
}
} // namespace
