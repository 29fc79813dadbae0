// The scripts profiler window over hand-built call trees: its layout, the
// times in milliseconds and ticks, the shares against the caller, the flat
// list's merging, the sorting of every kind of column, the buttons (a
// connected debugger among them) and the opening command.
#include "engine/devtools/UIScriptsProfiler.h"

#include "engine/console/Commands.h"
#include "engine/shell/System.h"
#include "engine/ui/UIControlButton.h"
#include "tests/engine/ui/UIValueControlFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace
{
using SProfilerNode = CSquirrelProfiler::SProfilerNode;

// One recorded function as a case writes it, filled in by position. The three times are in counter
// ticks, and children is the part of inclusive that was spent in called functions, so the
// exclusive time is inclusive less children.
struct SNodeSpec
{
    const char* name;
    int64_t inclusive;
    int64_t children;
    int64_t peak;
    uint32_t calls;
    // Set for a native function, which is then known by this address; null for a script function,
    // known by its source and line.
    const void* native;
    const char* source;
    int32_t line;
};

class ScriptsProfiler : public UIValueControlFixture
{
protected:
    void SetUp() override
    {
        UIValueControlFixture::SetUp();
        m_savedFrequency = GSystem.m_counterFrequency;
        // A million ticks a second makes 1000 ticks one millisecond, so 2500000 ticks read as
        // 2500.000. The counter frequency is global, so the old value is kept for TearDown.
        GSystem.m_counterFrequency = 1000000;
    }
    void TearDown() override
    {
        // The window may already be gone, either because the case destroyed it or because it never
        // opened one.
        if (GScriptsProfilerPtr)
            GScriptsProfilerPtr->Destroy();
        // The profiler's root points into m_nodes, so it has to be dropped before the fixture and
        // its nodes are destroyed.
        GSquirrelProfiler.ClearRootNodes();
        // A case may end with the Start button still pressed, and a running profiler would carry
        // over into the next one.
        GSquirrelProfiler.DisableProfiler();
        GSystem.m_counterFrequency = m_savedFrequency;
        UIValueControlFixture::TearDown();
    }

    // A node under parent (null: the root), appended after its siblings.
    SProfilerNode* Node(SProfilerNode* parent, const SNodeSpec& spec)
    {
        // The nodes link to each other by plain pointers. A deque keeps its elements where they
        // are when it grows at the end, so these links stay good while more nodes are added.
        SProfilerNode& node = m_nodes.emplace_back();
        node.m_name = String(spec.name);
        node.m_inclusive = spec.inclusive;
        node.m_children = spec.children;
        node.m_peak = spec.peak;
        node.m_calls = spec.calls;
        node.m_nativeFunction = spec.native;
        node.m_source = String(spec.source ? spec.source : "");
        node.m_line = spec.line;
        node.m_parent = parent;
        if (parent)
        {
            // at points to the link itself and not to a node, so the first child and a later
            // sibling are attached by the same assignment: the loop stops at the first null link,
            // which then receives the node.
            SProfilerNode** at = &parent->m_firstChild;
            while (*at)
                at = &(*at)->m_nextSibling;
            *at = &node;
        }
        return &node;
    }
    SProfilerNode* Root(int64_t inclusive)
    {
        // The whole of the root's time is put down to its children, so its own exclusive time is
        // 0.
        SProfilerNode* root = Node(nullptr, {"root", inclusive, inclusive, 0, 0, nullptr, nullptr, 0});
        GSquirrelProfiler.SetRootNode(root);
        return root;
    }

    // The window, with no script debugger (these tests run no script host).
    CUIScriptsProfiler& Open()
    {
        CUIScriptsProfiler::Open();
        GScriptsProfilerPtr->m_debuggerConnected = [] { return false; };
        return *GScriptsProfilerPtr;
    }
    // Goes through the key input, so the button flips and its handler runs, refilling the tree or
    // switching the profiler. Setting m_pressed directly changes the state alone.
    static void Toggle(const Ptr<CUIControlButton>& button) { button->OnKeyEvent(Enter, true); }
    static std::string Caption(const Ptr<CUIControlButton>& button) { return button->GetAsString().ToString().c_str(); }

    // The cells of a row, column 0 the caption.
    static std::vector<std::string> Cells(const CUIScriptsProfiler& window, int row)
    {
        std::vector<std::string> cells{window.m_tree->GetItemCaption(row).ToString().c_str()};
        for (int column = 1; column < CUIScriptsProfiler::ColumnCount; ++column)
        {
            auto* control = dynamic_cast<CUIControl*>(window.m_tree->GetItem(row, column).Get());
            // A cell without a control reads as "?", so it fails the comparison instead of
            // crashing the test.
            cells.push_back(control ? control->GetAsString().ToString().c_str() : "?");
        }
        return cells;
    }
    // Every row depth first, in the tree's current order: its cells.
    static void Walk(const CUIScriptsProfiler& window, const CUIContainerTree::TIdList& rows,
                     std::vector<std::vector<std::string>>& out)
    {
        for (int32_t row : rows)
        {
            // The row is added before its children, so a caller always stands ahead of the
            // functions it called.
            out.push_back(Cells(window, row));
            Walk(window, window.m_tree->GetItemChildren(row), out);
        }
    }
    static std::vector<std::vector<std::string>> Rows(const CUIScriptsProfiler& window)
    {
        std::vector<std::vector<std::string>> out;
        Walk(window, window.m_tree->m_topRows, out);
        return out;
    }
    // The top rows' captions after a layout sorted them.
    std::vector<std::string> SortedCaptions(CUIScriptsProfiler& window)
    {
        // The tree sorts its rows during layout. Without this call they are still in the order in
        // which the fill added them, which is the order the cases that call Rows without a layout
        // expect.
        LayOut(window);
        std::vector<std::string> captions;
        for (int32_t row : window.m_tree->m_topRows)
            captions.push_back(window.m_tree->GetItemCaption(row).ToString().c_str());
        return captions;
    }

    // Owns every node of a case. Neither the profiler nor the window may keep a pointer to them
    // after the fixture is gone.
    std::deque<SProfilerNode> m_nodes;
    uint64_t m_savedFrequency = 1;
};

TEST_F(ScriptsProfiler, TheWindowIsTheScreenLess200WithNineColumnsAndFourButtons)
{
    CUIScriptsProfiler& window = Open();
    EXPECT_EQ(GScriptsProfilerPtr.Get(), &window);
    EXPECT_EQ(std::string(window.m_caption.ToString().c_str()), "Scripts Profiler");
    EXPECT_EQ(window.m_flags, 127);
    EXPECT_TRUE(window.m_visible);
    // The fixture's screen is 1280 by 720.
    EXPECT_EQ(window.m_fixedWidth, 1280.0f - 200.0f);
    EXPECT_EQ(window.m_fixedHeight, 720.0f - 200.0f);
    std::vector<std::string> captions;
    for (const auto& column : window.m_tree->m_treeColumns)
        captions.push_back(column.second.m_caption.ToString().c_str());
    // "%" appears twice: column 5 is the share of the inclusive time and column 8 that of the
    // exclusive time, each to the right of its time.
    EXPECT_EQ(captions, (std::vector<std::string>{"function", "line", "source", "calls", "inclusive", "%", "peak",
                                                  "exclusive", "%"}));
    // Column 4 is the inclusive time, and direction 1 puts the largest first.
    EXPECT_EQ(window.m_tree->m_sortColumn, 4);
    EXPECT_EQ(window.m_tree->m_sortDirection, 1);
    EXPECT_NE(window.m_tree->m_sorter, nullptr);
    EXPECT_EQ(window.m_tree->m_treeObserver, static_cast<CUIContainerTreeObserver*>(&window));
    struct SButton
    {
        Ptr<CUIControlButton> button;
        const char* caption;
        bool toggle;
    };
    for (const SButton& b : {SButton{window.m_start, "Start", true}, SButton{window.m_clear, "Clear", false},
                             SButton{window.m_flat, "Flat", true}, SButton{window.m_ticks, "Ticks", true}})
    {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(Caption(b.button), b.caption);
        // Clear acts once on each press and holds no state, so it alone is no toggle.
        EXPECT_EQ(b.button->m_toggle, b.toggle);
        EXPECT_FALSE(b.button->m_pressed);
    }
    // With no recorded data the tree stays empty.
    window.FillTree();
    EXPECT_TRUE(window.m_tree->m_topRows.Empty());

    // The sorter goes with the window, and a tree still held keeps none.
    const Ptr<CUIContainerTree> tree = window.m_tree;
    window.Destroy();
    EXPECT_FALSE(GScriptsProfilerPtr);
    // Destroy clears the global pointer at once, but the destruction itself is put off until this
    // call, so the sorter is checked only after it.
    CUIItem::PerformDestroy();
    EXPECT_EQ(tree->m_sorter, nullptr);
}

TEST_F(ScriptsProfiler, TheCommandOpensTheWindowOnceAndFocusesIt)
{
    RegisterScriptsProfilerCommand();
    CCommands::CCommandCallReturn result;
    ASSERT_TRUE(GCommands.Execute(String("s_scripts_profiler"), result));
    const Ptr<CUIScriptsProfiler> first = GScriptsProfilerPtr;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->m_hasFocus);
    // Closed by its box (hidden), or minimized: shown again.
    for (bool minimize : {false, true})
    {
        SCOPED_TRACE(minimize ? "minimized" : "closed");
        // The focus is taken away first; otherwise the check at the end would pass even if the
        // command did not give it back.
        first->SetFocus(false, false);
        if (minimize)
            first->SetMinimized(true);
        else
            first->SetVisible(false);
        ASSERT_TRUE(GCommands.Execute(String("s_scripts_profiler"), result));
        // The command must find the hidden or minimized window through the global pointer and
        // bring that one back.
        EXPECT_EQ(GScriptsProfilerPtr, first) << "the open window, not a second";
        EXPECT_TRUE(first->m_visible);
        EXPECT_FALSE(first->m_minimized);
        EXPECT_TRUE(first->m_hasFocus);
    }
}

