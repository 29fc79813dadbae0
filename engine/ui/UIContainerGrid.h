#pragma once
// CUIContainerGrid: the table layout. Children sit in cells addressed by a
// row and a column (the order key row x 1024 + column, so focus runs row by
// row), may span rows and columns, may carry a label drawn at the left of
// the cell, and are placed in the cell by an alignment word. Rows and
// columns take their sizes from their items' minimum, preferred and maximum
// sizes; spare space goes to those that may expand, and when the grid may
// not scroll in a direction, rows or columns shrink to fit.
//
// A row or column that holds no item takes no space: indices only order.
//
// Failure: Add refuses an item the container refuses (it has a parent, the
// cell is taken), and a span below 1 or a column outside 0 ... 1023 (with a
// warning: such a column would take another row's key). Move, Resize and
// Remove answer false for an item not in the grid. Thread-safety: main
// thread.

#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainer.h"

#include <cstdint>
#include <utility>

// The alignment word: a horizontal group in bits 0-8 and a vertical group
// (the horizontal values shifted by 10) in bits 9-17.
enum EUIAlign
{
    EUA_Left = 1,
    EUA_Center = 2,
    EUA_Right = 4,
    EUA_FillHorizontal = 8,
    EUA_Top = 1024,
    EUA_Middle = 2048,
    EUA_Bottom = 4096,
    EUA_FillVertical = 8192,
};

class CUIContainerGrid : public CUIContainer
{
public:
    // The grid's record of one item.
    class CChildExtraInfo
    {
    public:
        UniString m_label;                // empty: no label
        String m_labelFont;               // chosen by the last size pass
        Vec2 m_labelPosition{0.0f, 0.0f}; // from the cell's top-left
        Vec2 m_labelSize{0.0f, 0.0f};     // text width + widest glyph, font height
        int32_t m_row = 0;
        int32_t m_column = 0;
        int32_t m_rowSpan = 0;
        int32_t m_columnSpan = 0;
        int32_t m_align = 0; // normalised
    };

    // One row's or one column's sizes.
    class CSize
    {
    public:
        float m_min = 0.0f;
        float m_hardMin = 0.0f; // kept while shrinking; set by single controls only
        float m_preferred = 0.0f;
        float m_max = -1.0f; // -1: unbounded
        float m_size = 0.0f;
        float m_position = 0.0f;
        bool m_expand = true;
        bool m_bounded = true;
    };

    using TExtraInfoMap = TMap<Ptr<CUIItem>, CChildExtraInfo, TaggedAllocator<MEMTAG_MAP>, CUIItemPtrLess>;
    using TSizeMap = TMap<int32_t, CSize, TaggedAllocator<MEMTAG_MAP>>;

    // Spacing -1: the skin's default, taken at the first size pass.
    explicit CUIContainerGrid(float spacing = -1.0f, int align = -1);

    // -1 gives both fills; an empty group its fill; bits above 17 drop.
    static int NormaliseAlign(int align);

    bool Add(Ptr<CUIItem> item, int row, int column, int rowSpan, int columnSpan, const UniString& label, int align);
    bool Add(Ptr<CUIItem> item, int row, int column, const UniString& label, int align);
    // The item keeps the order key it was added with.
    bool Move(Ptr<CUIItem> item, int row, int column);
    bool Resize(Ptr<CUIItem> item, int rowSpan, int columnSpan);
    bool Remove(Ptr<CUIItem> item);
    // Forgets every item, size and expand setting.
    void Clear(bool destroyChildren);
    void SetLabel(Ptr<CUIItem> item, const UniString& label);
    void AllowRowExpand(int row, bool allow);
    void AllowColumnExpand(int column, bool allow);

    void Destroy() override;
    const char* GetClassName() const override { return "CUIContainerGrid"; }
    bool PrecalculateSize() override;
    bool Precalculate(const Vec2& area) override;
    // Labels, dots and children under the scissor, then every overlapping
    // cell's PostRender.
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // --- Fields, in declaration order ---
    float m_spacing;
    float m_columnGap = 0.0f;
    float m_rowGap = 0.0f;
    TExtraInfoMap m_childExtraInfo;
    TSizeMap m_rows;
    TSizeMap m_columns;
    TMap<int32_t, Vec2, TaggedAllocator<MEMTAG_MAP>> m_labelSizes; // per first column: the widest label
    TMap<int32_t, bool, TaggedAllocator<MEMTAG_MAP>> m_rowExpand;
    TMap<int32_t, bool, TaggedAllocator<MEMTAG_MAP>> m_columnExpand;
    int32_t m_align;
    bool m_labelDots = false;
    bool m_labelSkinFont = false;
    float m_maxLabelWidth = 0.0f; // fraction of the viewport height; 0: no limit

protected:
    // Columns of one row: the order key is row x ColumnsPerRow + column.
    static constexpr int32_t ColumnsPerRow = 1024;
    using TEntryArray = TDynArray<CChildExtraInfo*, TaggedAllocator<MEMTAG_FORMS>>;

