// The foliage editor over the foliage manager's graph: its layout and the
// one global editor, the grid following the selection, adding and cloning,
// the delete question and its answers, compute and save, the manager without
// a graph, and the graph replaced under an open editor (a map load) never
// reached through the canvas or a late answer. Then the foliage graph's file
// written by "Save all" and read back.
#include "engine/devtools/FoliageEditor.h"

#include "core/files/FileSystem.h"
#include "tests/support/CallRecord.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/reflection/ClassManager.h"
#include "engine/ui/GraphCanvas.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlProperties.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIValueControlFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr int Escape = 27;

class FoliageEditor : public UIValueControlFixture
{
protected:
    void SetUp() override
    {
        UIValueControlFixture::SetUp();
        GClassManager.Init();
        CFoliageManager::RegisterClasses();
        GFoliageManager.Init();
        GCallRecord.Start();
    }
    void TearDown() override
    {
        if (GFoliageEditorPtr)
            GFoliageEditorPtr->Destroy();
        GFoliageEditorPtr = nullptr;
        GFoliageManager.Shutdown();
        GFoliageManager.m_levelName = String();
        GGeomRes.Shutdown(); // the meshes Compute and the entities asked for
        GClassManager.Shutdown();
        GCallRecord.Stop();
        UIValueControlFixture::TearDown();
    }

    static CFoliageElement* AddElement(Vec2 position, const char* geometry = "")
    {
        auto* element = new CFoliageElement;
        element->m_position = position;
        element->m_geometry = String(geometry);
        GFoliageManager.GetFoliageGraph()->m_blocks.PushBack(element);
        return element;
    }
    static CFoliageEditor& Open()
    {
        new CFoliageEditor;
        return *GFoliageEditorPtr;
    }
    static std::vector<CGraphItem*> Blocks()
    {
        const CGraph* graph = GFoliageManager.GetFoliageGraph();
        return std::vector<CGraphItem*>(graph->m_blocks.begin(), graph->m_blocks.end());
    }
    // Selects the items on the canvas as clicks would.
    static void Select(CFoliageEditor& editor, std::initializer_list<CGraphItem*> items)
    {
        editor.m_graphCanvas->ClearSelection();
        for (CGraphItem* item : items)
            item->m_flags |= CGraphItem::FLAG_SELECTED;
        editor.m_graphCanvas->UpdateSelected();
    }
    // The open question dialogs, newest last.
    static std::vector<CUIDialogQuestion*> Questions()
    {
        std::vector<CUIDialogQuestion*> found;
        for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windows)
            if (auto* question = dynamic_cast<CUIDialogQuestion*>(window.Get()); question && !question->m_closed)
                found.push_back(question);
        return found;
    }
    static std::string Text(const UniString& text) { return text.ToString().c_str(); }
};

TEST_F(FoliageEditor, ItIsA600By500WindowOfTheCellTableShowingTheManagersGraph)
{
    CFoliageEditor& editor = Open();
    EXPECT_EQ(Text(editor.m_caption), "Foliage Editor");
    EXPECT_STREQ(editor.GetClassName(), "CUIWindow");
    EXPECT_TRUE(editor.m_visible);
    EXPECT_EQ(GUIFormsManager.m_focusWindow.Get(), static_cast<CUIWindow*>(&editor));
    EXPECT_EQ(editor.m_graphCanvas->GetGraph(), GFoliageManager.GetFoliageGraph());
    EXPECT_FALSE(editor.m_graphCanvas->IsGraphOwned());
    EXPECT_EQ(editor.m_graphCanvas->GetControlType(), GUIControlTypeGraphCanvas);

    auto* grid = dynamic_cast<CUIContainerGrid*>(editor.m_container.Get());
    ASSERT_NE(grid, nullptr);
    struct SCell
    {
        CUIItem* item;
        int row, column, rows, columns;
    };
    const SCell cells[] = {
        {editor.m_graphCanvas.Get(), 0, 0, 6, 4},  {static_cast<CUIControl*>(editor.m_properties.Get()), 6, 0, 3, 4},
        {editor.m_addElement.Get(), 9, 0, 1, 2},   {static_cast<CUIControl*>(editor.m_elementClass.Get()), 9, 2, 1, 1},
        {editor.m_cloneElement.Get(), 9, 3, 1, 1}, {editor.m_saveAll.Get(), 11, 0, 1, 1},
        {editor.m_compute.Get(), 11, 3, 1, 1},
    };
    for (const SCell& cell : cells)
    {
        SCOPED_TRACE(cell.row * 10 + cell.column);
        const auto* info = grid->m_childExtraInfo.Find(Ptr<CUIItem>(cell.item));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->second.m_row, cell.row);
        EXPECT_EQ(info->second.m_column, cell.column);
        EXPECT_EQ(info->second.m_rowSpan, cell.rows);
        EXPECT_EQ(info->second.m_columnSpan, cell.columns);
    }
    for (int row : {9, 10, 11})
    {
        const auto* expand = grid->m_rowExpand.Find(row);
        ASSERT_NE(expand, nullptr) << row;
        EXPECT_FALSE(expand->second) << row;
    }
    const auto* column = grid->m_columnExpand.Find(0);
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->second);
    EXPECT_EQ(grid->m_rowExpand.Find(0), nullptr);

    UniString chosen;
    editor.m_elementClass->GetValueToString(chosen, false);
    EXPECT_EQ(Text(chosen), "CFoliageElement");
}