TEST_F(ScriptsProfiler, TimesInMillisecondsOrTicksAndSharesAgainstTheCaller)
{
    SProfilerNode* root = Root(10000000);
    // The exclusive time is 2500000 less 2000000, so 500000. Against the root's 10000000 that
    // gives shares of 25.00 and 5.00. The children's time is taken as recorded and not added up
    // from the nodes below, which hold only 500000.
    SProfilerNode* update = Node(root, {"Update", 2500000, 2000000, 1500000, 3, nullptr, "main.nut", 12});
    // Both shares are taken against the inclusive time of the direct caller and not of the root:
    // 500000 of 2500000 is 20.00.
    Node(update, {"Think", 500000, 0, 250000, 7, nullptr, "ai.nut", 40});
    SProfilerNode* idle = Node(root, {"Idle", 0, 0, 0, 1, nullptr, "main.nut", 30});
    // Its caller took no time at all, so the share would be zero divided by zero; it has to show
    // as 0.00.
    Node(idle, {"Wait", 0, 0, 0, 1, nullptr, "main.nut", 31});
    CUIScriptsProfiler& window = Open();
    window.FillTree();
    const std::vector<std::vector<std::string>> ms = {
        {"Update", "12", "main.nut", "3", "2500.000", "25.00", "1500.000", "500.000", "5.00"},
        {"Think", "40", "ai.nut", "7", "500.000", "20.00", "250.000", "500.000", "20.00"},
        {"Idle", "30", "main.nut", "1", "0.000", "0.00", "0.000", "0.000", "0.00"},
        {"Wait", "31", "main.nut", "1", "0.000", "0.00", "0.000", "0.000", "0.00"}, // a parent at 0
    };
    EXPECT_EQ(Rows(window), ms);

    Toggle(window.m_ticks);
    // Ticks are printed as whole numbers, while the shares do not change with the unit.
    EXPECT_EQ(Rows(window)[0], (std::vector<std::string>{"Update", "12", "main.nut", "3", "2500000", "25.00", "1500000",
                                                         "500000", "5.00"}));

    // A node without a parent.
    window.m_tree->Clear();
    // -1 stands for no parent row, so the root itself becomes a top row, which a normal fill never
    // shows. With no caller to compare with, its inclusive share counts as 100, and its exclusive
    // share is 0 because all its time lies in its children.
    window.FillTreeRecursive(root, -1);
    EXPECT_EQ(Rows(window)[0][5], "100.00");
    EXPECT_EQ(Rows(window)[0][8], "0.00");
}

