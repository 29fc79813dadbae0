// The grid container: cells by row and column, the size pass that sizes
// rows and columns from their items and labels, the placement pass that
// shrinks, shares spare space and places cells, items and labels, and the
// drawing of labels, dots and children.
//
// Invariant: every item added through the grid has one record in
// m_childExtraInfo; m_rows and m_columns hold exactly the indices those
// records cover after a size pass.
#include "engine/ui/UIContainerGrid.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "engine/ui/UIVars.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The two masks pick the horizontal and the vertical group of bits out of an alignment word;
// NormaliseAlign relies on them to see which axis was left unset.
constexpr int AlignHorizontalMask = CUIForms::AlignHorizontalMask;
constexpr int AlignVerticalMask = CUIForms::AlignVerticalMask;
// The alignment that -1 stands for: an item fills its cell on both axes, and the grid shares spare
// space among its rows and columns.
constexpr int AlignFill = EUA_FillHorizontal | EUA_FillVertical;
// The most dots RenderLabel draws after one label, however wide the space up to the item is.
constexpr int MaxDots = 63;
constexpr unsigned CellOutline = 0xFFFFFF00u;
constexpr ESortGroup GridSortGroup = SG_HUD3;

// The width of a text in a font, kerning included.
float TextWidth(const UniString& text, const String& font) { return GFontRender.GetSize(text.c_str(), font); }

// One line of text at a screen position (top-left frame), snapped to whole
// pixels, in the UI's sort group.
void PrintText(const Vec2& position, unsigned colour, const UniString& text, const String& font)
{
    // Callers hand in a position counted from the top-left of the screen; the conversion turns it
    // into the frame the font renderer draws in.
    GFontRender.Print(CUIForms::GlobalToViewportPosition(position, true), colour, text.c_str(), font,
                      CFontRender::FONT_FLAG_PIXEL_SNAP, GridSortGroup, 1.0f, 0.0f, nullptr, 0);
}

// Gives a pointer to the value under a key, or null. Unlike the map's own operator[] it adds no
// entry for a missing key, so the map's modification counter and the stamps compared with it stay
// as they were.
template <class TMapType>
auto FindValue(TMapType& map, int32_t key) -> decltype(&map.Find(key)->second)
{
    auto* entry = map.Find(key);
    return entry ? &entry->second : nullptr;
}

// Sets a row's or column's expand setting; true when it changed.
bool StoreExpand(TMap<int32_t, bool, TaggedAllocator<MEMTAG_MAP>>& settings, int index, bool allow)
{
    // An index without a setting counts as changed even when allow is false, so the first call for
    // an index stores an entry.
    if (const bool* current = FindValue(settings, index); current && *current == allow)
        return false;
    settings[index] = allow;
    return true;
}

// Sums the rows' (columns') minimum and preferred sizes after bounding
// each by its maximum; the maximum stays -1 unless every entry is bounded.
template <class TLines>
void SumSizes(TLines&& sizes, float& minimum, float& preferred, float& maximum)
{
    bool bounded = true;
    float sum = 0.0f;
    for (CUIContainerGrid::TSizeMap::ElementType& entry : sizes)
    {
        CUIContainerGrid::CSize& s = entry.second;
        if (s.m_bounded)
        {
            // The maximum is raised to the minimum before the preferred size is cut to it, so that
            // the minimum wins over both. A minimum of 50, a maximum of 30 and a preferred size of
            // 80 become a maximum and a preferred size of 50.
            s.m_max = std::max(s.m_max, s.m_min);
            s.m_preferred = std::min(s.m_preferred, s.m_max);
        }
        else
            s.m_max = -1.0f;
        // Minimum and preferred sizes are added to what the caller passes in, so PrecalculateSize
        // sets both to zero first; the maximum is overwritten instead.
        minimum += s.m_min;
        preferred += s.m_preferred;
        bounded = bounded && s.m_bounded;
        sum += s.m_max;
    }
    // One unbounded entry makes the whole axis unlimited. The sum, which took in a -1 for such an
    // entry, is then dropped.
    maximum = bounded ? sum : -1.0f;
}

// Shares the free space F among the rows (columns) by the alignment word's
// group and gives the offset of the first one.
template <class TLines>
float ShareFreeSpace(TLines&& sizes, float free, int align, int fill, int centre, int end)
{
    // Without a fill bit every line stays at its minimum and the whole group is moved instead: by
    // half the free space when centred, by all of it when aligned to the end, else not at all.
    if (!(align & fill))
    {
        for (CUIContainerGrid::TSizeMap::ElementType& entry : sizes)
            entry.second.m_size = entry.second.m_min;
        if (align & centre)
            return free * 0.5f;
        if (align & end)
            return free;
        return 0.0f;
    }
    // The first share counts all lines, also those that may not expand. With 90 free over three
    // expanding lines, each is offered 30; a line of minimum 20 and maximum 40 stops at 40 and
    // uses 20, which leaves 70 for the two unbounded ones, 35 each.
    const float each = free / static_cast<float>(sizes.Count());
    int unbounded = 0;
    for (CUIContainerGrid::TSizeMap::ElementType& entry : sizes)
    {
        CUIContainerGrid::CSize& s = entry.second;
        // A line that may not expand keeps the size the caller set before, its minimum or what the
        // shrinking gave it.
        if (!s.m_expand)
            continue;
        if (s.m_max != -1.0f)
        {
            s.m_size = std::min(s.m_min + each, s.m_max);
            // Takes off what the bounded line really used, so what it could not use goes to the
            // unbounded lines. With no unbounded line the rest stays unused.
            free -= s.m_size - s.m_min;
        }
        else
            ++unbounded;
    }
    if (unbounded > 0)
    {
        // A second walk is needed because the remainder is known once all bounded lines have taken
        // theirs.
        const float share = std::max(0.0f, free) / static_cast<float>(unbounded);
        for (CUIContainerGrid::TSizeMap::ElementType& entry : sizes)
        {
            if (entry.second.m_expand && entry.second.m_max == -1.0f)
                entry.second.m_size = entry.second.m_min + share;
        }
    }
    return 0.0f;
}

// Places the rows (columns) one after another from the offset; the content
// extent they give.
template <class TLines>
float PlaceSizes(TLines&& sizes, float offset, float spacing, float gap)
{
    // The first line starts half a spacing in from the offset, and each next one after the size
    // and gap before it. With spacing 4, gap 2, offset 0 and sizes 10 and 20 the positions are 2
    // and 14.
    float a = spacing * 0.5f;
    for (CUIContainerGrid::TSizeMap::ElementType& entry : sizes)
    {
        entry.second.m_position = offset + a;
        a += entry.second.m_size + gap;
    }
    return a - gap + spacing;
}

// The size of a span of rows (columns) from first, gaps included.
template <class TIndex>
float SpanSize(TIndex& index, CUIContainerGrid::TSizeMap& sizes, int32_t first, int32_t span, float gap)
{
    // A span of n lines covers the n - 1 gaps between them too: two columns of 50 with a gap of 6
    // give 106. A line with no entry adds nothing, but its gap still counts.
    float total = static_cast<float>(span - 1) * gap;
    for (int32_t i = first; i < first + span; ++i)
    {
        if (const CUIContainerGrid::CSize* s = index.Find(sizes, i))
            total += s->m_size;
    }
    return total;
}

// The start of a row or column in content coordinates as PlaceSizes left it; 0 for an index that
// has no entry.
template <class TIndex>
float PositionOf(TIndex& index, CUIContainerGrid::TSizeMap& sizes, int32_t at)
{
    const CUIContainerGrid::CSize* s = index.Find(sizes, at);
    return s ? s->m_position : 0.0f;
}

// The plain sum of the current sizes, without gaps or spacing; the placement pass adds those
// through its extra width and height.
template <class TLines>
float TotalSize(TLines&& sizes)
{
    float total = 0.0f;
    for (CUIContainerGrid::TSizeMap::ElementType& entry : sizes)
        total += entry.second.m_size;
    return total;
}
} // namespace

// --- The rows' and columns' index ---

CUIContainerGrid::CSize* CUIContainerGrid::CSizeIndex::Find(TSizeMap& sizes, int32_t index)
{
    // The slots point into the map, so they hold just as long as its modification counter stands
    // still; any later change makes the index anew before it is read.
    if (m_stamp != sizes.ModificationCounter())
        Build(sizes);
    if (!m_dense)
        return FindValue(sizes, index);
    // The distance is taken in 64 bits, so that an index far from the first one cannot overflow;
    // one below the first or past the last slot gives null.
    const int64_t slot = static_cast<int64_t>(index) - m_first;
    return slot >= 0 && slot < static_cast<int64_t>(m_slots.Count()) ? m_slots[static_cast<uint32_t>(slot)] : nullptr;
}

