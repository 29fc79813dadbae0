#pragma once
// CUIScriptsProfiler: the "Scripts Profiler" window, the screen less 200
// pixels each way. It shows the script profiler's call tree (GSquirrelProfiler)
// in nine columns: function, line, source, calls, inclusive time and its share
// of the caller's, peak, exclusive time and its share. Four buttons below:
// "Start" (toggle: runs the profiler while pressed, shows "Stop"), "Clear"
// (empties the tree and the profiler's data), "Flat" (toggle: one row per
// function, every call of it merged) and "Ticks" (toggle: raw counter ticks
// instead of milliseconds). A toggle's caption names the mode its next click
// selects. Every column sorts by its header; the window starts sorted by
// inclusive time, the largest first.
//
// The one open window is GScriptsProfilerPtr: the constructor sets it, Destroy
// clears it. The console command "s_scripts_profiler" opens it (or shows
// and focuses the open one). The window owns its sorter.
//
// Failure: with a script debugger connected "Start" logs a warning and is
// released. This engine's profiler records nothing, so the tree stays empty
// unless a call tree is handed to the profiler.
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/messaging/EventListener.h"
#include "engine/ui/UIContainerTree.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"
#include "squirrel/host/SquirrelProfiler.h"

#include <memory>

class CUIControlButton;
class CUIControlLabel;
class CUIContainerTree;

class CUIScriptsProfiler : public CUIWindow,
                           public CUIItemObserver,
                           public CUIContainerTreeObserver,
                           public IEventListener
{
public:
    using SProfilerNode = CSquirrelProfiler::SProfilerNode;

    // One function of the flat list being built. Two elements are the same
    // function when native address, name, line and source are all equal.
    struct SElem
    {
        SProfilerNode* m_node;
        bool operator<(const SElem& other) const;
    };

    static constexpr int WindowFlags = 127;
    static constexpr float ScreenMargin = 200.0f;
    static constexpr int ColumnCount = 9;
    static constexpr int InitialSortColumn = 4;

    CUIScriptsProfiler();
    ~CUIScriptsProfiler() override;

    void Destroy() override;
    void OnControlValueChanged(Ptr<CUIControl>) override {}
    void OnControlClicked(Ptr<CUIControl> control) override;
    void OnTreeActiveChanged(Ptr<CUIContainerTree>, int) override {}

    // Refills the tree from the profiler's data, as a tree or a flat list.
    void FillTree();
    // The row of node under parentRow (-1: top level), then its descendants'.
    void FillTreeRecursive(const SProfilerNode* node, int parentRow);
    // A new root (memory group 28) whose children are the merged functions
    // of the whole tree under root, in first-seen order; free it with
    // FreeFlatList.
    SProfilerNode* FlatternRoot(const SProfilerNode* root);
    // Merges every descendant of node into flatRoot's children; last is the
    // child appended last.
    void FlatternRecursive(const SProfilerNode* node, SProfilerNode* flatRoot, SProfilerNode*& last);
    // Frees a flat root and its children.
    static void FreeFlatList(SProfilerNode* flatRoot);

    // The text of a tick count into text: ticks, or milliseconds with
    // "%.3f".
    void PrintTime(char* text, size_t size, int64_t ticks) const;
    bool ShowsTicks() const;
    // Below zero, zero or above as row A's cell in column is less, equal or
    // greater, by the sorter's rules.
    int CompareRows(int rowA, int rowB, int column) const;

    // What strtoll and strtof read from a cell's text (the sorter's
    // numbers), without the library for the texts the window prints.
    static void ReadNumbers(const char* text, int64_t& integer, float& real);

    // Opens the window, or shows the open one again (its close box hides
    // it) and gives it the focus.
    static void Open();

    Ptr<CUIContainerTree> m_tree;
    Ptr<CUIControlButton> m_start;
    Ptr<CUIControlButton> m_clear;
    Ptr<CUIControlButton> m_flat;
    Ptr<CUIControlButton> m_ticks;
    TSet<SElem> m_lookup; // only while a flat list is built
    // Forgets the rows of the last fill, after the tree was emptied.
    void ForgetFilledRows() { m_filled.Clear(); }
    // Whether a script debugger is attached; tests replace it.
    bool (*m_debuggerConnected)() = &ScriptDebuggerConnected;

private:
    // One row of the last fill, in fill order. A refill over the same shape
    // (each row under the same parent row) takes the rows again and changes
    // only the caption and the texts that differ, so that an unchanged
    // profile costs no controls and no layout.
    struct SFilledRow
    {
        int32_t m_row = -1;
        int32_t m_parentRow = -1;
        const void* m_native = nullptr;
        String m_name;
        Ptr<CUIControlLabel> m_labels[ColumnCount]; // columns 1 and up
        // Each label's text read as the sorter reads it, taken when the
        // text is set: the sort does not parse texts at every comparison.
        int64_t m_integers[ColumnCount] = {};
        float m_floats[ColumnCount] = {};
    };
    // The row for node at the fill's cursor: the last fill's when it sits
    // under the same parent row, else a new one (the last fill's rows from
    // the cursor on are removed).
    SFilledRow& TakeRow(const SProfilerNode& node, int parentRow);
    // Removes the last fill's rows from index on.
    void RemoveFilledRows(uint32_t index);
    void SetCellText(SFilledRow& row, int column, const char* text);
    // The last fill's record of a row (its tree extra is the index), or
    // null for a row the fill did not make.
    const SFilledRow* FilledRow(int row) const;
    static bool ScriptDebuggerConnected();

    TDynArray<SFilledRow> m_filled;
    uint32_t m_fillCursor = 0; // the next row of m_filled a fill takes

    std::unique_ptr<CUIContainerTreeSorter> m_sorter; // deleted after the tree is released
};

// The sorter of the profiler's tree: compares the cells of the tree of
// GScriptsProfilerPtr, reading numbers back from their texts.
class CUIScriptsProfilerSorter : public CUIContainerTreeSorter
{
public:
    // Row A's value is greater than row B's.
    bool TreeItemsCompareL(int rowA, int rowB, int column) override;
    // Row A's value is less than row B's.
    bool TreeItemsCompareG(int rowA, int rowB, int column) override;
    ~CUIScriptsProfilerSorter() override = default;

    // Below zero, zero or above as row A's cell is less, equal or greater.
    static int CompareCells(const CUIContainerTree& tree, bool ticks, int rowA, int rowB, int column);
};

extern Ptr<CUIScriptsProfiler> GScriptsProfilerPtr;

// Registers the console command "s_scripts_profiler".
void RegisterScriptsProfilerCommand();