TEST_F(ScriptsProfiler, NativeFunctionsAreCaptionedByAddress)
{
    SProfilerNode* root = Root(100);
    // The address is only a number here and is never called; the caption prints it in lower case
    // hexadecimal.
    Node(root, {"", 10, 0, 10, 1, reinterpret_cast<const void*>(0xBEEF), nullptr, 0});
    CUIScriptsProfiler& window = Open();
    window.FillTree();
    EXPECT_EQ(Rows(window)[0][0], "native 0xbeef");
}

// In the tree a function shows once per caller; the flat list merges its
// calls, times and peak. Natives merge by address alone, and a native never
// merges with a script function.
TEST_F(ScriptsProfiler, TheFlatListMergesEveryCallOfAFunction)
{
    const void* const print = reinterpret_cast<const void*>(0x1000);
    SProfilerNode* root = Root(1000);
    SProfilerNode* a = Node(root, {"A", 600, 300, 600, 1, nullptr, "a.nut", 1});
    Node(a, {"F", 100, 10, 40, 2, nullptr, "f.nut", 5});
    Node(a, {"", 50, 0, 20, 1, print, nullptr, 0});
    SProfilerNode* b = Node(root, {"B", 400, 250, 400, 1, nullptr, "b.nut", 2});
    Node(b, {"F", 200, 20, 30, 3, nullptr, "f.nut", 5});
    // The same native address under a different name: it must still be merged with the call made
    // from A.
    Node(b, {"other name", 25, 0, 25, 1, print, nullptr, 0});
    Node(b, {"F", 25, 0, 25, 1, nullptr, "f.nut", 6}); // another line: another function
    CUIScriptsProfiler& window = Open();
    window.FillTree();
    EXPECT_EQ(Rows(window).size(), 7u) << "every call in the tree";

    Toggle(window.m_flat);
    Toggle(window.m_ticks);
    // F adds up its two callers: 2 + 3 calls, 100 + 200 ticks inclusive and 90 + 180 exclusive,
    // while the peak is the larger of 40 and 30, not their sum. Every share is now against the
    // root's 1000, so F has 30.00 and 27.00. The rows stand in the order in which a depth first
    // walk first meets each function.
    const std::vector<std::vector<std::string>> flat = {
        {"A", "1", "a.nut", "1", "600", "60.00", "600", "300", "30.00"},
        {"F", "5", "f.nut", "5", "300", "30.00", "40", "270", "27.00"},
        {"native 0x1000", "0", "", "2", "75", "7.50", "25", "75", "7.50"},
        {"B", "2", "b.nut", "1", "400", "40.00", "400", "150", "15.00"},
        {"F", "6", "f.nut", "1", "25", "2.50", "25", "25", "2.50"},
    };
    std::vector<std::vector<std::string>> rows = Rows(window);
    EXPECT_EQ(rows, flat);
    // The lookup that finds a function's merged entry serves only during a fill and must be empty
    // afterwards.
    EXPECT_EQ(window.m_lookup.Count(), 0u);

    // A second build starts from an empty set (and frees what it made:
    // the sanitizers watch).
    window.FillTree();
    EXPECT_EQ(Rows(window), flat);
    EXPECT_EQ(window.m_lookup.Count(), 0u);
    EXPECT_EQ(root->m_firstChild, a) << "the recorded tree is left as it was";
    // The merged totals are kept apart from the recorded nodes: F under A still has its own 2
    // calls and not the 5 of the list. Otherwise every refill would count the calls again.
    EXPECT_EQ(a->m_firstChild->m_calls, 2u);
}

