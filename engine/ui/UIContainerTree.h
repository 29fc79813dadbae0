#pragma once
// CUIContainerTree: a tree of rows shown as a table. Every shown row takes
// one grid row: column 0 holds a caption label the tree makes for the row
// (indent, room for the expand box, caption), columns 1 and up hold row
// items the owner adds. Column captions make a header row of buttons that
// also choose the sort column. The rows live in a model keyed by row id;
// whenever the tree is marked changed, the size pass brings the grid to it
// by the change (the shown rows' controls move to their cells in place,
// those no longer shown leave, new ones are added). Rows sort by caption or by an owner's sorter, are found by paths
// of captions, and are reported to an owner's observer when the active row
// changes or a row is clicked or double-clicked.
//
// Row ids come from one counter shared by every tree of the process
// (starting at 10000); -1 means no row (as a parent: the top level). Sorting
// rewrites the child lists, so rows keep the last sorted order. A tree
// answers "CUIContainerGrid" as its class name.
//
// Failure: nothing is logged except an explicit AddRow id that is already a
// row (refused with -1); setters ignore a missing row; Reparent refuses a
// move under the row itself or one of its descendants. Thread-safety: main
// thread.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

class CUIContainerTree;

// What an owner hears of a tree; every notice is empty by default.
class CUIContainerTreeObserver
{
public:
    virtual void OnTreeActiveChanged(Ptr<CUIContainerTree>, int) {}
    virtual void OnTreeDoubleClicked(Ptr<CUIContainerTree>, int) {}
    virtual void OnTreeClicked(Ptr<CUIContainerTree>, int, bool) {}
};

// An owner's order of rows by column.
class CUIContainerTreeSorter
{
public:
    // Ascending: true when row A goes before row B.
    virtual bool TreeItemsCompareL(int rowA, int rowB, int column) = 0;
    // Descending.
    virtual bool TreeItemsCompareG(int rowA, int rowB, int column) = 0;
    virtual ~CUIContainerTreeSorter() = default;
};

class CUIContainerTree : public CUIContainerGrid, public CUIItemObserver
{
public:
    using TIdList = TDynArray<int32_t>;

    class CRow
    {
    public:
        class CRowItem
        {
        public:
            Ptr<CUIItem> m_item;
            int32_t m_align = 0;
        };

        // Empty texts are copies of the empty constant: no interning.
        UniString m_caption = UniStringEmpty;
        UniString m_indent = UniStringEmpty;                          // two blanks per level
        TIdList m_children;                                           // display order
        TMap<int32_t, CRowItem, TaggedAllocator<MEMTAG_MAP>> m_items; // by column, 1 and up
        int32_t m_parent = -1;
        int32_t m_depth = 0;
        bool m_opened = false;
        Ptr<CUIControl> m_labelControl;      // made by the first size pass that shows the row
        UniString m_marker = UniStringEmpty; // the expand box's room
        unsigned m_color = 0;
        bool m_hasBackground = false;
        unsigned m_background = 0;
        int32_t m_order = -1; // visual index
        int32_t m_extra = 0;  // the owner's value
        bool m_visible = true;
        UniString m_comment = UniStringEmpty;
        // The caption label's text as the last size pass joined it, and its
        // parts then (indent, marker, caption): equal parts join to the same
        // text, which is then not made again.
        UniString m_labelText = UniStringEmpty;
        UniString m_labelTextParts[3] = {UniStringEmpty, UniStringEmpty, UniStringEmpty};
    };

    class CColumn
    {
    public:
        UniString m_caption;
        bool m_expand = true;
        bool m_sortable = true;
    };

    // Puts row A before row B by the tree's sort settings.
    class Compare
    {
    public:
        bool operator()(int rowA, int rowB) const;

        CUIContainerTree* m_tree;
        int32_t m_sortColumn;
        int32_t m_sortDirection;
    };