// Makes two views of the map: its entries in key order for walks, and, when the keys lie close
// together, an array with one slot per index between the first and last key. Both hold pointers to
// the map's entries, not copies, so a size written through either one lands in the map.
void CUIContainerGrid::CSizeIndex::Build(TSizeMap& sizes)
{
    m_stamp = sizes.ModificationCounter();
    m_slots.Clear();
    m_ordered.Clear();
    // An empty map counts as dense with no slots, so Find answers null without a look-up.
    m_dense = true;
    if (sizes.Empty())
        return;
    for (TSizeMap::ElementType& entry : sizes)
        m_ordered.PushBack(&entry);
    // The map iterates by ascending key, so the first and last entries bound the range of keys.
    m_first = m_ordered[0]->first;
    const int32_t last = m_ordered.Back()->first;
    const int64_t range = static_cast<int64_t>(last) - m_first + 1;
    // Limits the slot array when the indices are far apart. Two rows at 0 and 70 span 71 slots,
    // within 4 x 2 + 64 = 72, and get the array; rows at 0 and 100 span 101, and Find asks the map
    // instead.
    m_dense = range <= 4 * static_cast<int64_t>(sizes.Count()) + 64;
    if (!m_dense)
        return;
    m_slots.Reserve(static_cast<uint32_t>(range));
    // Indices between two used ones keep a null slot, which Find hands on as not found.
    for (int64_t i = 0; i < range; ++i)
        m_slots.PushBack(nullptr);
    for (TSizeMap::ElementType& entry : sizes)
        m_slots[static_cast<uint32_t>(entry.first - m_first)] = &entry.second;
}

CUIContainerGrid::CLineRange CUIContainerGrid::CSizeIndex::Lines(TSizeMap& sizes)
{
    // A stamp of 0 is built as well, so an index that was never made is not taken for current
    // because the map's counter is still 0. The returned range points into the ordered list and
    // ends with the next build.
    if (m_stamp != sizes.ModificationCounter() || m_stamp == 0)
        Build(sizes);
    return CLineRange{m_ordered.Data(), m_ordered.Count()};
}

// The row's sizes, added with fresh values when missing. Adding changes the map, so the index is
// rebuilt at its next use and ranges from Rows should not be held across such a call. After
// ResetCoverage the covered rows exist and nothing is added.
CUIContainerGrid::CSize& CUIContainerGrid::RowAt(int32_t index)
{
    CSize* s = m_rowIndex.Find(m_rows, index);
    return s ? *s : m_rows[index];
}

// The same for a column.
CUIContainerGrid::CSize& CUIContainerGrid::ColumnAt(int32_t index)
{
    CSize* s = m_columnIndex.Find(m_columns, index);
    return s ? *s : m_columns[index];
}

// --- Construction and cells ---

CUIContainerGrid::CUIContainerGrid(float spacing, int align)
    : m_spacing(spacing)
    , m_align(NormaliseAlign(align))
{
}

// Brings an alignment word to one the passes can read without further tests: -1 becomes fill on
// both axes, an axis without a bit gets fill, and bits outside the two groups are dropped. An item
// given just the right-hand bit is thus placed at the right and fills its cell vertically.
int CUIContainerGrid::NormaliseAlign(int align)
{
    if (align == -1)
        return AlignFill;
    if ((align & AlignHorizontalMask) == 0)
        align |= EUA_FillHorizontal;
    if ((align & AlignVerticalMask) == 0)
        align |= EUA_FillVertical;
    return align & (AlignHorizontalMask | AlignVerticalMask);
}

bool CUIContainerGrid::Add(Ptr<CUIItem> item, int row, int column, int rowSpan, int columnSpan, const UniString& label,
                           int align)
{
    // The column limit keeps the order keys of different rows apart: column ColumnsPerRow of row 0
    // would have the key of column 0 in row 1. Spans below 1 would cover no row or column, and the
    // spans are divisors in SizeFromItems.
    if (rowSpan < 1 || columnSpan < 1 || column < 0 || column >= ColumnsPerRow)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Grid: an item at row %d, column %d spanning %d x %d is refused (columns 0 to %d, spans from "
                          "1)\n",
                          row, column, rowSpan, columnSpan, ColumnsPerRow - 1);
        return false;
    }
    // Asked before the child goes in, since AddChild moves the first counter and the access to the
    // extra map below moves the second.
    const bool entriesCurrent = m_entriesStamps[0] == m_childInfo.ModificationCounter() &&
                                m_entriesStamps[1] == m_childExtraInfo.ModificationCounter();
    // The key runs along a row and then on to the next, which makes the focus order follow reading
    // order. AddChild refuses a key in use, so a second item added at the same row and column
    // fails here, before an extra record is made.
    if (!AddChild(item, row * ColumnsPerRow + column))
        return false;
    CChildExtraInfo& extra = m_childExtraInfo[item];
    // Kept in step by the change when the records were kept in step too.
    if (entriesCurrent && ChildRecords().Count() == m_entries.Count() + 1 &&
        m_entriesStamps[1] + 1 == m_childExtraInfo.ModificationCounter())
    {
        // The entries run parallel to the child records, so the new one goes in at the child's
        // record index. The count and the counter tested above show that just one record came into
        // each map; otherwise the stamps stay old and ChildEntries rebuilds the list.
        m_entries.InsertAt(RecordIndex(item.Get()), &extra);
        m_entriesStamps[0] = m_childInfo.ModificationCounter();
        m_entriesStamps[1] = m_childExtraInfo.ModificationCounter();
    }
    // The list entry set above points at this same record, so filling it afterwards is seen
    // through both.
    extra.m_label = label;
    extra.m_row = row;
    extra.m_column = column;
    extra.m_rowSpan = rowSpan;
    extra.m_columnSpan = columnSpan;
    extra.m_align = NormaliseAlign(align);
    CellsEdited();
    return true;
}

bool CUIContainerGrid::Add(Ptr<CUIItem> item, int row, int column, const UniString& label, int align)
{
    return Add(item, row, column, 1, 1, label, align);
}

// Puts an item at another row and column. False for an item without an extra record; for the place
// it already has it answers true and makes no new version, so the finished passes stay valid.
bool CUIContainerGrid::Move(Ptr<CUIItem> item, int row, int column)
{
    TExtraInfoMap::ElementType* entry = m_childExtraInfo.Find(item);
    if (!entry)
        return false;
    if (entry->second.m_row == row && entry->second.m_column == column)
        return true;
    entry->second.m_row = row;
    entry->second.m_column = column;
    CellsEdited();
    SetNewVersion();
    return true;
}

// Changes the spans of an item under the same terms as Move: false when it is not in the grid, and
// no new version when nothing changes.
bool CUIContainerGrid::Resize(Ptr<CUIItem> item, int rowSpan, int columnSpan)
{
    TExtraInfoMap::ElementType* entry = m_childExtraInfo.Find(item);
    if (!entry)
        return false;
    if (entry->second.m_rowSpan == rowSpan && entry->second.m_columnSpan == columnSpan)
        return true;
    entry->second.m_rowSpan = rowSpan;
    entry->second.m_columnSpan = columnSpan;
    CellsEdited();
    SetNewVersion();
    return true;
}

bool CUIContainerGrid::Remove(Ptr<CUIItem> item)
{
    const bool entriesCurrent = m_entriesStamps[0] == m_childInfo.ModificationCounter() &&
                                m_entriesStamps[1] == m_childExtraInfo.ModificationCounter();
    // The index has to be found while the record still exists. For an item that is no child it is
    // the place where it would be, but then RemoveChild refuses and the index goes unused.
    const uint32_t index = entriesCurrent ? RecordIndex(item.Get()) : 0;
    if (!RemoveChild(item))
        return false;
    m_childExtraInfo.Erase(item);
    // Kept in step by the change when the records were kept in step too.
    if (entriesCurrent && index < m_entries.Count() && ChildRecords().Count() + 1 == m_entries.Count())
    {
        // Takes the entry out at the index the child had, which keeps the later ones in step with
        // their records. When the counts do not differ by exactly one, the list is left to
        // ChildEntries.
        m_entries.RemoveAt(index);
        m_entriesStamps[0] = m_childInfo.ModificationCounter();
        m_entriesStamps[1] = m_childExtraInfo.ModificationCounter();
    }
    return true;
}