TEST_F(ScriptsProfiler, EveryColumnSortsByItsKind)
{
    // Numbers that sort otherwise as texts, names and sources that sort
    // otherwise with case, and two exclusive tick counts that a float cannot
    // tell apart (2^24 and 2^24 + 1).
    SProfilerNode* root = Root(100000000);
    // 9500 here and 10000 in the next node compare the other way round as texts, since "9" comes
    // after "1".
    Node(root, {"banana", 9500, 0, 9500, 10, nullptr, "Zeta.nut", 9});
    Node(root, {"Apple", 10000, 0, 200, 9, nullptr, "alpha.nut", 100});
    // The exclusive time is 50000000 less 33222783, so 16777217; the next node has 16777216.
    Node(root, {"Cherry", 50000000, 33222783, 1000000, 100, nullptr, "Beta.nut", 20});
    Node(root, {"date", 30000000, 13222784, 5000, 1, nullptr, "gamma.nut", -5});
    CUIScriptsProfiler& window = Open();
    window.FillTree();
    EXPECT_EQ(SortedCaptions(window), (std::vector<std::string>{"Cherry", "date", "Apple", "banana"}))
        << "the start: the largest inclusive time first";
    struct SCase
    {
        int column;
        int direction;
        bool ticks;
        std::vector<std::string> order;
    };
    // Direction 1 is falling and 2 rising. Apple and banana have shares of 0.0100 and 0.0095
    // percent, both printed as 0.01, so column 5 can order them only by the time beside it. Column
    // 8 needs the same for Cherry and date, which both print 16.78. Those two are sorted on
    // columns 7 and 8 only in ticks, because as float milliseconds their exclusive times would be
    // equal.
    const SCase cases[] = {
        {4, 2, false, {"banana", "Apple", "date", "Cherry"}},
        {5, 1, false, {"Cherry", "date", "Apple", "banana"}}, // as the time left of it
        {6, 1, false, {"Cherry", "banana", "date", "Apple"}}, // milliseconds as floats
        {7, 1, true, {"Cherry", "date", "Apple", "banana"}},  // ticks as 64-bit integers
        {7, 2, true, {"banana", "Apple", "date", "Cherry"}},
        {8, 1, true, {"Cherry", "date", "Apple", "banana"}},
        {8, 2, true, {"banana", "Apple", "date", "Cherry"}},
        {4, 1, true, {"Cherry", "date", "Apple", "banana"}},
        {0, 2, false, {"Apple", "banana", "Cherry", "date"}}, // ignoring case
        {2, 2, false, {"Apple", "Cherry", "date", "banana"}},
        {1, 2, false, {"date", "banana", "Cherry", "Apple"}}, // signed numbers
        {3, 1, false, {"Cherry", "banana", "Apple", "date"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("column " + std::to_string(c.column) + " order " + std::to_string(c.direction) +
                     (c.ticks ? " ticks" : " ms"));
        // Pressed only when the unit differs from the one shown, since each press flips it and
        // fills the tree again.
        if (window.ShowsTicks() != c.ticks)
            Toggle(window.m_ticks);
        window.m_tree->SetSort(c.column, c.direction);
        EXPECT_EQ(SortedCaptions(window), c.order);
    }
}

TEST_F(ScriptsProfiler, TheButtonsCaptionsAndTheProfiler)
{
    SProfilerNode* root = Root(100);
    Node(root, {"A", 10, 0, 10, 1, nullptr, "a.nut", 1});
    CUIScriptsProfiler& window = Open();
    struct SStep
    {
        Ptr<CUIControlButton> button;
        const char* caption;
    };
    // Each button is pressed twice, on and off again. Its caption names what the next press will
    // bring, so the pressed Flat button reads "Tree".
    for (const SStep& step : {SStep{window.m_flat, "Tree"}, SStep{window.m_flat, "Flat"},
                              SStep{window.m_ticks, "Milliseconds"}, SStep{window.m_ticks, "Ticks"}})
    {
        Toggle(step.button);
        EXPECT_EQ(Caption(step.button), step.caption);
        // Still a single row, so the refill has replaced the old one and not added to it.
        EXPECT_EQ(window.m_tree->m_topRows.Count(), 1u) << "each change refills the tree";
    }

    Toggle(window.m_start);
    EXPECT_EQ(Caption(window.m_start), "Stop");
    EXPECT_TRUE(GSquirrelProfiler.IsEnabled());
    Toggle(window.m_start);
    EXPECT_EQ(Caption(window.m_start), "Start");
    EXPECT_FALSE(GSquirrelProfiler.IsEnabled()) << "releasing stops it";

    // A connected debugger keeps the profiler off.
    window.m_debuggerConnected = [] { return true; };
    CWarningLog log;
    Toggle(window.m_start);
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"Script debugger connected, cannot use profiler!\n"});
    // The refused press also pops the button back up, so the button agrees with the profiler,
    // which is still off.
    EXPECT_FALSE(window.m_start->m_pressed);
    EXPECT_EQ(Caption(window.m_start), "Start");
    EXPECT_FALSE(GSquirrelProfiler.IsEnabled());
}