    using TRowMap = TMap<int32_t, CRow, TaggedAllocator<MEMTAG_MAP>>;
    using TItemToRow = TMap<Ptr<CUIItem>, int32_t, TaggedAllocator<MEMTAG_MAP>, CUIItemPtrLess>;
    using TIntMap = TMap<int32_t, int32_t, TaggedAllocator<MEMTAG_MAP>>;
    using THeaderToColumn = TMap<Ptr<CUIItem>, int32_t, TaggedAllocator<MEMTAG_MAP>, CUIItemPtrLess>;
    using TColumnToHeader = TMap<int32_t, Ptr<CUIControlButton>, TaggedAllocator<MEMTAG_MAP>>;

    explicit CUIContainerTree(float spacing = -1.0f);

    // --- Rows ---
    // The full form; id -1 takes a new id. An unknown parent makes a top
    // row.
    int AddRow(const UniString& caption, int parent, unsigned color, bool hasBackground, unsigned background, int id);
    int AddRow(const UniString& caption, int parent);
    int AddRow(const UniString& caption, int parent, unsigned color);
    int AddRow(const UniString& caption, int parent, unsigned color, unsigned background);
    bool AddRowItem(int row, int column, Ptr<CUIItem> item, int align);
    // Both destroy the rows' labels and items at the next size pass.
    void RemoveRow(int row);
    void Clear();
    void SetItemCaption(int row, const UniString& caption);
    void SetItemComment(int row, const UniString& comment);
    void SetItemColor(int row, unsigned color);
    void SetItemExtra(int row, int value);
    int GetItemExtra(int row) const;
    UniString GetItemCaption(int row) const;
    unsigned GetItemColor(int row) const;
    const TIdList& GetItemChildren(int row) const;
    int GetItemOrder(int row) const;
    int GetItemByOrder(int index) const;
    Ptr<CUIItem> GetItem(int row, int column) const;
    // Opening opens every ancestor too.
    void SetItemOpened(int row, bool opened);
    void SetRowVisible(int row, bool visible, bool withChildren);
    void Reparent(int row, int newParent);

    // --- Columns and sorting ---
    void SetColumnCaption(int column, const UniString& caption);
    void SetSort(int column, int direction);
    void SetSorter(CUIContainerTreeSorter* sorter);
    // Re-sorts without a rebuild: the controls move into their new cells.
    void Resort(bool relayout);

    // --- Active row and visibility ---
    void SetActive(int row, bool ensureVisible);
    void EnsureItemVisible(int row);
    bool IsItemVisible(int row);

    // --- Paths of captions joined by "/" ---
    UniString GetItemPath(int row) const;
    int GetItemByPath(const UniString& path, int parent) const;
    void AddItems(const TDynArray<String>& paths, const String& separator, TMap<int, String>& idToPath,
                  TMap<String, int>* pathToId, bool leavesOnly);

    // --- Item operations ---
    void Destroy() override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool OnMouseClicked(Vec2 position, bool pressed) override;
    void OnGotFocus(bool byKeyboard) override;
    void EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical) override;

    // --- Observing the row controls (UIContainerTreeRender.cpp) ---
    void OnItemGotFocus(Ptr<CUIItem> item) override;
    void OnControlMouseClicked(Ptr<CUIControl> control, Vec2 position, bool pressed) override;
    void OnControlClicked(Ptr<CUIControl> control) override;
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed) override;

    // The ids handed out to all trees.
    static inline int32_t m_uniqueId = 10000;

    // --- Fields, in declaration order ---
    int32_t m_rowCounter = 0;
    int32_t m_activeRow = -1;
    TRowMap m_treeRows;
    TItemToRow m_itemToRow;
    TIdList m_topRows;
    int32_t m_scrollToRow = -1;
    float m_rowWidth = 0.0f;
    TIntMap m_orderToRow;
    TDynArray<Ptr<CUIItem>> m_pendingDestroy;
    TMap<int32_t, CColumn, TaggedAllocator<MEMTAG_MAP>> m_treeColumns;
    int32_t m_columnCount = 0;
    THeaderToColumn m_headerToColumn;
    TColumnToHeader m_columnToHeader;
    int32_t m_sortColumn = -1;
    int32_t m_sortDirection = 0;
    CUIContainerTreeObserver* m_treeObserver = nullptr; // not owned
    unsigned m_lineColor = 0;
    Vec2 m_contentOrigin{0.0f, 0.0f};
    bool m_hasHeader = false;
    int32_t m_labelWidthChars = -1;
    CUIContainerTreeSorter* m_sorter = nullptr; // not owned