// Removes many items in one go; none of them may hold the grid's focus, as RemoveChildren demands.
// The entry list is not mended here: the moved counters make ChildEntries rebuild it once instead
// of once per item.
void CUIContainerGrid::RemoveAll(const TDynArray<Ptr<CUIItem>>& items)
{
    RemoveChildren(items);
    for (const Ptr<CUIItem>& item : items)
        m_childExtraInfo.Erase(item);
}

// Empties the grid together with its expand settings and label widths, so rows and columns added
// later start without old settings. The base leaves no change mark, hence the new version at the
// end.
void CUIContainerGrid::Clear(bool destroyChildren)
{
    CUIContainer::Clear(destroyChildren);
    m_childExtraInfo.Clear();
    m_rows.Clear();
    m_columns.Clear();
    m_labelSizes.Clear();
    m_rowExpand.Clear();
    m_columnExpand.Clear();
    SetNewVersion();
}

void CUIContainerGrid::SetLabel(Ptr<CUIItem> item, const UniString& label)
{
    TExtraInfoMap::ElementType* entry = m_childExtraInfo.Find(item);
    // An unchanged label returns early, so callers may set the same text each frame without
    // causing a new size pass.
    if (!entry || entry->second.m_label == label)
        return;
    entry->second.m_label = label;
    CellsEdited();
    SetNewVersion();
}

void CUIContainerGrid::AllowRowExpand(int row, bool allow)
{
    if (!StoreExpand(m_rowExpand, row, allow))
        return;
    // Overwriting an existing setting leaves the map's modification counter alone, so this count
    // is what tells PrecalculateSize of it. Settings that are added or cleared show in the maps'
    // own counters.
    ++m_expandEdits;
    SetNewVersion();
}

// As AllowRowExpand, for a column. A setting may be given before the column has items; it is kept
// and takes effect once an item covers the column.
void CUIContainerGrid::AllowColumnExpand(int column, bool allow)
{
    if (!StoreExpand(m_columnExpand, column, allow))
        return;
    ++m_expandEdits;
    SetNewVersion();
}

void CUIContainerGrid::Destroy()
{
    if (m_destroyed)
        return;
    // Holds a reference to the grid while the base is torn down, since the extra records are
    // cleared after that call.
    const Ptr<CUIItem> self(this);
    CUIContainer::Destroy();
    m_childExtraInfo.Clear();
}

// Both maps are ordered alike (by address), so one walk of each pairs them
// without a look-up per child.
const CUIContainerGrid::TEntryArray& CUIContainerGrid::ChildEntries()
{
    // Fetched before the stamps are compared, as this brings the records up to date with the map.
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& records = ChildRecords();
    if (m_entriesStamps[0] == m_childInfo.ModificationCounter() &&
        m_entriesStamps[1] == m_childExtraInfo.ModificationCounter() && m_entries.Count() == records.Count())
        return m_entries;
    m_entries.Clear();
    m_entries.Reserve(records.Count());
    TExtraInfoMap::iterator entry(m_childExtraInfo);
    for (uint32_t i = 0; i < records.Count(); ++i)
    {
        const CUIItem* item = records[i]->m_item.Get();
        // Steps over extra records whose item is not among the children. With children A and C and
        // extra records for A, B and C, the walk pairs A, skips B and pairs C.
        while (!entry.IsEnd() && std::less<const CUIItem*>()(entry->first.Get(), item))
            ++entry;
        // A child without an extra record, such as one added through AddChild alone, gets null, so
        // that index i means the same child in both lists. Readers of the list must test for null.
        m_entries.PushBack(!entry.IsEnd() && entry->first.Get() == item ? &entry->second : nullptr);
    }
    m_entriesStamps[0] = m_childInfo.ModificationCounter();
    m_entriesStamps[1] = m_childExtraInfo.ModificationCounter();
    return m_entries;
}

// Calls visit(record, entry, index) for the children in record order, with a null entry for a
// child that has no extra record. It copes with a visit that changes the children: the arrays are
// left at once, and the walk goes on over the maps behind the child just visited.
template <class FVisit>
void CUIContainerGrid::ForEachCell(FVisit&& visit)
{
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& records = ChildRecords();
    const TEntryArray& entries = ChildEntries();
    const uint32_t stamps[2] = {m_childInfo.ModificationCounter(), m_childExtraInfo.ModificationCounter()};
    for (uint32_t i = 0; i < records.Count(); ++i)
    {
        // Kept before the visit because the record may be gone after it. From then on just the
        // address is compared, and the item behind it is not read.
        const CUIItem* visited = records[i]->m_item.Get();
        visit(*records[i], entries[i], i);
        // Either counter moving means that records or entries may have been rebuilt or hold stale
        // pointers, so neither array is read again.
        if (m_childInfo.ModificationCounter() == stamps[0] && m_childExtraInfo.ModificationCounter() == stamps[1])
            continue;
        for (TChildInfoMap::iterator it(m_childInfo); !it.IsEnd(); ++it)
        {
            if (!std::less<const CUIItem*>()(visited, it->first.Get()))
                continue;
            TExtraInfoMap::ElementType* entry = m_childExtraInfo.Find(it->first);
            // The record indices no longer fit after a change, so the visit gets NoRecordIndex and
            // must not use the index to reach a link.
            visit(it->second, entry ? &entry->second : nullptr, NoRecordIndex);
        }
        return;
    }
}

// ForEachCell for the layout passes, which can do nothing with a child that has no extra record;
// such children are left out.
template <class FVisit>
void CUIContainerGrid::ForEachEntry(FVisit&& visit)
{
    ForEachCell(
        [&visit](CChildInfo& record, CChildExtraInfo* entry, uint32_t)
        {
            if (entry)
                visit(record, *entry);
        });
}

// --- Size pass ---

bool CUIContainerGrid::PrecalculateSize()
{
    // The children's size passes run as their inputs are taken.
    if (!PrecalculateOwnSize())
        return false;
    // A spacing of -1 asks for the skin's default. It is replaced for good at the first size pass,
    // so a later change of skin does not alter it.
    if (m_spacing == -1.0f)
        m_spacing = CUIForms::DefaultSpacing(GetSkin());
    m_preferredSize = Vec2(0.0f, 0.0f);
    m_minSize = Vec2(0.0f, 0.0f);
    // A maximum of -1 means unlimited, here and in the rows, columns and items.
    m_maxSize = Vec2(-1.0f, -1.0f);
    bool sameCells = false;
    // This runs the children's size passes too, so it comes before anything that reads their sizes
    // or the rows they cover.
    const bool sameInputs = TakeInputs(sameCells);
    const uint32_t expandStamps[3] = {m_expandEdits, m_rowExpand.ModificationCounter(),
                                      m_columnExpand.ModificationCounter()};
    // The same cells over the same rows and columns, with the expand
    // settings of the last pass, give the last pass's sizes: the rows and
    // columns take them again without being reset and flagged first.
    const bool keepLines = sameInputs && sameCells && m_sizedValid && CoverageCurrent() &&
                           std::equal(expandStamps, expandStamps + 3, m_sizedExpandStamps) &&
                           m_sizedLines.Count() == m_rows.Count() + m_columns.Count();
    // The label widths are set to zero here even when the lines are kept, so WidestLabels has to
    // follow on every path; PlaceCells reads those widths.
    ResetCoverage(sameCells, !keepLines);
    WidestLabels();
    if (keepLines)
    {
        TakeSizedLines();
        return true;
    }
    std::copy(expandStamps, expandStamps + 3, m_sizedExpandStamps);
    // Goes before SizeFromItems, which lets the later lines of a span take a share of the minimum
    // size if they may expand.
    CopyExpandSettings();
    // The same cells, settings and expand flags give the same sizes.
    if (sameInputs && m_sizedValid && m_sizedLines.Count() == m_rows.Count() + m_columns.Count())
    {
        uint32_t i = 0;
        bool sameExpand = true;
        for (const CLineRange& sizes : {Rows(), Columns()})
        {
            // Index and order match SaveLines, which stores rows first and then columns. The index
            // stops advancing at the first difference, where the answer is settled anyway.
            for (TSizeMap::ElementType& entry : sizes)
                sameExpand = sameExpand && m_sizedLines[i++].m_size.m_expand == entry.second.m_expand;
        }
        if (sameExpand)
        {
            TakeSizedLines();
            return true;
        }
    }
    // Tells the placement pass that its cells came from other inputs. A pass where just the expand
    // flags differ does not move this stamp, as SameLines compares those flags itself.
    if (!sameInputs)
        ++m_inputsStamp;
    SizeFromItems();
    // A lone column or row takes the spare space whatever its setting says. It is set after
    // SizeFromItems, so the minimum sizes are still worked out with the flag from the settings.
    if (m_columns.Count() == 1)
        m_columns.begin()->second.m_expand = true;
    if (m_rows.Count() == 1)
        m_rows.begin()->second.m_expand = true;
    SumSizes(Columns(), m_minSize.x, m_preferredSize.x, m_maxSize.x);
    SumSizes(Rows(), m_minSize.y, m_preferredSize.y, m_maxSize.y);
    if (!m_childInfo.Empty())
    {
        const auto addGaps = [](float& minimum, float& preferred, float& maximum, float gap, uint32_t count)
        {
            if (gap <= 0.0f)
                return;
            // Lines have one gap fewer than their number: three columns with a gap of 5 add 10 to
            // the minimum and the preferred width, and to the maximum when there is one.
            const float gaps = static_cast<float>(count - 1) * gap;
            minimum += gaps;
            preferred += gaps;
            if (maximum != -1.0f)
                maximum += gaps;
        };
        addGaps(m_minSize.x, m_preferredSize.x, m_maxSize.x, m_columnGap, m_columns.Count());
        addGaps(m_minSize.y, m_preferredSize.y, m_maxSize.y, m_rowGap, m_rows.Count());
    }
    m_minSize += Vec2(m_spacing, m_spacing);
    m_preferredSize += Vec2(m_spacing, m_spacing);
    if (m_maxSize.x != -1.0f)
        m_maxSize.x += m_spacing;
    if (m_maxSize.y != -1.0f)
        m_maxSize.y += m_spacing;
    // Saved before any placement pass can shrink the lines, so later size passes with equal inputs
    // can restore them as they stand here.
    SaveLines(m_sizedLines);
    m_sizedResults[0] = m_minSize;
    m_sizedResults[1] = m_preferredSize;
    m_sizedResults[2] = m_maxSize;
    m_sizedValid = true;
    return true;
}