TEST_F(ScriptsProfiler, ClearEmptiesTheTreeAndTheDataAndLeavesTheButtons)
{
    SProfilerNode* root = Root(100);
    Node(root, {"A", 10, 0, 10, 1, nullptr, "a.nut", 1});
    CUIScriptsProfiler& window = Open();
    // Both toggles are pressed beforehand, to give Clear a state that it could wrongly reset.
    Toggle(window.m_flat);
    Toggle(window.m_start);
    ASSERT_EQ(window.m_tree->m_topRows.Count(), 1u);
    window.m_clear->Clicked();
    EXPECT_TRUE(window.m_tree->m_topRows.Empty());
    // The recorded data goes as well as the rows, so the refill at the end has nothing to show.
    EXPECT_EQ(GSquirrelProfiler.GetRootNode(), nullptr);
    EXPECT_TRUE(window.m_flat->m_pressed);
    EXPECT_EQ(Caption(window.m_flat), "Tree");
    // Start stays down after Clear, and it is the fixture's TearDown that switches the profiler
    // off.
    EXPECT_TRUE(window.m_start->m_pressed);
    EXPECT_EQ(Caption(window.m_start), "Stop");
    window.FillTree();
    EXPECT_TRUE(window.m_tree->m_topRows.Empty());
}