private:
    CRow* FindRow(int row);
    const CRow* FindRow(int row) const;
    // Rows found lately, a slot per id: a sort looks the same rows up again
    // and again. A slot holds while the row map has not changed since.
    class CRowSlot
    {
    public:
        CRow* m_row = nullptr;
        int32_t m_id = 0;
        uint32_t m_stamp = 0;
    };
    CRow* FindRowSlot(int row) const;
    mutable TDynArray<CRowSlot> m_rowSlots;
    bool SortingApplies() const;
    void SortList(TIdList& list);
    void Expand(int row, int& counter);
    // A control's cell in the grid this size pass brings the grid to.
    class CPlacement
    {
    public:
        bool operator==(const CPlacement& o) const
        {
            return m_item == o.m_item && m_row == o.m_row && m_column == o.m_column && m_columnSpan == o.m_columnSpan &&
                   m_align == o.m_align && m_treeRow == o.m_treeRow;
        }

        CUIItem* m_item = nullptr; // held by its row or the header maps
        int32_t m_row = 0;
        int32_t m_column = 0;
        int32_t m_columnSpan = 1;
        int32_t m_align = 0;    // normalised
        int32_t m_treeRow = -1; // the row it shows; -1 for a header button
    };
    void Place(const Ptr<CUIItem>& item, int32_t row, int32_t column, int32_t columnSpan, int32_t align,
               int32_t treeRow);
    void MapItemsToRows(const TDynArray<const CPlacement*, TaggedAllocator<MEMTAG_FORMS>>& placed);
    // Moves the grid's children to the pass's placements: those not placed
    // leave, those that stay are renumbered in place, new ones are added.
    void ApplyPlacements();
    TDynArray<CPlacement, TaggedAllocator<MEMTAG_FORMS>> m_placements;
    // The placements the grid was last brought to, and the counts of
    // changes of the child maps, of the entries and of m_itemToRow after it:
    // the same placements over unchanged children leave the grid as it is.
    TDynArray<CPlacement, TaggedAllocator<MEMTAG_FORMS>> m_applied;
    uint32_t m_appliedStamps[4] = {0, 0, 0, 0};
    // The controls and tree rows MapItemsToRows last mapped, in its order,
    // and m_itemToRow's modification counter after it: the same placements
    // leave the map as it is.
    class CMapped
    {
    public:
        bool operator==(const CMapped& o) const { return m_item == o.m_item && m_treeRow == o.m_treeRow; }

        const CUIItem* m_item;
        int32_t m_treeRow;
    };
    TDynArray<CMapped, TaggedAllocator<MEMTAG_FORMS>> m_mapped;
    uint32_t m_mappedStamp = 0;
    TDynArray<int32_t, TaggedAllocator<MEMTAG_FORMS>> m_shownRows; // by visual index, this size pass
    float m_labelMargin = 0.0f;                                    // the caption labels', this size pass
    void SetItemDepth(CRow& row, int depth);
    void RemoveRow(int row, bool unlinkFromParent);
    // The row's label and items are destroyed at the next size pass (or the
    // tree's Destroy): a click on one of them may still be running.
    void QueueRowItems(const CRow& row);
    void ResortRow(int row, int& counter);
    void CollectOrder(int row, int& counter, TIntMap& order);
    // Whether candidate is row or lies below it.
    bool IsSelfOrDescendant(int candidate, int row) const;
    // The caption label's child record, or null when it is not a child.
    const CChildInfo* LabelRecord(const CRow& row) const;
    void RenderRow(int row);
    bool GateClosed() const { return m_readOnly && !m_inputWhenReadOnly; }
};

// Adds the row of a path of captions joined by separator, with its missing
// ancestors; returns its id. A path already in pathToId adds nothing.
int AddItemToTree(Ptr<CUIContainerTree> tree, const String& path, const String& separator, TMap<int, String>& idToPath,
                  TMap<String, int>& pathToId, bool leavesOnly, bool isLeaf);