// The rows and columns and the grid's sizes as the last full pass left them.
void CUIContainerGrid::TakeSizedLines()
{
    uint32_t i = 0;
    for (const CLineRange& sizes : {Rows(), Columns()})
    {
        // Overwrites whole entries. This matters even when nothing was edited, because the
        // placement pass changes sizes and positions, and shrinking writes the minimum as well;
        // those values must not become the base of the next placement.
        for (TSizeMap::ElementType& entry : sizes)
            entry.second = m_sizedLines[i++].m_size;
    }
    m_minSize = m_sizedResults[0];
    m_preferredSize = m_sizedResults[1];
    m_maxSize = m_sizedResults[2];
}

// Copies each setting of an index that has a row (column) into its expand
// flag, the settings and the lines walked in index order together.
void CUIContainerGrid::CopyExpandSettings()
{
    const auto copy = [](const TMap<int32_t, bool, TaggedAllocator<MEMTAG_MAP>>& settings, const CLineRange& lines)
    {
        CLineRange::iterator line = lines.begin();
        const CLineRange::iterator end = lines.end();
        for (const TMap<int32_t, bool, TaggedAllocator<MEMTAG_MAP>>::ElementType& setting : settings)
        {
            while (line != end && (*line).first < setting.first)
                ++line;
            if (!(line != end))
                return;
            if ((*line).first == setting.first)
                (*line).second.m_expand = setting.second;
        }
    };
    copy(m_rowExpand, Rows());
    copy(m_columnExpand, Columns());
}

bool CUIContainerGrid::CLine::operator==(const CLine& o) const
{
    const CSize& a = m_size;
    const CSize& b = o.m_size;
    // Compared exactly, with no tolerance: a match lets Precalculate keep the cells where they
    // are, so the smallest difference has to count.
    return m_index == o.m_index && a.m_min == b.m_min && a.m_hardMin == b.m_hardMin && a.m_preferred == b.m_preferred &&
           a.m_max == b.m_max && a.m_size == b.m_size && a.m_position == b.m_position && a.m_expand == b.m_expand &&
           a.m_bounded == b.m_bounded;
}

// Refreshes the kept copy of what the size pass depends on and tells whether it is unchanged: the
// result covers everything, sameCells just the items with their rows, columns and spans. The quick
// way through RetakeInputs is tried first; the full walk below serves when children or cells
// changed.
bool CUIContainerGrid::TakeInputs(bool& sameCells)
{
    const float settings[3] = {m_spacing, m_columnGap, m_rowGap};
    bool same = std::equal(settings, settings + 3, m_inputsSettings);
    std::copy(settings, settings + 3, m_inputsSettings);
    sameCells = true;
    CLabelFont labelFont(m_maxLabelWidth);
    if (RetakeInputs(same, labelFont))
        return same;
    // The children's passes may add or remove children, so they run before records and entries are
    // fetched and before the edit stamps are stored.
    PrecalculateChildSizes();
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& records = ChildRecords();
    const TEntryArray& entries = ChildEntries();
    m_inputsEdits[0] = m_cellEdits;
    m_inputsEdits[1] = m_childInfo.ModificationCounter();
    m_inputsEdits[2] = m_childExtraInfo.ModificationCounter();
    m_labelledInputs = 0;
    uint32_t count = 0;
    for (uint32_t i = 0; i < records.Count(); ++i)
    {
        // A child without an extra record takes no slot, so the count of inputs can be lower than
        // that of the records. RetakeInputs tests for this and leaves such a grid to the full
        // walk.
        if (!entries[i])
            continue;
        CChildExtraInfo& extra = *entries[i];
        // An emptied label must give up its old size, because PlaceCells reads the label height
        // without asking whether there is a text.
        if (extra.m_label.IsEmpty())
            extra.m_labelSize = Vec2(0.0f, 0.0f);
        else
            MeasureLabel(extra, labelFont);
        CUIItem& item = *records[i]->m_item;
        if (count == m_inputs.Count())
        {
            same = false;
            sameCells = false;
            m_inputs.PushBack(CCellInputs());
        }
        // Compared and stored field by field: the record is compared in
        // place, with no copy made on the way.
        CCellInputs& known = m_inputs[count++];
        const bool single = item.IsSingleControl();
        const bool labelled = !extra.m_label.IsEmpty();
        const bool cell = known.m_item == &item && known.m_row == extra.m_row && known.m_column == extra.m_column &&
                          known.m_rowSpan == extra.m_rowSpan && known.m_columnSpan == extra.m_columnSpan;
        sameCells = sameCells && cell;
        // TakeSizes stands first so that its storing is not skipped by the short circuit when an
        // earlier item already differed.
        same = known.TakeSizes(item, extra.m_labelSize, single) && same && cell && known.m_align == extra.m_align &&
               known.m_labelled == labelled;
        known.m_item = &item;
        // A pointer into the extra map; RetakeInputs follows it only while the stamps taken above
        // still match.
        known.m_entry = &extra;
        known.m_row = extra.m_row;
        known.m_column = extra.m_column;
        known.m_rowSpan = extra.m_rowSpan;
        known.m_columnSpan = extra.m_columnSpan;
        known.m_align = extra.m_align;
        known.m_labelled = labelled;
        m_labelledInputs += labelled ? 1 : 0;
    }
    // Fewer cells than last time: the surplus inputs belong to items that are gone and are
    // dropped, so that WidestLabels and ResetCoverage do not count them.
    if (count != m_inputs.Count())
    {
        same = false;
        sameCells = false;
        m_inputs.Resize(count);
    }
    return same;
}

// Stores the item's sizes and reports whether they equal those stored before. All fields are
// compared first and then written, so the caller gets an answer about the last pass and the next
// pass compares with this one.
bool CUIContainerGrid::CCellInputs::TakeSizes(const CUIItem& item, const Vec2& labelSize, bool single)
{
    const bool same = m_preferred == item.m_preferredSize && m_min == item.m_minSize && m_max == item.m_maxSize &&
                      m_labelSize == labelSize && m_single == single;
    m_preferred = item.m_preferredSize;
    m_min = item.m_minSize;
    m_max = item.m_maxSize;
    m_labelSize = labelSize;
    m_single = single;
    return same;
}