    // The grid entry of each of ChildRecords' records (null for none), as
    // pointers into m_childExtraInfo; brought up to date after a change of
    // either map's children.
    const TEntryArray& ChildEntries();
    // Remove of many items at once, in time linear in the items; none may
    // hold the focus.
    void RemoveAll(const TDynArray<Ptr<CUIItem>>& items);
    // ForgetRecords for the grid's entries too.
    void ForgetCellCaches()
    {
        ForgetRecords();
        m_entriesStamps[0] = m_entriesStamps[1] = 0;
        CellsEdited();
    }
    // To be called after writing grid entries in place: the size pass reads
    // every entry again.
    void CellsEdited()
    {
        ++m_cellEdits;
        m_drawOrder.m_valid = false;
    }
    uint32_t CellEdits() const { return m_cellEdits; }
    // To be called after moving children's cell places: the next layout
    // places every cell again.
    void ForgetPlacedCells()
    {
        m_placedStamp = 0;
        m_drawOrder.m_valid = false;
    }

private:
    // Calls visit(record, entry, index) for every child in the records'
    // order, entry null for a child without a grid entry. A visit that
    // changes the children makes the walk go on over the maps after the
    // child it visited, with NoRecordIndex for the index.
    static constexpr uint32_t NoRecordIndex = ~0u;
    template <class FVisit>
    void ForEachCell(FVisit&& visit);
    // Calls visit(record, entry) for every child with a grid entry, in the
    // records' order.
    template <class FVisit>
    void ForEachEntry(FVisit&& visit);
    // Brings the rows', columns' and first columns' keys in step with the
    // cells and starts their values afresh (the rows' and columns' only
    // when resetLines).
    void ResetCoverage(bool sameCells, bool resetLines);
    // The three result maps are those the last ResetCoverage left.
    bool CoverageCurrent() const;
    void CopyExpandSettings();
    void TakeSizedLines();
    String LabelStartFont();
    // The labels' starting font, found at the first label measured, and
    // their width limit (-1: none).
    class CLabelFont
    {
    public:
        explicit CLabelFont(float maxLabelWidth);

        bool m_known = false;
        String m_start = StringEmpty;
        float m_limit;
    };
    void MeasureLabel(CChildExtraInfo& extra, CLabelFont& labelFont);
    void WidestLabels();
    void SizeFromItems();
    void ShrinkRows(const Vec2& area, float extraHeight);
    void ShrinkColumns(const Vec2& area, float extraWidth);
    void PlaceCells();
    void RenderLabel(const CChildExtraInfo& extra, const Vec2& cellOrigin, float itemX, unsigned colour);

    // A rows' or columns' map's entries in index order, walked like the map
    // without its tree steps.
    class CLineRange
    {
    public:
        class iterator
        {
        public:
            TSizeMap::ElementType& operator*() const { return **m_at; }
            iterator& operator++()
            {
                ++m_at;
                return *this;
            }
            bool operator!=(const iterator& o) const { return m_at != o.m_at; }

            TSizeMap::ElementType* const* m_at;
        };
        iterator begin() const { return {m_first}; }
        iterator end() const { return {m_first + m_count}; }
        uint32_t Count() const { return m_count; }

        TSizeMap::ElementType* const* m_first;
        uint32_t m_count;
    };

    // The rows' or columns' entries by index and in order, kept while the
    // map's entries are unchanged: dense when the indices lie close, else
    // the map is asked.
    class CSizeIndex
    {
    public:
        CSize* Find(TSizeMap& sizes, int32_t index);
        CLineRange Lines(TSizeMap& sizes);

    private:
        void Build(TSizeMap& sizes);

        TDynArray<TSizeMap::ElementType*, TaggedAllocator<MEMTAG_FORMS>> m_ordered;
        TDynArray<CSize*, TaggedAllocator<MEMTAG_FORMS>> m_slots;
        int32_t m_first = 0;
        bool m_dense = false;
        uint32_t m_stamp = 0; // the map's modification counter the slots match
    };

    // The row's or column's entry of that index; created when missing.
    CSize& RowAt(int32_t index);
    CSize& ColumnAt(int32_t index);