TEST_F(FoliageEditor, TheGlobalHoldsTheNewestEditorUntilItsDestroyed)
{
    CFoliageEditor& first = Open();
    EXPECT_EQ(GFoliageEditorPtr.Get(), &first);
    const Ptr<CFoliageEditor> keep(&first);
    CFoliageEditor& second = Open();
    EXPECT_EQ(GFoliageEditorPtr.Get(), &second);
    first.Destroy(); // the older one leaves the newer in place
    EXPECT_EQ(GFoliageEditorPtr.Get(), &second);
    second.Destroy();
    EXPECT_FALSE(GFoliageEditorPtr);

    OpenFoliageEditor(); // the command's opener: makes one, then focuses it
    CFoliageEditor* opened = GFoliageEditorPtr.Get();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_properties->m_object, GFoliageManager.GetFoliageGraph()) << "nothing selected";
    OpenFoliageEditor();
    EXPECT_EQ(GFoliageEditorPtr.Get(), opened);
}

TEST_F(FoliageEditor, TheGridShowsTheOneSelectedElementOrElseTheGraph)
{
    CFoliageElement* a = AddElement(Vec2(0, 0));
    CFoliageElement* b = AddElement(Vec2(100, 0));
    CFoliageEditor& editor = Open();
    Select(editor, {a});
    EXPECT_EQ(editor.m_properties->m_object, a);
    Select(editor, {a, b}); // two: the grid stays
    EXPECT_EQ(editor.m_properties->m_object, a);
    Select(editor, {});
    EXPECT_EQ(editor.m_properties->m_object, GFoliageManager.GetFoliageGraph());
}

TEST_F(FoliageEditor, AddAppendsAnElementOfTheChosenClassAndAnUnknownClassAddsNothing)
{
    CFoliageEditor& editor = Open();
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_addElement));
    ASSERT_EQ(Blocks().size(), 1u);
    auto* added = dynamic_cast<CFoliageElement*>(Blocks()[0]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_position, Vec2(0, 0));

    editor.m_elementClass->RawSetString(UniString(L"CNoSuchElement"));
    CWarningLog log(LOG_ERROR);
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_addElement));
    EXPECT_EQ(Blocks().size(), 1u);
    EXPECT_EQ(log.m_lines,
              std::vector<std::string>{"Foliage editor: 'CNoSuchElement' is no registered element class\n"});
}

TEST_F(FoliageEditor, CloneCopiesTheOneSelectedElement15RightAndDownAndEmptiesTheSelection)
{
    CFoliageElement* source = AddElement(Vec2(100, 40), "tuft");
    source->m_densityMax = 4.0f;
    source->m_scaleMin = Vec3(0.8f, 0.8f, 0.8f);
    source->m_scaleWithDistanceMode = EFoliageScaling::ScaleZ;
    CFoliageElement* other = AddElement(Vec2(0, 0));
    CFoliageEditor& editor = Open();

    Select(editor, {source, other}); // two: nothing
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_cloneElement));
    EXPECT_EQ(Blocks().size(), 2u);

    Select(editor, {source});
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_cloneElement));
    ASSERT_EQ(Blocks().size(), 3u);
    auto* clone = dynamic_cast<CFoliageElement*>(Blocks()[2]);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_position, Vec2(115, 55));
    EXPECT_EQ(clone->m_geometry, String("tuft"));
    EXPECT_EQ(clone->m_densityMax, 4.0f);
    EXPECT_EQ(clone->m_scaleMin, Vec3(0.8f, 0.8f, 0.8f));
    EXPECT_EQ(clone->m_scaleWithDistanceMode, EFoliageScaling::ScaleZ);
    EXPECT_TRUE(editor.m_graphCanvas->m_selection.Empty());
    EXPECT_EQ(source->m_flags & CGraphItem::FLAG_SELECTED, 0);
}