// The entries, and which of them carry a label, are those m_inputs was
// taken from: only the items' sizes and the labels' sizes are read again.
bool CUIContainerGrid::RetakeInputs(bool& same, CLabelFont& labelFont)
{
    const auto unchanged = [this]
    {
        return m_inputsEdits[0] == m_cellEdits && m_inputsEdits[1] == m_childInfo.ModificationCounter() &&
               m_inputsEdits[2] == m_childExtraInfo.ModificationCounter();
    };
    // Every child has its inputs: each child's size pass runs just before
    // its sizes are read, in the records' order; the rest of them run in
    // the full walk when one changes the grid.
    if (!unchanged() || m_inputs.Count() != ChildRecords().Count())
        return false;
    // Gathered apart from the caller's flag, which is written once the walk has gone through; on a
    // false return the caller goes on with its own value.
    bool sameSizes = same;
    for (CCellInputs& known : m_inputs)
    {
        CUIItem& item = *known.m_item;
        // A size pass that changed the grid's children or cells leaves the
        // inputs to be taken anew (and the items kept here may be gone).
        if (ChildSizePass(item) && !unchanged())
            return false;
        Vec2 labelSize(0.0f, 0.0f);
        if (known.m_labelled)
        {
            // Measured again although the text is unchanged, because the size also depends on the
            // skin's font and the output height, which the edit stamps do not cover.
            MeasureLabel(*known.m_entry, labelFont);
            labelSize = known.m_entry->m_labelSize;
        }
        // The sizes are taken before the flag is looked at, so every input is refreshed even after
        // a difference was found.
        sameSizes = known.TakeSizes(item, labelSize, item.IsSingleControl()) && sameSizes;
    }
    same = sameSizes;
    return true;
}

void CUIContainerGrid::SaveLines(TDynArray<CLine, TaggedAllocator<MEMTAG_FORMS>>& lines)
{
    lines.Clear();
    // Rows first, then columns: TakeSizedLines, SameLines and the expand test in PrecalculateSize
    // count through the list in this order.
    for (const CLineRange& sizes : {Rows(), Columns()})
    {
        for (const TSizeMap::ElementType& entry : sizes)
        {
            CLine line;
            line.m_size = entry.second;
            line.m_index = entry.first;
            lines.PushBack(line);
        }
    }
}

bool CUIContainerGrid::SameLines(const TDynArray<CLine, TaggedAllocator<MEMTAG_FORMS>>& lines)
{
    // Comparing the count first also keeps the index below within the list.
    if (lines.Count() != m_rows.Count() + m_columns.Count())
        return false;
    uint32_t i = 0;
    for (const CLineRange& sizes : {Rows(), Columns()})
    {
        for (const TSizeMap::ElementType& entry : sizes)
        {
            CLine line;
            line.m_size = entry.second;
            line.m_index = entry.first;
            if (!(lines[i++] == line))
                return false;
        }
    }
    return true;
}

// The font labels start from: the skin's caption font or the item's font.
String CUIContainerGrid::LabelStartFont()
{
    // Without the caption setting the labels use the grid's own font; with it they use the skin's
    // caption font, as long as there is a skin.
    if (!m_labelSkinFont)
        return GetSkinFont();
    if (Ptr<CUIWindowSkin> skin = GetSkin())
        return skin->m_captionFont;
    return String();
}

// The maximum label width is a fraction of the output height: 0.25 at a height of 1080 gives 270
// pixels. A fraction of 0 means no limit, held as -1.
CUIContainerGrid::CLabelFont::CLabelFont(float maxLabelWidth)
    : m_limit(maxLabelWidth != 0.0f ? maxLabelWidth * static_cast<float>(GRender.m_outputHeight) : -1.0f)
{
}

// A label's font, made smaller until it fits the limit, and its size.
void CUIContainerGrid::MeasureLabel(CChildExtraInfo& extra, CLabelFont& labelFont)
{
    // The starting font is looked up at the first label and kept for the rest of the walk, so a
    // grid without labels does not ask for it.
    if (!labelFont.m_known)
    {
        labelFont.m_start = LabelStartFont();
        labelFont.m_known = true;
    }
    const float limit = labelFont.m_limit;
    String font = labelFont.m_start;
    while (limit >= 0.0f && TextWidth(extra.m_label, font) > limit)
    {
        const String smaller = GetSmallerFont(font, 0, 99, 1);
        // Ends the search when there is no smaller font or the same one comes back; otherwise a
        // label that fits in no font would loop for ever. Such a label stays wider than the limit.
        if (smaller.IsEmpty() || smaller == font)
            break;
        font = smaller;
    }
    // Kept beside the size so that RenderLabel draws with the font that was measured. The width
    // includes one widest character as room between the label and its item.
    extra.m_labelFont = font;
    extra.m_labelSize =
        Vec2(TextWidth(extra.m_label, font) + GFontRender.GetFontMaxWidth(font), GFontRender.GetFontHeight(font));
}

// The widest label per first column, over the cells in the records' order.
// Every first column has its entry (0, 0) from ResetCoverage; a label
// replaces it only when strictly wider, so a column without a label of some
// width keeps (0, 0).
void CUIContainerGrid::WidestLabels()
{
    // ResetCoverage has already set the widths to zero, which is the right answer for a grid
    // without labels.
    if (m_labelledInputs == 0)
        return;
    for (const CCellInputs& cell : m_inputs)
    {
        if (cell.m_labelSize.x <= 0.0f)
            continue;
        Vec2* known = FindValue(m_labelSizes, cell.m_column);
        if (known && cell.m_labelSize.x > known->x)
            *known = cell.m_labelSize;
    }
}

namespace
{
// Gives map exactly the keys of the sorted, unique list: the keys it lacks
// are added, those no longer listed erased, those that stay kept in place.
template <class TMapType>
void ReconcileKeys(TMapType& map, const TDynArray<int32_t, TaggedAllocator<MEMTAG_FORMS>>& keys)
{
    // The keys to drop are collected first, since erasing during the walk would change the map
    // under its iterator.
    TDynArray<int32_t, TaggedAllocator<MEMTAG_FORMS>> stale;
    uint32_t next = 0;
    for (typename TMapType::ElementType& entry : map)
    {
        while (next < keys.Count() && keys[next] < entry.first)
            ++next;
        if (next == keys.Count() || keys[next] != entry.first)
            stale.PushBack(entry.first);
    }
    for (int32_t key : stale)
        map.Erase(key);
    for (int32_t key : keys)
    {
        // Existing entries are left alone, so a map whose keys already match is not modified and
        // the index built on it stays current.
        if (!map.Find(key))
            map[key];
    }
}

// Brings the list into the form ReconcileKeys expects. Cells that share a row or overlap in their
// spans list the same index several times.
void SortUnique(TDynArray<int32_t, TaggedAllocator<MEMTAG_FORMS>>& keys)
{
    std::sort(keys.begin(), keys.end());
    keys.Resize(static_cast<uint32_t>(std::unique(keys.begin(), keys.end()) - keys.begin()));
}
} // namespace

// The rows, columns and first columns the entries cover, found by the
// change: the maps keep their entries while the cells' rows, columns and
// spans are those of the last pass, and only the keys that came or went are
// added or erased otherwise. Every value starts fresh.
bool CUIContainerGrid::CoverageCurrent() const
{
    // Catches changes made to the maps outside ResetCoverage, such as Clear, after which equal
    // cells alone would not prove that the maps hold the right keys.
    const uint32_t stamps[3] = {m_rows.ModificationCounter(), m_columns.ModificationCounter(),
                                m_labelSizes.ModificationCounter()};
    return std::equal(stamps, stamps + 3, m_coverageStamps);
}