// A refill takes the last fill's rows again: unchanged data leaves every
// control and the layout alone, and each kind of change gives what a fill
// into an empty tree gives.
TEST_F(ScriptsProfiler, ARefillChangesOnlyWhatChanged)
{
    SProfilerNode* root = Root(1000);
    SProfilerNode* a = Node(root, {"A", 600, 300, 600, 1, nullptr, "a.nut", 1});
    Node(a, {"F", 100, 10, 40, 2, nullptr, "f.nut", 5});
    SProfilerNode* b = Node(root, {"B", 300, 250, 300, 1, nullptr, "b.nut", 2});
    Node(b, {"F", 200, 20, 30, 3, nullptr, "f.nut", 5});
    CUIScriptsProfiler& window = Open();
    window.FillTree();
    // The first layout sorts the rows, so the refill below meets them in sorted order and not in
    // the order they were filled in.
    LayOut(window);

    // Collects the address of each cell's control. Equal lists before and after a refill mean that
    // the controls were kept, not replaced by others with the same text.
    const auto controls = [&window]
    {
        std::vector<const CUIItem*> items;
        for (const auto& row : window.m_tree->m_treeRows)
            for (const auto& item : row.second.m_items)
                items.push_back(item.second.m_item.Get());
        return items;
    };
    const std::vector<const CUIItem*> before = controls();
    // The version moves when the tree needs a new layout, so an equal number shows that the refill
    // asked for none.
    const auto version = window.m_tree->m_version;
    window.FillTree();
    EXPECT_EQ(controls(), before) << "the same rows and labels";
    EXPECT_EQ(window.m_tree->m_version, version) << "no layout for unchanged data";

    struct SStep
    {
        const char* change;
        std::function<void()> apply;
    };
    SProfilerNode* added = nullptr;
    // The steps build on each other: each changes the data or mode that the one before has left,
    // so their order matters. The first raises B from 300 to 900 ticks, past the 600 of A, and so
    // turns the sorted order round.
    const SStep steps[] = {
        {"a time that changes the order", [&] { b->m_inclusive = 900; }},
        {"a renamed function", [&] { a->m_firstChild->m_name = String("G"); }},
        {"a call added in the middle",
         [&] {
             // Node appends H as the last call of A. Depth first that is still ahead of B, so the
             // new row falls between existing ones. The next step cuts H off again by ending the
             // chain of siblings before it; the node itself stays in m_nodes.
             added = Node(a, {"H", 50, 0, 50, 1, nullptr, "h.nut", 7});
         }},
        {"a call removed", [&] { a->m_firstChild->m_nextSibling = nullptr; }},
        {"the flat list", [&] { window.m_flat->m_pressed = true; }},
        {"ticks", [&] { window.m_ticks->m_pressed = true; }},
        {"the tree again", [&] { window.m_flat->m_pressed = false; }},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply();
        window.FillTree();
        LayOut(window);
        const std::vector<std::vector<std::string>> refilled = Rows(window);

        // Builds the reference to compare with. Clear removes the rows and ForgetFilledRows the
        // window's record of them, so this fill can take nothing over from the last one.
        window.m_tree->Clear();
        window.ForgetFilledRows();
        window.FillTree();
        LayOut(window);
        EXPECT_EQ(refilled, Rows(window));
        // Rows only walks what hangs from the top rows. Comparing its size with the count of all
        // stored rows also finds a row that belongs to no parent any more.
        EXPECT_EQ(window.m_tree->m_treeRows.Count(), refilled.size()) << "no row left over";
    }
    // Shows that the step which adds a call really ran.
    EXPECT_NE(added, nullptr);
}
TEST(ScriptsProfilerNumbers, ACellsTextReadsAsTheLibraryReadsIt)
{
    const auto expectLikeLibrary = [](const std::string& text)
    {
        // -7 is the result of none of the texts, so an output that ReadNumbers left unset would be
        // noticed, even for a text without digits, where the library gives 0.
        int64_t integer = -7;
        float real = -7.0f;
        CUIScriptsProfiler::ReadNumbers(text.c_str(), integer, real);
        EXPECT_EQ(integer, std::strtoll(text.c_str(), nullptr, 10)) << '"' << text << '"';
        const float library = std::strtof(text.c_str(), nullptr);
        // Compared by bits and not by value: this tells -0.000 from 0.000 and lets a nan match a
        // nan, which == would get wrong both times.
        EXPECT_EQ(std::memcmp(&real, &library, sizeof(float)), 0)
            << '"' << text << "\" reads " << real << ", the library " << library;
    };
    // The window's own forms at their edges, and texts it never prints.
    const char* const texts[] = {"0",
                                 "-0",
                                 "7",
                                 "-12",
                                 "9223372036854775807",
                                 "-9223372036854775807",
                                 "123456789012345678",
                                 "1234567890123456789",
                                 "0.000",
                                 "-0.000",
                                 "0.001",
                                 "16777.215",
                                 "16777.216",
                                 "16777.217",
                                 "99999.999",
                                 "123456789.125",
                                 "100.00",
                                 "33.33",
                                 "-5.50",
                                 "1.5",
                                 "0.12345",
                                 "12.",
                                 ".5",
                                 "",
                                 "-",
                                 "abc",
                                 "12abc",
                                 " 12",
                                 "+3",
                                 "1e5",
                                 "inf",
                                 "nan",
                                 "1.2.3"};
    // Among the texts are 16777.215 to 16777.217, whose digits without the point lie around 2^24,
    // where a float stops holding every whole number. Others make the library stop early or go on:
    // "12abc" reads as 12, "1.2.3" as the float 1.2, and "1e5" as the integer 1 but the float
    // 100000.
    for (const char* text : texts)
        expectLikeLibrary(text);
    // Every form the window prints, over a spread of values.
    char text[64];
    for (int64_t i = 0; i < 50000; ++i)
    {
        // Grows with the square of i from 0 to about 2.4e12, so the values run from one digit to
        // thirteen and stay far below the 64-bit limit.
        const int64_t ticks = i * i * 977 + i;
        // The division by 997 gives quotients with varied decimals. The value passes through a
        // float before it is printed, so large ones are already rounded and the text shows the
        // float's own digits.
        std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(static_cast<float>(ticks) / 997.0f));
        expectLikeLibrary(text);
        std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(static_cast<float>(i % 10001) / 100.0f));
        // The remainder runs from 0 to 10000, which covers every share from 0.00 to 100.00 in
        // steps of 0.01.
        expectLikeLibrary(text);
        // Even values of i are printed as negative numbers and odd ones as positive, so both signs
        // are read over the whole spread.
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(i % 2 ? ticks : -ticks));
        expectLikeLibrary(text);
    }
}
} // namespace