TEST_F(FoliageEditor, DeletingAsksYesOrNoTitledAsTheEditor)
{
    struct SCase
    {
        unsigned count;
        const char* message;
    };
    for (const SCase& c : {SCase{1, "Delete element?"}, SCase{3, "Delete 3 elements?"}})
    {
        SCOPED_TRACE(c.message);
        TDynArray<CGraphItem*> items;
        for (unsigned i = 0; i < c.count; ++i)
            items.PushBack(AddElement(Vec2(float(i) * 100, 0)));
        CFoliageEditor& editor = Open();
        editor.OnGraphDeleteItems(Ptr<CUIControl>(editor.m_graphCanvas), items);
        const std::vector<CUIDialogQuestion*> questions = Questions();
        ASSERT_EQ(questions.size(), 1u);
        CUIDialogQuestion& question = *questions[0];
        EXPECT_EQ(Text(question.m_message), c.message);
        EXPECT_EQ(Text(question.m_caption), "Foliage Editor");
        EXPECT_EQ(question.m_dialogId, 3);
        ASSERT_TRUE(question.m_buttons[0] && question.m_buttons[1]);
        EXPECT_EQ(std::string(question.m_buttons[0]->GetAsSimpleString().c_str()), "Yes");
        EXPECT_EQ(std::string(question.m_buttons[1]->GetAsSimpleString().c_str()), "No");
        EXPECT_TRUE(question.m_buttons[0]->m_hasFocus) << "Enter confirms";
        EXPECT_EQ(editor.m_pendingDeletions.Count(), c.count);
        question.Destroy();
        editor.Destroy();
        GFoliageManager.GetFoliageGraph()->DeleteAll();
    }
}

TEST_F(FoliageEditor, NoAndEscapeKeepTheElementsAndYesDeletesThemInListOrder)
{
    struct SCase
    {
        const char* how;
        bool deletes;
    };
    for (const SCase& c : {SCase{"No", false}, SCase{"Escape", false}, SCase{"Yes", true}})
    {
        SCOPED_TRACE(c.how);
        CFoliageElement* a = AddElement(Vec2(0, 0));
        CFoliageElement* b = AddElement(Vec2(100, 0));
        CFoliageElement* kept = AddElement(Vec2(200, 0));
        CFoliageEditor& editor = Open();
        Select(editor, {b, a});
        editor.m_graphCanvas->OnKeyEvent(KeyDel, true); // asks for [a, b]
        ASSERT_EQ(Questions().size(), 1u);
        CUIDialogQuestion& question = *Questions()[0];
        if (std::string(c.how) == "Escape")
            question.OnKeyEvent(Escape, true);
        else
            question.m_buttons[std::string(c.how) == "Yes" ? 0 : 1]->Clicked();
        EXPECT_TRUE(editor.m_pendingDeletions.Empty());
        const std::vector<CGraphItem*> left =
            c.deletes ? std::vector<CGraphItem*>{kept} : std::vector<CGraphItem*>{a, b, kept};
        EXPECT_EQ(Blocks(), left);
        editor.Destroy();
        GFoliageManager.GetFoliageGraph()->DeleteAll();
    }
}

TEST_F(FoliageEditor, AnswersOfAnotherDialogAreIgnored)
{
    CFoliageElement* a = AddElement(Vec2(0, 0));
    CFoliageEditor& editor = Open();
    TDynArray<CGraphItem*> items;
    items.PushBack(a);
    editor.OnGraphDeleteItems(Ptr<CUIControl>(editor.m_graphCanvas), items);
    editor.OnDialogAnswer(4, 0);
    EXPECT_EQ(editor.m_pendingDeletions.Count(), 1u);
    EXPECT_EQ(Blocks().size(), 1u);
    editor.OnDialogAnswer(3, 0);
    EXPECT_TRUE(Blocks().empty());
}

TEST_F(FoliageEditor, YesDeletesOnlyPendingElementsStillInTheGraph)
{
    CFoliageElement* a = AddElement(Vec2(0, 0));
    CFoliageElement outside; // in no graph: not the editor's to delete
    CFoliageEditor& editor = Open();
    TDynArray<CGraphItem*> items;
    items.PushBack(&outside);
    items.PushBack(a);
    editor.OnGraphDeleteItems(Ptr<CUIControl>(editor.m_graphCanvas), items);
    editor.OnDialogAnswer(3, 0);
    EXPECT_TRUE(Blocks().empty());
}