void CUIContainerGrid::ResetCoverage(bool sameCells, bool resetLines)
{
    if (!sameCells || !CoverageCurrent())
    {
        TDynArray<int32_t, TaggedAllocator<MEMTAG_FORMS>> rows;
        TDynArray<int32_t, TaggedAllocator<MEMTAG_FORMS>> columns;
        TDynArray<int32_t, TaggedAllocator<MEMTAG_FORMS>> firsts;
        for (const CCellInputs& cell : m_inputs)
        {
            // A cell at row 2 with a span of 3 covers rows 2, 3 and 4. Labels stand in front of
            // the item, so for them just the first column counts.
            for (int32_t j = cell.m_row; j < cell.m_row + cell.m_rowSpan; ++j)
                rows.PushBack(j);
            for (int32_t i = cell.m_column; i < cell.m_column + cell.m_columnSpan; ++i)
                columns.PushBack(i);
            firsts.PushBack(cell.m_column);
        }
        SortUnique(rows);
        SortUnique(columns);
        SortUnique(firsts);
        ReconcileKeys(m_rows, rows);
        ReconcileKeys(m_columns, columns);
        ReconcileKeys(m_labelSizes, firsts);
        // Taken after the keys were settled; values written into the entries later do not disturb
        // them.
        m_coverageStamps[0] = m_rows.ModificationCounter();
        m_coverageStamps[1] = m_columns.ModificationCounter();
        m_coverageStamps[2] = m_labelSizes.ModificationCounter();
    }
    if (resetLines)
    {
        for (TSizeMap::ElementType& entry : Rows())
            entry.second = CSize();
        for (TSizeMap::ElementType& entry : Columns())
            entry.second = CSize();
    }
    for (TMap<int32_t, Vec2, TaggedAllocator<MEMTAG_MAP>>::ElementType& entry : m_labelSizes)
        entry.second = Vec2(0.0f, 0.0f);
}

// The rows' and columns' minimum, hard minimum, preferred and maximum sizes
// from their items, in the children's record order.
void CUIContainerGrid::SizeFromItems()
{
    ForEachEntry(
        [this](CChildInfo& record, CChildExtraInfo& extra)
        {
            CUIItem& item = *record.m_item;
            const bool single = item.IsSingleControl();
            const bool labelled = !extra.m_label.IsEmpty();
            const Vec2 p = item.m_preferredSize;
            const Vec2 n = item.m_minSize;
            const Vec2 x = item.m_maxSize;
            const auto grow = [this, single](CSize& s, bool first, float extent, float preferred, float minimum,
                                             bool hasMinimum, float maximum, bool hasMaximum, float span)
            {
                // A spanning item asks each of its lines for an equal part, and the largest demand
                // on a line wins. With spacing 4 and no label, a preferred width of 100 over two
                // columns asks 4 + 50 = 54 of each.
                s.m_preferred = std::max(s.m_preferred, m_spacing + extent + preferred / span);
                // The first line of a span must take its part of the minimum; the others take
                // theirs when they may expand.
                if (hasMinimum && (first || s.m_expand))
                {
                    s.m_min = std::max(s.m_min, m_spacing + extent + minimum / span);
                    if (single)
                        s.m_hardMin = std::max(s.m_hardMin, s.m_min / span);
                }
                // The line's maximum is the largest among its items, and a single item without one
                // makes the whole line unbounded; SumSizes then turns its maximum into -1.
                if (hasMaximum)
                    s.m_max = std::max(s.m_max, m_spacing + extent + maximum / span);
                else
                    s.m_bounded = false;
            };
            const float columnSpan = static_cast<float>(extra.m_columnSpan);
            for (int32_t i = extra.m_column; i < extra.m_column + extra.m_columnSpan; ++i)
            {
                const bool first = i == extra.m_column;
                // The widest label of the column is added, not the item's own, so that the items
                // of a column start at the same x. Items without a label, and the later columns of
                // a span, add no label width.
                const Vec2* label = labelled && first ? FindValue(m_labelSizes, extra.m_column) : nullptr;
                const float lw = label ? label->x : 0.0f;
                grow(ColumnAt(i), first, lw, p.x, n.x, n.x != -1.0f, x.x, x.x != -1.0f, columnSpan);
            }
            const float h = labelled ? extra.m_labelSize.y : 0.0f;
            const float rowSpan = static_cast<float>(extra.m_rowSpan);
            // A label stands beside its item and not above it, so in the rows the larger of the
            // two heights counts instead of their sum.
            for (int32_t j = extra.m_row; j < extra.m_row + extra.m_rowSpan; ++j)
                grow(RowAt(j), j == extra.m_row, 0.0f, std::max(h, p.y), std::max(h, n.y), n.y != -1.0f,
                     std::max(h, x.y), x.y != -1.0f, rowSpan);
        });
}

// --- Placement pass ---

bool CUIContainerGrid::Precalculate(const Vec2& area)
{
    if (!CUIContainer::Precalculate(area))
        return false;
    m_contentSize = Vec2(0.0f, 0.0f);
    if (m_childInfo.Empty())
        return true;
    // Starts again from the minimum sizes, as the lines still hold what the last area gave them.
    for (TSizeMap::ElementType& entry : Rows())
        entry.second.m_size = entry.second.m_min;
    for (TSizeMap::ElementType& entry : Columns())
        entry.second.m_size = entry.second.m_min;
    // The count is made signed before 1 is taken off, so that no lines give -1 and not a huge
    // unsigned number.
    const float extraWidth = static_cast<float>(static_cast<int>(m_columns.Count()) - 1) * m_columnGap + m_spacing;
    const float extraHeight = static_cast<float>(static_cast<int>(m_rows.Count()) - 1) * m_rowGap + m_spacing;
    m_contentSize = Vec2(extraWidth + TotalSize(Columns()), extraHeight + TotalSize(Rows()));
    // Lines are squeezed just when the axis cannot scroll and the area is limited; a negative area
    // component means no limit. Where scrolling is allowed the content stays larger and a bar
    // appears.
    if (!m_allowVerticalScroll && area.y >= 0.0f && area.y < m_contentSize.y)
        ShrinkRows(area, extraHeight);
    if (!m_allowHorizontalScroll && area.x >= 0.0f && area.x < m_contentSize.x)
        ShrinkColumns(area, extraWidth);
    // Needs the content size from above and decides the bars, whose thickness the free space below
    // depends on.
    CalculateViewport(area);
    // With an area 400 wide, a vertical bar of 16 and a gap of 6, content of 300 leaves 78 to
    // share. Content larger than the area leaves 0, not a negative amount.
    const float freeX = std::max(
        0.0f, area.x - (m_verticalBarShown ? m_verticalBarThickness + m_verticalGapShown : 0.0f) - m_contentSize.x);
    const float freeY =
        std::max(0.0f, area.y - (m_horizontalBarShown ? m_horizontalBarThickness + m_horizontalGapShown : 0.0f) -
                           m_contentSize.y);
    const float offsetY = ShareFreeSpace(Rows(), freeY, m_align, EUA_FillVertical, EUA_Middle, EUA_Bottom);
    const float offsetX = ShareFreeSpace(Columns(), freeX, m_align, EUA_FillHorizontal, EUA_Center, EUA_Right);
    m_contentSize.y = PlaceSizes(Rows(), offsetY, m_spacing, m_rowGap);
    m_contentSize.x = PlaceSizes(Columns(), offsetX, m_spacing, m_columnGap);
    // The cells were placed from these rows and columns and these inputs,
    // which the size pass of this version took: they stay where they are.
    if (m_placedStamp != 0 && m_placedStamp == m_inputsStamp && m_sizeVersion == m_layoutVersion &&
        SameLines(m_placedLines))
        return true;
    PlaceCells();
    SaveLines(m_placedLines);
    // The inputs stamp vouches for the cells only if the size pass ran for the version being
    // placed; otherwise 0 is stored and the next pass places the cells again.
    m_placedStamp = m_sizeVersion == m_layoutVersion ? m_inputsStamp : 0;
    return true;
}

void CUIContainerGrid::ShrinkRows(const Vec2& area, float extraHeight)
{
    // Finds what is left for the rows that can give way. With a height of 100, an extra height of
    // 4, no bar, a fixed row of 20 and a hard minimum of 30, two flexible rows share 46 and get 23
    // each.
    float available =
        area.y - extraHeight - (m_horizontalBarShown ? m_horizontalBarThickness + m_horizontalGapShown : 0.0f);
    int flexible = 0;
    for (TSizeMap::ElementType& entry : Rows())
    {
        const CSize& s = entry.second;
        if (!s.m_expand)
            available -= s.m_min;
        else if (s.m_hardMin != 0.0f)
            available -= s.m_hardMin;
        else
            ++flexible;
    }
    const float share = available / static_cast<float>(flexible);
    for (TSizeMap::ElementType& entry : Rows())
    {
        CSize& s = entry.second;
        if (!s.m_expand)
            s.m_size = s.m_min;
        else if (s.m_hardMin != 0.0f)
            s.m_size = s.m_hardMin;
        else
        {
            s.m_size = share;
            // The minimum is set as well, because ShareFreeSpace starts from it and would
            // otherwise bring the old height back. The next size pass restores it.
            s.m_min = share;
        }
    }
    m_contentSize.y = extraHeight + TotalSize(Rows());
}