    // The cells by their tops, so that a frame draws only those near the
    // view: made by the second of two frames that walked every cell over the
    // same children and placement, kept while they stay.
    class CDrawOrder
    {
    public:
        TDynArray<uint32_t, TaggedAllocator<MEMTAG_FORMS>> m_cells; // record indices, by cell top
        TDynArray<float, TaggedAllocator<MEMTAG_FORMS>> m_tops;     // their cells' tops
        float m_tallest = 0.0f;
        uint32_t m_stamps[2] = {0, 0}; // both maps' modification counters then
        uint32_t m_placement = 0;      // m_placements then
        uint32_t m_first = 0;          // the range of m_cells the last frame visited
        uint32_t m_end = 0;
        bool m_valid = false;
        uint32_t m_seen[3] = {0, 0, 0}; // both maps' counters and m_placements at the last full walk
        TDynArray<std::pair<float, uint32_t>, TaggedAllocator<MEMTAG_FORMS>> m_sorting; // kept for its storage
        // A frame's cells, in the records' order, as its drawing reads them:
        // what their records held when the list was made. The records
        // change only with a placement pass or a change of the children,
        // and either makes the order anew.
        struct SCell
        {
            CUIItem* m_item;
            CChildExtraInfo* m_entry;
            Vec2 m_cellPosition;
            Vec2 m_cellSize;
            Vec2 m_itemPosition;
            Vec2 m_itemSize;
            uint32_t m_index; // the record's, or NoRecordIndex
            bool m_single;    // the item's IsSingleControl, fixed by its class
        };
        TDynArray<SCell, TaggedAllocator<MEMTAG_FORMS>> m_visit;
        uint32_t m_visitFirst = 0; // the range of m_cells m_visit holds
        uint32_t m_visitEnd = 0;
        bool m_visitValid = false;
    };
    bool DrawOrderCurrent() const
    {
        const CDrawOrder& order = m_drawOrder;
        return order.m_valid && order.m_placement == m_placements &&
               order.m_stamps[0] == m_childInfo.ModificationCounter() &&
               order.m_stamps[1] == m_childExtraInfo.ModificationCounter();
    }
    void MakeDrawOrder();
    // The range of the draw order whose cells a view scrolled that far down
    // may show.
    void NearView(float scrollY, uint32_t& first, uint32_t& end) const;

    CSizeIndex m_rowIndex;
    CSizeIndex m_columnIndex;
    CLineRange Rows() { return m_rowIndex.Lines(m_rows); }
    CLineRange Columns() { return m_columnIndex.Lines(m_columns); }
    CDrawOrder m_drawOrder;
    uint32_t m_placements = 0; // counts the placement passes
    TEntryArray m_entries;
    uint32_t m_entriesStamps[2] = {0, 0}; // both maps' modification counters the entries match
    // The three result maps' modification counters when they were last
    // brought in step with the cells.
    uint32_t m_coverageStamps[3] = {0, 0, 0};

    // What the rows' and columns' sizes are made of, per cell and for the
    // grid: a size pass whose inputs are those of the last one takes its
    // results again, and a placement pass over the same inputs and the same
    // rows and columns leaves the cells where they are.
    class CCellInputs
    {
    public:
        // Takes the item's sizes, the label's size and the single-control
        // answer; true when they are those held.
        bool TakeSizes(const CUIItem& item, const Vec2& labelSize, bool single);

        CUIItem* m_item = nullptr; // a new child has cells to be placed
        CChildExtraInfo* m_entry = nullptr;
        Vec2 m_preferred{0.0f, 0.0f};
        Vec2 m_min{0.0f, 0.0f};
        Vec2 m_max{0.0f, 0.0f};
        Vec2 m_labelSize{0.0f, 0.0f};
        int32_t m_row = 0, m_column = 0, m_rowSpan = 0, m_columnSpan = 0, m_align = 0;
        bool m_single = false;
        bool m_labelled = false;
    };
    class CLine
    {
    public:
        bool operator==(const CLine& other) const;

        CSize m_size;
        int32_t m_index = 0;
    };
    // Measures the labels and takes the cells' inputs; true when they are
    // those of the last pass, sameCells when the cells' items, rows,
    // columns and spans are.
    bool TakeInputs(bool& sameCells);
    // The rows and columns as lines (sizes and keys) in index order.
    void SaveLines(TDynArray<CLine, TaggedAllocator<MEMTAG_FORMS>>& lines);
    bool SameLines(const TDynArray<CLine, TaggedAllocator<MEMTAG_FORMS>>& lines);
    // Runs the children's size passes and takes the inputs again from
    // m_inputs' items and entries when no entry came, went or was edited
    // since they were taken and every child has one; false, with same
    // unchanged, when that does not hold.
    bool RetakeInputs(bool& same, CLabelFont& labelFont);
    TDynArray<CCellInputs, TaggedAllocator<MEMTAG_FORMS>> m_inputs;
    uint32_t m_labelledInputs = 0;                   // the cells of m_inputs with a label
    uint32_t m_cellEdits = 1;                        // counts edits of the entries in place
    uint32_t m_inputsEdits[3] = {0, 0, 0};           // that count and both maps' counters when m_inputs was taken
    float m_inputsSettings[3] = {-2.0f, 0.0f, 0.0f}; // spacing, column gap, row gap of m_inputs
    uint32_t m_inputsStamp = 0;                      // counts the passes whose inputs differed
    TDynArray<CLine, TaggedAllocator<MEMTAG_FORMS>> m_sizedLines; // the size pass's results for m_inputs
    Vec2 m_sizedResults[3];                                       // and the grid's minimum, preferred and maximum sizes
    bool m_sizedValid = false;
    uint32_t m_expandEdits = 0;                  // counts the expand settings' changes
    uint32_t m_sizedExpandStamps[3] = {0, 0, 0}; // that count and both settings maps' counters at the last full pass
    TDynArray<CLine, TaggedAllocator<MEMTAG_FORMS>> m_placedLines; // the rows and columns PlaceCells last used
    uint32_t m_placedStamp = 0;                                    // the inputs' stamp then; 0: not placed
};