TEST_F(FoliageEditor, SaveAllNeedsALoadedMapAndComputeAsksTheManager)
{
    CTestWorld world;
    const String level("levels/editor/editor");
    const String file = level + String(CFoliageManager::FILE_EXT);
    GFileSystem.SetVirtualFile(file, nullptr, 4096);
    GFoliageManager.Load(level);
    CFoliageEditor& editor = Open();
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_addElement));
    {
        CWarningLog log(LOG_ERROR);
        editor.OnControlClicked(Ptr<CUIControl>(editor.m_compute)); // the graph names no spawn geometry
        EXPECT_TRUE(log.HasLine("CFoliageGraph::Compute: cannot load spawn geometry ''!\n"));
    }

    editor.OnControlClicked(Ptr<CUIControl>(editor.m_saveAll)); // no map loaded: nothing
    EXPECT_FALSE(GFoliageManager.Load(level));
    EXPECT_TRUE(Blocks().empty());

    editor.OnControlClicked(Ptr<CUIControl>(editor.m_addElement));
    world->m_mapName = level;
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_saveAll));
    EXPECT_TRUE(GFoliageManager.Load(level));
    EXPECT_EQ(Blocks().size(), 1u);
    GFileSystem.RemoveVirtualFile(file);
}

TEST_F(FoliageEditor, WithoutAManagerGraphTheCanvasShowsItsOwnAndAddAndCloneDoNothing)
{
    GFoliageManager.Shutdown();
    CFoliageEditor& editor = Open();
    EXPECT_TRUE(editor.m_graphCanvas->IsGraphOwned());
    EXPECT_EQ(editor.GetEditedGraph(), nullptr);
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_addElement));
    editor.OnControlClicked(Ptr<CUIControl>(editor.m_cloneElement));
    EXPECT_TRUE(editor.m_graphCanvas->GetGraph()->m_blocks.Empty());
    editor.m_graphCanvas->UpdateSelected();
    EXPECT_EQ(editor.m_properties->m_object, nullptr);
}

TEST_F(FoliageEditor, AGraphReplacedUnderTheEditorIsShownAnewAndItsPendingDeletionsDropped)
{
    CFoliageElement* old = AddElement(Vec2(0, 0));
    CFoliageEditor& editor = Open();
    Select(editor, {old});
    editor.m_graphCanvas->OnKeyEvent(KeyDel, true);
    ASSERT_EQ(editor.m_pendingDeletions.Count(), 1u);
    Select(editor, {old});

    GFoliageManager.Load(String("levels/other/other")); // a map load deletes the old graph
    CFoliageElement* fresh = AddElement(Vec2(50, 0));
    editor.OnDialogAnswer(3, 0); // a late "Yes"
    EXPECT_EQ(editor.m_graphCanvas->GetGraph(), GFoliageManager.GetFoliageGraph());
    EXPECT_EQ(Blocks(), (std::vector<CGraphItem*>{fresh}));
    EXPECT_TRUE(editor.m_graphCanvas->m_selection.Empty());

    GFoliageManager.Reset();
    StartFrame();
    editor.Render(Vec2(0, 0), Vec2(600, 500), nullptr);
    EXPECT_EQ(editor.m_graphCanvas->GetGraph(), GFoliageManager.GetFoliageGraph());

    GFoliageManager.Reset(); // then a click on the canvas before any drawing
    editor.m_graphCanvas->OnMouseClicked(Vec2(1, 1), true);
    editor.m_graphCanvas->OnMouseClicked(Vec2(1, 1), false);
    EXPECT_EQ(editor.m_graphCanvas->GetGraph(), GFoliageManager.GetFoliageGraph());
}

// --- The foliage graph's file ---

TEST_F(FoliageEditor, TheSavedFoliageFileGivesBackItsElementsAndSettings)
{
    const String level("levels/saved/saved");
    const String file = level + String(CFoliageManager::FILE_EXT);
    GFileSystem.SetVirtualFile(file, nullptr, 4096);
    GFoliageManager.Load(level);
    GFoliageManager.GetFoliageGraph()->m_spawnGeometry = String("ground");
    AddElement(Vec2(3, 4), "tuft")->m_rangeLOD1 = 30.0f;
    AddElement(Vec2(-5, 6), "fern");
    ASSERT_TRUE(GFoliageManager.Save());

    ASSERT_TRUE(GFoliageManager.Load(level));
    const CFoliageGraph* graph = GFoliageManager.GetFoliageGraph();
    EXPECT_EQ(graph->m_spawnGeometry, String("ground"));
    EXPECT_EQ(graph->m_seed, 0x12345678);
    ASSERT_EQ(graph->m_blocks.Count(), 2u);
    const auto* first = dynamic_cast<const CFoliageElement*>(graph->m_blocks[0]);
    const auto* second = dynamic_cast<const CFoliageElement*>(graph->m_blocks[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_position, Vec2(3, 4));
    EXPECT_EQ(first->m_geometry, String("tuft"));
    EXPECT_EQ(first->m_rangeLOD1, 30.0f);
    EXPECT_EQ(second->m_geometry, String("fern"));
    EXPECT_EQ(first->GetProperties()->Count(), 12u);
    GFileSystem.RemoveVirtualFile(file);

    GFoliageManager.Reset();
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(GFoliageManager.Save());
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Cannot save foliage: empty filename!\n"});
}
} // namespace