void CUIContainerGrid::ShrinkColumns(const Vec2& area, float extraWidth)
{
    float available = area.x - extraWidth - (m_verticalBarShown ? m_verticalBarThickness + m_verticalGapShown : 0.0f);
    int flexible = 0;
    int fixed = 0;
    for (TSizeMap::ElementType& entry : Columns())
    {
        const CSize& s = entry.second;
        if (!s.m_expand)
        {
            available -= s.m_min;
            ++fixed;
        }
        else if (s.m_hardMin != 0.0f)
        {
            available -= s.m_hardMin;
            ++fixed;
        }
        else
            ++flexible;
    }
    if (flexible == 0)
    {
        // No column can give way, so all lose the same amount: content of 330 in an area of 300
        // takes 10 from each of three columns.
        const float over = (m_contentSize.x - area.x) / static_cast<float>(fixed);
        for (TSizeMap::ElementType& entry : Columns())
        {
            CSize& s = entry.second;
            s.m_size -= over;
            // The minimum follows the size, as ShareFreeSpace works from the minimum.
            s.m_min -= over;
            s.m_hardMin -= over;
            s.m_preferred -= over;
        }
    }
    else
    {
        const float share = available / static_cast<float>(flexible);
        for (TSizeMap::ElementType& entry : Columns())
        {
            CSize& s = entry.second;
            if (s.m_hardMin != 0.0f)
                s.m_size = s.m_hardMin;
            else if (!s.m_expand)
                s.m_size = s.m_min;
            else
            {
                s.m_size = share;
                s.m_min = share;
            }
        }
    }
    m_contentSize.x = extraWidth + TotalSize(Columns());
}

// Every child's cell, item rectangle and label position.
void CUIContainerGrid::PlaceCells()
{
    // Tells the drawing that copied cells and the sorted order are out of date.
    ++m_placements;
    const float half = m_spacing * 0.5f;
    ForEachEntry(
        [this, half](CChildInfo& info, CChildExtraInfo& extra)
        {
            const CUIItem& item = *info.m_item;
            info.m_cellPosition =
                Vec2(PositionOf(m_columnIndex, m_columns, extra.m_column), PositionOf(m_rowIndex, m_rows, extra.m_row));
            info.m_cellSize = Vec2(SpanSize(m_columnIndex, m_columns, extra.m_column, extra.m_columnSpan, m_columnGap),
                                   SpanSize(m_rowIndex, m_rows, extra.m_row, extra.m_rowSpan, m_rowGap));
            const Vec2* label = extra.m_label.IsEmpty() ? nullptr : FindValue(m_labelSizes, extra.m_column);
            // The column's widest label is reserved for a labelled item even if its own label is
            // shorter, which lines the items up; an item without a label uses the full width.
            const float lw = label ? label->x : 0.0f;
            const float lh = extra.m_labelSize.y;
            const Vec2 cell = info.m_cellSize;
            Vec2 size;
            if (extra.m_align & EUA_FillHorizontal)
            {
                // A cell of 200 with spacing 4 and a label width of 50 leaves 146 for the item; an
                // item with a maximum of 120 gets 120.
                size.x = cell.x - m_spacing - lw;
                if (item.m_maxSize.x != -1.0f)
                    size.x = std::min(size.x, item.m_maxSize.x);
            }
            else
                size.x = std::max(std::min(item.m_preferredSize.x, cell.x - m_spacing - lw), item.m_minSize.x);
            if (extra.m_align & EUA_FillVertical)
            {
                float height = cell.y - m_spacing;
                if (item.m_maxSize.y != -1.0f)
                    height = std::min(height, item.m_maxSize.y);
                // The item is at least as high as its label, even where the cell or the item's
                // maximum is lower, so that the label can be centred beside it.
                size.y = std::max(height, lh);
            }
            else
                size.y = std::max(std::min(item.m_preferredSize.y, cell.y - 2.0f * m_spacing),
                                  std::max(item.m_minSize.y, lh));
            size = Vec2(std::max(size.x, 0.0f), std::max(size.y, 0.0f));
            // The item is aligned in the part of the cell right of the label. Half the spacing is
            // added to x afterwards, while y already has it from the box.
            const Vec2 q =
                CUIForms::AlignedPosition(extra.m_align, Vec2(lw, half), Vec2(cell.x - m_spacing, cell.y - half), size);
            info.m_itemPosition = Vec2(q.x + half, q.y);
            info.m_itemSize = size;
            // Centres the label on the item's height: an item at y 2 and 30 high with a label of
            // 20 puts the label at 2 + 5 = 7.
            extra.m_labelPosition = Vec2(half, info.m_itemPosition.y + (size.y - lh) * 0.5f);
        });
}

// --- Drawing ---

void CUIContainerGrid::Render(Vec2 position, Vec2 size, Rect* clip)
{
    // Costs little when version and size are unchanged, and makes sure the viewport and cells used
    // below belong to this size.
    Precalculate(size);
    CUIContainer::Render(position, size, clip);
    Rect visible = ClipRectangle(position, m_viewport, clip);
    const Vec2 scroll = ScrollOffset();
    // Turns content coordinates into screen ones: content at the scroll offset appears at the
    // grid's own position.
    const Vec2 origin = position - scroll;
    const unsigned normal = MakeColor(m_colorPrimary);
    const unsigned readOnly = MakeColor(m_colorPrimaryReadOnly);
    const bool outlines = VDebugUIForms.GetInt() != 0;
    SKeptScissor scissor;
    using SCell = CDrawOrder::SCell;
    const auto draw = [&](const SCell& c)
    {
        CUIItem& item = *c.m_item;
        const Vec2 cell = c.m_cellPosition;
        const Vec2 cellSize = c.m_cellSize;
        // A single control gets its whole cell as its layout rectangle, any other item just the
        // rectangle it is drawn in.
        if (c.m_single)
        {
            item.m_layoutPosition = cell;
            item.m_layoutSize = cellSize;
        }
        else
        {
            item.m_layoutPosition = cell + c.m_itemPosition;
            item.m_layoutSize = c.m_itemSize;
        }
        // The cell height serves as the margin on both axes.
        const float margin = cellSize.y;
        // Cells slightly out of view are still drawn. With no scroll, a viewport 300 high and
        // cells of 20, a cell at 315 is drawn and one at 325 is told it is out of view.
        if (cell.y > scroll.y + m_viewport.y + margin || scroll.y - margin > cell.y + cellSize.y ||
            cell.x > scroll.x + m_viewport.x + margin || scroll.x - margin > cell.x + cellSize.x)
        {
            item.NotVisibleInContainer();
            return;
        }
        SetScissor(visible, scissor);
        // Nothing of the grid's own shows through an empty scissor (a grid
        // outside its clip): its outline, label and dots are left out.
        const Rect& cut = scissor.m_set;
        const bool shows = cut.m_right > cut.m_left && cut.m_bottom > cut.m_top;
        if (outlines && shows)
            GLineRender.DrawRect2D(
                CellOutline, CUIForms::GlobalToViewportPosition(origin + cell + Vec2(1.0f, 1.0f), true),
                CUIForms::GlobalToViewportPosition(origin + cell + cellSize - Vec2(1.0f, 1.0f), true), GridSortGroup);
        // Tested after the outline, so that the debug outlines also show the cells of hidden
        // items.
        if (!item.m_visible)
            return;
        if (shows && c.m_entry && !c.m_entry->m_label.IsEmpty())
            RenderLabel(*c.m_entry, origin + cell, c.m_itemPosition.x, item.m_readOnly ? readOnly : normal);
        // Taken first: the child's passes may change the children.
        const Vec2 at = origin + cell + c.m_itemPosition;
        const Vec2 itemSize = c.m_itemSize;
        // With a valid record index the child's link can answer whether its passes are current;
        // without one the child's own gates are asked.
        if (c.m_index != NoRecordIndex)
            DrawnChildPasses(c.m_index);
        else
            DrawnChildPasses(nullptr, item, itemSize);
        item.Render(at, itemSize, &visible);
    };
    const auto postRender = [&](const SCell& c)
    {
        const Vec2 cell = c.m_cellPosition;
        const Vec2 cellSize = c.m_cellSize;
        // No margin here, unlike in the drawing: a cell must touch the viewport to get its second
        // pass.
        if (cell.y <= scroll.y + m_viewport.y && cell.y + cellSize.y >= scroll.y && cell.x <= scroll.x + m_viewport.x &&
            cell.x + cellSize.x >= scroll.x)
            c.m_item->PostRender(origin + cell + c.m_itemPosition, c.m_itemSize, &visible);
    };
    const auto cellOf = [](CChildInfo& info, CChildExtraInfo* entry, uint32_t index)
    {
        return SCell{info.m_item.Get(), entry, info.m_cellPosition,           info.m_cellSize, info.m_itemPosition,
                     info.m_itemSize,   index, info.m_item->IsSingleControl()};
    };

    // Without a sorted order that fits the present cells, all of them are walked: the first time
    // for drawing, then once more, with the scissor off, for what children draw on top of the
    // others.
    if (!DrawOrderCurrent())
    {
        ForEachCell([&](CChildInfo& info, CChildExtraInfo* entry, uint32_t index)
                    { draw(cellOf(info, entry, index)); });
        GLineRender.SetScissorTest(nullptr);
        ForEachCell([&](CChildInfo& info, CChildExtraInfo*, uint32_t) { postRender(cellOf(info, nullptr, 0)); });
        // Cells that change every frame are not worth sorting: the order is
        // made once they stayed for a frame.
        CDrawOrder& order = m_drawOrder;
        const uint32_t seen[3] = {m_childInfo.ModificationCounter(), m_childExtraInfo.ModificationCounter(),
                                  m_placements};
        // The first full walk just notes the counters; a second one that finds them unchanged
        // makes the order, and the frame after that uses it.
        if (!std::equal(seen, seen + 3, order.m_seen))
        {
            std::copy(seen, seen + 3, order.m_seen);
            return;
        }
        // The list of cells near the view is not filled yet; the next frame makes it from the
        // order.
        MakeDrawOrder();
        // The walk told every cell out of view so.
        NearView(scroll.y, order.m_first, order.m_end);
        return;
    }

    // Cells stay where the last full walk found them: only those whose tops
    // lie within the view widened by the tallest cell can be drawn, and those
    // near it last frame but not now are told they are out of view.
    CDrawOrder& order = m_drawOrder;
    uint32_t first = 0, end = 0;
    // Looks at the vertical range alone, so the drawing still tests each cell, on both axes.
    NearView(scroll.y, first, end);
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& records = ChildRecords();
    for (uint32_t i = order.m_first; i < order.m_end; ++i)
    {
        // Cells that scrolled out of the range are not drawn again, so this is where they learn of
        // it. Those far away in both frames were told earlier.
        if (i < first || i >= end)
            records[order.m_cells[i]]->m_item->NotVisibleInContainer();
    }
    order.m_first = first;
    order.m_end = end;
    // In the records' order, as a full walk draws them; the same range as
    // the last frame's is the same list.
    TDynArray<SCell, TaggedAllocator<MEMTAG_FORMS>>& visit = order.m_visit;
    if (!order.m_visitValid || order.m_visitFirst != first || order.m_visitEnd != end)
    {
        const TEntryArray& entries = ChildEntries();
        visit.Clear();
        for (uint32_t i = first; i < end; ++i)
        {
            const uint32_t k = order.m_cells[i];
            // The cells are copied, so that drawing reads no record that a child may have removed
            // meanwhile.
            visit.PushBack(cellOf(*records[k], entries[k], k));
        }
        // The range is ordered by height on screen; sorting by record index restores the drawing
        // order of a full walk, which decides what lies on top.
        std::sort(visit.begin(), visit.end(), [](const SCell& a, const SCell& b) { return a.m_index < b.m_index; });
        order.m_visitFirst = first;
        order.m_visitEnd = end;
        order.m_visitValid = true;
    }
    for (const SCell& c : visit)
    {
        draw(c);
        // A child that changed the children ends the walk; the next frame
        // walks every cell again.
        if (!DrawOrderCurrent())
            break;
    }
    GLineRender.SetScissorTest(nullptr);
    // The list may name items that are gone after a change, so the second pass is left out for
    // this frame.
    if (!DrawOrderCurrent())
        return;
    for (const SCell& c : visit)
        postRender(c);
}

void CUIContainerGrid::NearView(float scrollY, uint32_t& first, uint32_t& end) const
{
    const CDrawOrder& order = m_drawOrder;
    const float* tops = order.m_tops.begin();
    const float* topsEnd = order.m_tops.end();
    // Matches the widest reach of the test in the drawing: a cell is dropped there once its top is
    // more than twice its height above the view or more than its height below it. With a tallest
    // cell of 20, a scroll of 100 and a viewport of 300, tops from 60 to 420 are kept.
    first = static_cast<uint32_t>(std::lower_bound(tops, topsEnd, scrollY - 2.0f * order.m_tallest) - tops);
    end = static_cast<uint32_t>(std::upper_bound(tops, topsEnd, scrollY + m_viewport.y + order.m_tallest) - tops);
}

void CUIContainerGrid::MakeDrawOrder()
{
    CDrawOrder& order = m_drawOrder;
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& records = ChildRecords();
    // Called for its effect: it brings the entry stamps up to date, so that those stored below
    // stand for current lists.
    ChildEntries();
    // Sorted as (top, record) pairs, so that the sort reads no record.
    TDynArray<std::pair<float, uint32_t>, TaggedAllocator<MEMTAG_FORMS>>& cells = order.m_sorting;
    cells.Clear();
    cells.Reserve(records.Count());
    order.m_tallest = 0.0f;
    for (uint32_t i = 0; i < records.Count(); ++i)
    {
        cells.PushBack({records[i]->m_cellPosition.y, i});
        // Using the tallest cell for all makes the range too wide rather than too narrow, so no
        // cell that needs drawing is missed.
        order.m_tallest = std::max(order.m_tallest, records[i]->m_cellSize.y);
    }
    // Equal tops are ordered by record index, the pair's second part, so the order does not depend
    // on the sort.
    std::sort(cells.begin(), cells.end());
    order.m_cells.Clear();
    order.m_tops.Clear();
    order.m_cells.Reserve(cells.Count());
    order.m_tops.Reserve(cells.Count());
    // A frame then draws without allocating.
    order.m_visit.Reserve(cells.Count());
    for (const std::pair<float, uint32_t>& cell : cells)
    {
        // The tops lie in an array of their own, index for index with the cells, for the binary
        // search in NearView.
        order.m_tops.PushBack(cell.first);
        order.m_cells.PushBack(cell.second);
    }
    order.m_stamps[0] = m_childInfo.ModificationCounter();
    order.m_stamps[1] = m_childExtraInfo.ModificationCounter();
    order.m_placement = m_placements;
    order.m_valid = true;
    // The visit list was copied from earlier cells; even if the range comes out the same, it has
    // to be filled again.
    order.m_visitValid = false;
}

// The label at the left of its cell and, when asked, the dots up to the item.
void CUIContainerGrid::RenderLabel(const CChildExtraInfo& extra, const Vec2& cellOrigin, float itemX, unsigned colour)
{
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    // The skin's shift is a fraction of the font height, so it moves small and large labels in
    // proportion; without a skin there is none.
    const float shift = skin ? skin->m_textShift : 0.0f;
    const float yo = shift * GFontRender.GetFontHeight(extra.m_labelFont);
    const Vec2 at = cellOrigin + extra.m_labelPosition;
    PrintText(at + Vec2(0.0f, yo), colour, extra.m_label, extra.m_labelFont);
    if (!m_labelDots)
        return;
    const UniString dot(L".");
    const float w = TextWidth(extra.m_label, extra.m_labelFont);
    const float d = TextWidth(dot, extra.m_labelFont);
    // A dot without width would make the division below fail.
    if (d <= 0.0f)
        return;
    const float gap = itemX - extra.m_labelPosition.x - w;
    // With the item at 150, the label at 2 and 100 wide, the gap is 48; dots of width 5 give 9 + 1
    // = 10. A gap of -3, where the label reaches past the item's left edge, gives -1 + 1 = 0 and
    // no dots.
    const int dots = std::clamp(static_cast<int>(std::floor(gap / d)) + 1, 0, MaxDots);
    if (dots == 0)
        return;
    PrintText(at + Vec2(w, yo), colour, UniString(std::wstring(static_cast<size_t>(dots), L'.').c_str()),
              extra.m_labelFont);
}
