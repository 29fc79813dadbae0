// The tree container's model: rows by id with their parents, children,
// captions, items and visibility, the columns and the sort settings, paths
// of captions, and the size pass that rebuilds the grid from the model (and
// Resort, which moves the controls into their new cells without one).
#include "engine/ui/UIContainerTree.h"

#include "core/base/CharArray.h"
#include "core/base/Sort.h"
#include "core/base/UniStringBuffer.h"
#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cstring>

namespace
{
// Keeps the tree as row records by id, with -1 for no row, and turns the open, visible ones into
// grid cells. Changes of structure edit the records and ask for a new version; the next
// PrecalculateSize sorts the lists, lets Expand walk the rows and note the wanted cells through
// Place, and has ApplyPlacements change the grid only where it differs. Controls of removed rows
// wait in m_pendingDestroy for that pass. Each shown row also has a visual index, kept in the row
// and in m_orderToRow. Resort reorders rows by handing cell records from one row's controls to
// another's.
const CUIContainerTree::TIdList GNoChildren;

// Slots of the recent rows at most, a power of two.
constexpr uint32_t MaxRowSlots = 4096;

// Every caption label is one the tree made.
CUIControlLabel* AsLabel(const Ptr<CUIControl>& control)
{
    // The static cast relies on Expand, which creates the caption control as a CUIControlLabel.
    // Null passes through as null.
    IRONVALE_ASSERT(!control || dynamic_cast<CUIControlLabel*>(control.Get()));
    return static_cast<CUIControlLabel*>(control.Get());
}
} // namespace

// Equal rows give false in both directions, as a sort needs. Without a sorter the captions decide,
// and a missing row compares as an empty caption.
bool CUIContainerTree::Compare::operator()(int rowA, int rowB) const
{
    if (m_tree->m_sorter)
        return m_sortDirection == 1 ? m_tree->m_sorter->TreeItemsCompareL(rowA, rowB, m_sortColumn)
                                    : m_tree->m_sorter->TreeItemsCompareG(rowA, rowB, m_sortColumn);
    const CRow* a = m_tree->FindRow(rowA);
    const CRow* b = m_tree->FindRow(rowB);
    const int c = CompareStrings(a ? a->m_caption.c_str() : L"", b ? b->m_caption.c_str() : L"", false);
    return m_sortDirection == 1 ? c < 0 : c > 0;
}

CUIContainerTree::CUIContainerTree(float spacing)
    : CUIContainerGrid(spacing, EUA_FillHorizontal | EUA_Top)
{
}

// A lookup cache in front of the row map, one slot per group of ids that share their low bits.
// Each slot carries the map's change count, so adding or removing a row makes all slots out of
// date at once without a walk over them.
CUIContainerTree::CRow* CUIContainerTree::FindRowSlot(int row) const
{
    // The map's count of changes starts at 1: a slot of stamp 0 holds nothing.
    const uint32_t stamp = m_treeRows.ModificationCounter();
    const uint32_t rows = m_treeRows.Count();
    if (m_rowSlots.Count() < rows && m_rowSlots.Count() < MaxRowSlots)
    {
        uint32_t size = std::max(m_rowSlots.Count() * 2, 16u);
        // Doubles up to the number of rows: 100 rows with no slots yet go 16, 32, 64, 128.
        // Emptying the array also drops the old entries, whose places would be wrong under the new
        // mask.
        while (size < rows && size < MaxRowSlots)
            size *= 2;
        m_rowSlots.Clear();
        m_rowSlots.Resize(size);
    }
    // The mask works because the count is a power of two. With 128 slots, ids 2 and 130 share slot
    // 2, which is why the id is compared as well; the later lookup replaces the earlier one.
    CRowSlot* slot = m_rowSlots.Empty() ? nullptr : &m_rowSlots[static_cast<uint32_t>(row) & (m_rowSlots.Count() - 1)];
    if (slot && slot->m_stamp == stamp && slot->m_id == row)
        return slot->m_row;
    // The const cast lets one function serve both FindRow overloads; the const one gives back a
    // const row.
    TRowMap::ElementType* entry = const_cast<TRowMap&>(m_treeRows).Find(row);
    CRow* found = entry ? &entry->second : nullptr;
    // A miss is stored too, so asking again for an absent id, such as the -1 parent of a top row,
    // needs no search until the map changes.
    if (slot)
        *slot = CRowSlot{found, row, stamp};
    return found;
}

// Null for an unknown id. Code that adds or removes rows in between looks the row up again, as
// RemoveRow does, and does not keep the pointer.
CUIContainerTree::CRow* CUIContainerTree::FindRow(int row) { return FindRowSlot(row); }

const CUIContainerTree::CRow* CUIContainerTree::FindRow(int row) const { return FindRowSlot(row); }

// --- Rows ---

int CUIContainerTree::AddRow(const UniString& caption, int parent, unsigned color, bool hasBackground,
                             unsigned background, int id)
{
    if (id == -1)
        id = m_uniqueId++;
    else if (m_treeRows.Find(id))
    {
        // Linking the row a second time could close a cycle of parents.
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Tree: row id %d is in use; the row is not added\n", id);
        return -1;
    }
    // Created before the parent is looked up: the insert changes the map, and a parent pointer
    // taken earlier might no longer hold.
    CRow& row = m_treeRows[id];
    row.m_caption = caption;
    // A parent id that is not in the tree is treated like -1, and the row goes to the top level.
    if (CRow* parentRow = parent == -1 ? nullptr : FindRow(parent))
    {
        parentRow->m_children.PushBack(id);
        row.m_parent = parent;
        row.m_depth = parentRow->m_depth + 1;
        // Built on the parent's indent, so a row at depth 2 starts with two units of it.
        // SetItemDepth repeats this when a row moves.
        row.m_indent = UniString2Space + parentRow->m_indent;
    }
    else
    {
        m_topRows.PushBack(id);
        row.m_parent = -1;
        row.m_indent = UniStringEmpty;
    }
    row.m_opened = false;
    row.m_color = color;
    row.m_hasBackground = hasBackground;
    row.m_background = background;
    SetNewVersion();
    return id;
}

int CUIContainerTree::AddRow(const UniString& caption, int parent)
{
    // The skin colour is read now and stored in the row; it is not looked up again when the row is
    // shown.
    return AddRow(caption, parent, GetSkinColor(SKIN_COLOUR_PRIMARY), false, 0, -1);
}

int CUIContainerTree::AddRow(const UniString& caption, int parent, unsigned color)
{
    return AddRow(caption, parent, color, false, 0, -1);
}

int CUIContainerTree::AddRow(const UniString& caption, int parent, unsigned color, unsigned background)
{
    return AddRow(caption, parent, color, true, background, -1);
}

// Column 0 holds the caption label, so items belong in columns from 1 up. The item must not be
// null. An unknown row gives false and leaves the item untouched.
bool CUIContainerTree::AddRowItem(int row, int column, Ptr<CUIItem> item, int align)
{
    CRow* entry = FindRow(row);
    if (!entry)
        return false;
    CRow::CRowItem& slot = entry->m_items[column];
    slot.m_item = item;
    slot.m_align = align;
    item->SetObserver(this);
    // The cast also accepts classes derived from the label; the type check leaves out those that
    // report another control type.
    if (CUIControlLabel* label = dynamic_cast<CUIControlLabel*>(item.Get());
        label && label->GetControlType() == GUIControlTypeLabel)
        label->SetFocusable(true);
    SetNewVersion();
    return true;
}

void CUIContainerTree::RemoveRow(int row)
{
    // The whole branch goes first, and one new version covers it.
    RemoveRow(row, true);
    SetNewVersion();
}

void CUIContainerTree::RemoveRow(int row, bool unlinkFromParent)
{
    CRow* entry = FindRow(row);
    if (!entry)
        return;
    // The controls may still sit in the grid, so they are only queued; the next size pass takes
    // them out of the grid and then destroys them.
    QueueRowItems(*entry);
    // A copy, because the calls below erase rows from the map that holds this record.
    const TIdList children = entry->m_children;
    for (int32_t child : children)
        RemoveRow(child, false);
    // Looked up again after the children were erased.
    entry = FindRow(row);
    // Only the top of the removed branch is unlinked; the lists below it vanish with their own
    // rows.
    if (unlinkFromParent)
    {
        if (CRow* parent = FindRow(entry->m_parent))
            parent->m_children.Remove(row);
    }
    if (m_activeRow == row)
        m_activeRow = -1;
    m_treeRows.Erase(row);
    m_topRows.Remove(row);
}

void CUIContainerTree::QueueRowItems(const CRow& row)
{
    if (row.m_labelControl)
        m_pendingDestroy.PushBack(Ptr<CUIItem>(row.m_labelControl));
    for (const auto& item : row.m_items)
        m_pendingDestroy.PushBack(item.second.m_item);
}

void CUIContainerTree::Clear()
{
    for (const auto& entry : m_treeRows)
        QueueRowItems(entry.second);
    // The automatic id counter is left alone, so rows added later get fresh ids.
    m_treeRows.Clear();
    m_topRows.Clear();
    // Tells the observer if a row was active. With -1 no row is looked up, so it works on the
    // emptied map.
    SetActive(-1, true);
    SetNewVersion();
}

void CUIContainerTree::SetItemCaption(int row, const UniString& caption)
{
    CRow* entry = FindRow(row);
    if (!entry)
        return;
    entry->m_caption = caption;
    // Put together in the same order as in Expand, so the next pass arrives at the same text. A
    // row that was never shown has no label, and Expand builds its text from the stored caption.
    if (entry->m_labelControl)
        entry->m_labelControl->SetValue(entry->m_indent + entry->m_marker + caption);
}

void CUIContainerTree::SetItemComment(int row, const UniString& comment)
{
    CRow* entry = FindRow(row);
    if (!entry)
        return;
    entry->m_comment = comment;
    if (CUIControlLabel* label = AsLabel(entry->m_labelControl))
        label->SetComment(comment);
}

void CUIContainerTree::SetItemColor(int row, unsigned color)
{
    CRow* entry = FindRow(row);
    if (!entry)
        return;
    entry->m_color = color;
    if (CUIControlLabel* label = AsLabel(entry->m_labelControl))
        label->SetTextColor(color);
}

void CUIContainerTree::SetItemExtra(int row, int value)
{
    if (CRow* entry = FindRow(row))
        entry->m_extra = value;
}

int CUIContainerTree::GetItemExtra(int row) const
{
    const CRow* entry = FindRow(row);
    // An unknown row also gives 0, so the answer alone does not tell whether the row exists.
    return entry ? entry->m_extra : 0;
}

UniString CUIContainerTree::GetItemCaption(int row) const
{
    const CRow* entry = FindRow(row);
    return entry ? entry->m_caption : UniString();
}

unsigned CUIContainerTree::GetItemColor(int row) const
{
    const CRow* entry = FindRow(row);
    return entry ? entry->m_color : 0u;
}

const CUIContainerTree::TIdList& CUIContainerTree::GetItemChildren(int row) const
{
    const CRow* entry = FindRow(row);
    // The list is returned by reference; a caller that changes the tree while walking it should
    // take a copy first.
    return entry ? entry->m_children : GNoChildren;
}

int CUIContainerTree::GetItemOrder(int row) const
{
    const CRow* entry = FindRow(row);
    // The visual index from the last time the row was laid out. A row closed away or hidden since
    // then keeps its old number, so this does not tell whether the row is shown.
    return entry ? entry->m_order : -1;
}

int CUIContainerTree::GetItemByOrder(int index) const
{
    const TIntMap::ElementType* entry = m_orderToRow.Find(index);
    // Indices run over the shown rows from 0, without the header; any other index gives -1.
    return entry ? entry->second : -1;
}

Ptr<CUIItem> CUIContainerTree::GetItem(int row, int column) const
{
    const CRow* entry = FindRow(row);
    if (!entry)
        return nullptr;
    // The caption label exists from the first time the row is shown; before that the answer is
    // null.
    if (column == 0)
        return Ptr<CUIItem>(entry->m_labelControl);
    const auto* item = entry->m_items.Find(column);
    return item ? item->second.m_item : nullptr;
}

void CUIContainerTree::SetItemOpened(int row, bool opened)
{
    CRow* entry = FindRow(row);
    if (!entry || entry->m_opened == opened)
        return;
    entry->m_opened = opened;
    // Opening a row opens the parents above it, up to the first that is open already. Closing
    // changes this row only, so the branch below looks the same when it is opened again.
    if (opened && entry->m_parent != -1)
        SetItemOpened(entry->m_parent, true);
    SetNewVersion();
}

void CUIContainerTree::SetRowVisible(int row, bool visible, bool withChildren)
{
    CRow* entry = FindRow(row);
    if (!entry || entry->m_visible == visible)
        return;
    entry->m_visible = visible;
    SetNewVersion();
    // Hiding needs no walk down: Expand stops at a hidden row, so its whole branch goes with it.
    if (!visible)
        return;
    const int32_t parent = entry->m_parent;
    const TIdList children = entry->m_children;
    // A row can show only if the rows above it are visible. The calls upwards and downwards end
    // because each sets its flag first and returns at a row already visible; a parent of -1 finds
    // no row.
    SetRowVisible(parent, true, false);
    if (withChildren)
    {
        for (int32_t child : children)
            SetRowVisible(child, true, true);
    }
}

// Climbs from the candidate to the top level. In a chain 1 > 4 > 9, asking whether 9 lies under 1
// looks at 9, 4 and 1 and answers true. An unknown candidate gives false.
bool CUIContainerTree::IsSelfOrDescendant(int candidate, int row) const
{
    for (const CRow* entry = FindRow(candidate); entry; entry = FindRow(entry->m_parent))
    {
        if (candidate == row)
            return true;
        candidate = entry->m_parent;
    }
    return false;
}

void CUIContainerTree::Reparent(int row, int newParent)
{
    CRow* entry = FindRow(row);
    if (!entry || entry->m_parent == newParent)
        return;
    // A row moved under itself or its own descendant would close a cycle, and climbs such as
    // GetItemPath would never end.
    if (newParent != -1 && (!FindRow(newParent) || IsSelfOrDescendant(newParent, row)))
        return;
    if (CRow* old = FindRow(entry->m_parent))
        old->m_children.Remove(row);
    else
        m_topRows.Remove(row);
    // Has to come before SetItemDepth, which takes the new indent from the row's parent.
    entry->m_parent = newParent;
    if (newParent == -1)
    {
        m_topRows.PushBack(row);
        SetItemDepth(*entry, 0);
    }
    else
    {
        CRow& parent = *FindRow(newParent);
        parent.m_children.PushBack(row);
        SetItemDepth(*entry, parent.m_depth + 1);
        // Keeps the active row reachable after the move. Its record still holds the old cell, so
        // the scroll is left to m_scrollToRow.
        if (m_activeRow == row)
        {
            SetItemOpened(newParent, true);
            m_scrollToRow = row;
        }
    }
    SetNewVersion();
}

// The row is done before its children, since each child's indent is built from its parent's new
// one.
void CUIContainerTree::SetItemDepth(CRow& row, int depth)
{
    row.m_depth = depth;
    const CRow* parent = FindRow(row.m_parent);
    row.m_indent = parent ? UniString2Space + parent->m_indent : UniString();
    for (int32_t child : row.m_children)
    {
        if (CRow* entry = FindRow(child))
            SetItemDepth(*entry, depth + 1);
    }
}

// --- Columns and sorting ---

void CUIContainerTree::SetColumnCaption(int column, const UniString& caption)
{
    m_treeColumns[column].m_caption = caption;
    // From now on the header takes grid row 0, and Expand puts the tree rows one grid row lower.
    m_hasHeader = true;
}

void CUIContainerTree::SetSort(int column, int direction)
{
    if (column == m_sortColumn && direction == m_sortDirection)
        return;
    m_sortColumn = column;
    m_sortDirection = direction;
    SetNewVersion();
}

void CUIContainerTree::SetSorter(CUIContainerTreeSorter* sorter)
{
    if (sorter == m_sorter)
        return;
    m_sorter = sorter;
    SetNewVersion();
}

// Without a sorter only captions can be compared, so column 0 is the one column that sorts. A
// sorter is asked for any column but -1.
bool CUIContainerTree::SortingApplies() const { return m_sorter ? m_sortColumn != -1 : m_sortColumn == 0; }

void CUIContainerTree::SortList(TIdList& list)
{
    // With no sorting in force the list keeps the order it has.
    if (!SortingApplies())
        return;
    if (m_sorter)
    {
        HeapSort(list.begin(), list.end(), Compare{this, m_sortColumn, m_sortDirection});
        return;
    }
    // By caption: the rows are found once, not at every comparison; the
    // same comparisons in the same sort give the order Compare gives.
    struct SSortedRow
    {
        // Points into the row's own caption, which is good for the length of this sort, as no row
        // changes meanwhile.
        const wchar_t* m_caption;
        int32_t m_id;
    };
    TDynArray<SSortedRow, TaggedAllocator<MEMTAG_FORMS>> rows;
    rows.Reserve(list.Count());
    for (int32_t id : list)
    {
        const CRow* row = FindRow(id);
        rows.PushBack(SSortedRow{row ? row->m_caption.c_str() : L"", id});
    }
    const bool ascending = m_sortDirection == 1;
    HeapSort(rows.begin(), rows.end(),
             [ascending](const SSortedRow& a, const SSortedRow& b)
             {
                 const int c = CompareStrings(a.m_caption, b.m_caption, false);
                 return ascending ? c < 0 : c > 0;
             });
    // The ids go back into the same list, which keeps its length.
    for (uint32_t i = 0; i < rows.Count(); ++i)
        list[i] = rows[i].m_id;
}

// --- Active row and visibility ---

void CUIContainerTree::SetActive(int row, bool ensureVisible)
{
    // An unknown row is ignored, and setting the same row again does not notify the observer.
    if (row == m_activeRow || (row != -1 && !FindRow(row)))
        return;
    if (row != -1 && ensureVisible)
        EnsureItemVisible(row);
    // Stored before the call, so an observer that reads the active row sees the new one.
    m_activeRow = row;
    if (m_treeObserver)
        m_treeObserver->OnTreeActiveChanged(Ptr<CUIContainerTree>(this), row);
}

// Null for a row that has no label yet and for one whose label is not in the grid, such as a row
// in a closed branch after a size pass.
const CUIContainer::CChildInfo* CUIContainerTree::LabelRecord(const CRow& row) const
{
    if (!row.m_labelControl)
        return nullptr;
    const TChildInfoMap::ElementType* record = m_childInfo.Find(Ptr<CUIItem>(row.m_labelControl));
    return record ? &record->second : nullptr;
}

void CUIContainerTree::EnsureItemVisible(int row)
{
    CRow* entry = FindRow(row);
    if (!entry)
        return;
    // Opens the parents but not the row itself. A row that was closed away has no cell until the
    // next size pass, so it takes the branch that remembers the row.
    if (entry->m_parent != -1)
        SetItemOpened(entry->m_parent, true);
    entry = FindRow(row);
    if (const CChildInfo* record = LabelRecord(*entry))
    {
        m_scrollToRow = -1;
        // Copied out first, so that the call does not work on a record it might change.
        const Vec2 position = record->m_cellPosition;
        const Vec2 size = record->m_cellSize;
        CUIContainer::EnsureChildVisible(position, size, false, true);
    }
    else
        m_scrollToRow = row;
}

// Looks at the row's own flag, its direct parent, the label's record and then the scroll position.
// Deeper ancestors are covered by the record, since labels in a closed branch leave the grid at
// the size pass.
bool CUIContainerTree::IsItemVisible(int row)
{
    const CRow* entry = FindRow(row);
    if (!entry || !entry->m_visible)
        return false;
    if (const CRow* parent = FindRow(entry->m_parent); parent && !parent->m_opened)
        return false;
    const CChildInfo* record = LabelRecord(*entry);
    if (!record)
        return false;
    if (!m_verticalBarShown)
        return true;
    // The hidden height times the scroll fraction. Content 1000 in a viewport of 400 at fraction
    // 0.5 is scrolled by 300, so 300 to 700 is in view.
    const float scroll = (m_contentSize.y - m_viewport.y) * m_scrollFraction.y;
    const float y = record->m_cellPosition.y;
    const float h = record->m_cellSize.y;
    // A row partly in view counts as visible: in that range a row from 690 to 710 does, and one
    // from 270 to 290 does not.
    return !(y > m_viewport.y + scroll || scroll > y + h);
}

// --- Paths ---

UniString CUIContainerTree::GetItemPath(int row) const
{
    const CRow* entry = FindRow(row);
    if (!entry)
        return UniString();
    if (entry->m_parent == -1)
        return entry->m_caption;
    // Recursion puts the outermost caption first: a row Tank under a top row Units gives
    // Units/Tank.
    return GetItemPath(entry->m_parent) + L"/" + entry->m_caption;
}

int CUIContainerTree::GetItemByPath(const UniString& path, int parent) const
{
    if (path.IsEmpty())
        return -1;
    // Both start with the values for a path of a single caption, with nothing left to follow.
    UniString head = path;
    UniString rest;
    path.Split(UniStringSlash, head, rest);
    const TIdList* candidates = &m_topRows;
    if (parent != -1)
    {
        const CRow* entry = FindRow(parent);
        if (!entry)
            return -1;
        candidates = &entry->m_children;
    }
    for (int32_t candidate : *candidates)
    {
        const CRow* entry = FindRow(candidate);
        if (!entry || entry->m_caption != head)
            continue;
        // The first sibling with the caption decides. If two siblings share it, the rest of the
        // path is looked for under the first alone. For Units/Tank, the second call searches the
        // children of Units for Tank with an empty rest and returns its id.
        return rest.IsEmpty() ? candidate : GetItemByPath(rest, candidate);
    }
    return -1;
}

namespace
{
// The caption at the path's tail, widened without interning the 8-bit tail
// first: 7-bit units as they stand (as the locale maps them), anything else
// through the locale's conversion.
UniString TailCaption(const String& path, int from)
{
    const int length = path.Length() - from;
    // A path that ends with its separator leaves nothing after it and gets an empty caption.
    if (length <= 0)
        return UniStringEmpty;
    const char* text = path.c_str() + from;
    wchar_t local[64];
    TDynArray<wchar_t, TaggedAllocator<MEMTAG_STRING>> heap;
    wchar_t* units = local;
    // Up to 64 characters fit the local buffer, and only longer captions allocate.
    if (length > static_cast<int>(sizeof(local) / sizeof(local[0])))
    {
        heap.Resize(static_cast<uint32_t>(length));
        units = heap.Data();
    }
    for (int i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // One byte outside 7 bits gives up the units copied so far, and the whole tail is
        // converted instead.
        if (byte >= 0x80)
            return UniString::FromString(path.SubString(from, -1));
        units[i] = static_cast<wchar_t>(byte);
    }
    // The units have no terminator, so the length has to go with them.
    return UniString(CUniStringBuffer(units, length));
}

// The parent path met last and its row: names listed together mostly share
// their parent, which is then neither cut out nor looked up again.
struct SParentHint
{
    String m_path;
    int m_id = -1;
};

// Adds the row of a path after the rows of its parents and returns its id. A path already in
// pathToId gives its known row, which is how paths with a common parent meet in one branch.
int AddPathToTree(CUIContainerTree& tree, const String& path, const String& separator, TMap<int, String>& idToPath,
                  TMap<String, int>& pathToId, bool leavesOnly, bool isLeaf, SParentHint* hint)
{
    if (const TMap<String, int>::ElementType* known = pathToId.Find(path))
        return known->second;
    // Cut at the last separator: a/b/c becomes caption c under the path a/b, which is added first
    // in the same way. An empty separator makes each path one top row with the whole path as its
    // caption.
    const int at = separator.IsEmpty() ? -1 : path.GetBuffer().ReverseFind(separator.c_str(), separator.Length(), -1);
    int parent = -1;
    int captionFrom = 0;
    if (at >= 0)
    {
        captionFrom = at + separator.Length();
        // Lengths are compared first, so the byte comparison stays within both strings, and no
        // parent string has to be made.
        if (hint && hint->m_id != -1 && hint->m_path.Length() == at &&
            std::memcmp(hint->m_path.c_str(), path.c_str(), static_cast<size_t>(at)) == 0)
            parent = hint->m_id;
        else
        {
            const String parentPath = path.SubString(0, at);
            // Parents are not leaves, and they get no hint, so the hint holds just the direct
            // parent of the path met last.
            parent = AddPathToTree(tree, parentPath, separator, idToPath, pathToId, leavesOnly, false, nullptr);
            if (hint)
            {
                hint->m_path = parentPath;
                hint->m_id = parent;
            }
        }
    }
    const int id = tree.AddRow(TailCaption(path, captionFrom), parent);
    // With leavesOnly, adding a/b puts both a and a/b into pathToId but only a/b into idToPath, so
    // a caller can tell a chosen leaf from a folder by its absence there.
    if (!leavesOnly || isLeaf)
        idToPath.Insert(id, path);
    pathToId.Insert(path, id);
    return id;
}
} // namespace

int AddItemToTree(Ptr<CUIContainerTree> tree, const String& path, const String& separator, TMap<int, String>& idToPath,
                  TMap<String, int>& pathToId, bool leavesOnly, bool isLeaf)
{
    // No hint is carried from one call to the next, as rows may be removed between them. The tree
    // must not be null.
    return AddPathToTree(*tree, path, separator, idToPath, pathToId, leavesOnly, isLeaf, nullptr);
}

void CUIContainerTree::AddItems(const TDynArray<String>& paths, const String& separator, TMap<int, String>& idToPath,
                                TMap<String, int>* pathToId, bool leavesOnly)
{
    TMap<String, int> temporary;
    // Without a map from the caller, parents are shared within this call only; a second call would
    // make rows of its own for the same parents.
    TMap<String, int>& map = pathToId ? *pathToId : temporary;
    // Only this loop adds to the map meanwhile: a parent's row stays its row.
    SParentHint hint;
    for (const String& path : paths)
        AddPathToTree(*this, path, separator, idToPath, map, leavesOnly, true, &hint);
}

// --- Rebuild ---

// The grid is brought to the model by the change: the controls of the rows
// still shown keep their records and move to their new cells, those no
// longer shown leave the grid, and only new ones are added. As a rebuild
// from nothing would, it drops the remembered focus first.
bool CUIContainerTree::PrecalculateSize()
{
    if (m_version == m_sizeVersion || m_versionLight)
        return false;
    // The focus is remembered as a cell key, and after the rebuild another control may sit under
    // that key.
    if (m_focusOrder != -1)
    {
        if (TOrderMap::ElementType* focused = m_order.Find(m_focusOrder))
            focused->second->SetFocus(false, true);
        m_focusOrder = -1;
    }
    m_placements.Clear();
    m_shownRows.Clear();
    m_columnCount = 0;
    for (auto& entry : m_treeRows)
        m_columnCount = std::max(m_columnCount, static_cast<int32_t>(entry.second.m_items.Count()));
    // Moved out of the member before Destroy runs, so that anything queued meanwhile waits for the
    // next pass and does not disturb this loop.
    const TDynArray<Ptr<CUIItem>> pending = m_pendingDestroy;
    m_pendingDestroy.Clear();
    // The controls leave the grid before they are destroyed.
    RemoveAll(pending);
    for (const Ptr<CUIItem>& control : pending)
        control->Destroy();
    m_columnCount += 1;

    if (m_hasHeader)
    {
        for (auto& entry : m_treeColumns)
        {
            const int32_t column = entry.first;
            const CColumn& info = entry.second;
            // A button that is not placed leaves the grid in ApplyPlacements, so clearing a
            // caption also takes its button away.
            if (info.m_caption.IsEmpty())
                continue;
            UniString text = info.m_caption;
            if (column == m_sortColumn && m_sortDirection == -1)
                text = text + L" " + GUIControlTextMarkDown;
            else if (column == m_sortColumn && m_sortDirection == 1)
                text = text + L" " + GUIControlTextMarkUp;
            Ptr<CUIControlButton> button;
            // Header buttons live on between passes, and only the text with its sort mark is
            // renewed. The sortable setting is read once, when the button is made.
            if (TColumnToHeader::ElementType* known = m_columnToHeader.Find(column))
            {
                button = known->second;
                button->SetValue(text);
            }
            else
            {
                button = Ptr<CUIControlButton>(new CUIControlButton(text, false));
                button->SetReadOnly(!info.m_sortable);
                button->SetObserver(this);
                m_headerToColumn.Insert(Ptr<CUIItem>(button), column);
                m_columnToHeader.Insert(column, button);
            }
            // The last -1 marks a control that belongs to no tree row, which MapItemsToRows leaves
            // out.
            Place(Ptr<CUIItem>(button), 0, column, 1, -1, -1);
        }
    }

    m_rowCounter = 0;
    if (!m_topRows.Empty())
        SortList(m_topRows);
    // The caption labels' margin: the spacing of the skin a label out of any
    // window has, as every label has while the rows are laid out, whether it
    // stays in the grid from the last pass or is new.
    m_labelMargin = CUIForms::DefaultSpacing(GUIFormsManager.m_defaultSkin) * 0.5f;
    int counter = 0;
    const TIdList top = m_topRows;
    for (int32_t row : top)
        Expand(row, counter);
    // Must follow the walk, which fills m_placements, and precede the grid's size pass, which
    // measures the cells.
    ApplyPlacements();
    // The visual indices run from 0: a map of as many keys takes the rows in
    // place.
    if (m_orderToRow.Count() != m_shownRows.Count())
    {
        m_orderToRow.Clear();
        for (uint32_t i = 0; i < m_shownRows.Count(); ++i)
            m_orderToRow.Insert(static_cast<int32_t>(i), m_shownRows[i]);
    }
    else
    {
        uint32_t i = 0;
        for (TIntMap::ElementType& entry : m_orderToRow)
            entry.second = m_shownRows[i++];
    }

    for (const auto& entry : m_treeColumns)
        AllowColumnExpand(entry.first, entry.second.m_expand);

    CUIContainerGrid::PrecalculateSize();

    const String font = GetSkinFont();
    // The tree can scroll, so its minimum is a fixed number of glyphs and lines of text and not
    // the size of the content.
    m_minSize = Vec2(8.0f * GFontRender.GetFontMaxWidth(font), 4.0f * GFontRender.GetFontHeight(font));
    m_preferredSize = Vec2(std::max(m_preferredSize.x, m_minSize.x), std::max(m_preferredSize.y, m_minSize.y));
    m_maxSize = Vec2(-1.0f, -1.0f);
    return true;
}

// Visits a row, then its children, and counts the visual index up on the way. A hidden row ends
// its branch here without using a number.
void CUIContainerTree::Expand(int row, int& counter)
{
    CRow* entry = FindRow(row);
    if (!entry || !entry->m_visible)
        return;
    entry->m_order = counter;
    m_shownRows.PushBack(row);
    counter += 1;
    entry->m_marker = UniString2Space;
    // Made the first time the row is shown and then kept in the row, so closing and opening a
    // branch reuses the same label.
    if (!entry->m_labelControl)
    {
        entry->m_labelControl = Ptr<CUIControl>(
            new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
        entry->m_labelControl->SetObserver(this);
    }
    CUIControlLabel& label = *AsLabel(entry->m_labelControl);
    if (m_labelWidthChars != -1 && m_labelWidthChars != label.m_widthInChars)
        label.SetWidthChars(m_labelWidthChars);
    label.SetTextColor(entry->m_color);
    if (entry->m_hasBackground)
        label.SetBackgroundColor(entry->m_background);
    // The joined text is kept with the three strings it was made from, and is joined again only if
    // one of them changed.
    UniString(&parts)[3] = entry->m_labelTextParts;
    if (parts[0] != entry->m_indent || parts[1] != entry->m_marker || parts[2] != entry->m_caption)
    {
        entry->m_labelText = entry->m_indent + entry->m_marker + entry->m_caption;
        parts[0] = entry->m_indent;
        parts[1] = entry->m_marker;
        parts[2] = entry->m_caption;
    }
    label.SetValue(entry->m_labelText);
    label.SetComment(entry->m_comment);
    label.SetMargin(m_labelMargin);
    label.SetFocusable(true);

    const Ptr<CUIItem> labelItem(entry->m_labelControl);
    // The grid row is one more than the tree's row count when there is a header, so the fourth
    // shown row sits in grid row 4.
    const int32_t g = m_rowCounter + (m_hasHeader ? 1 : 0);
    if (!entry->m_items.Empty())
    {
        Place(labelItem, g, 0, 1, -1, row);
        for (const auto& item : entry->m_items)
            Place(item.second.m_item, g, item.first, 1, item.second.m_align, row);
    }
    else
        Place(labelItem, g, 0, m_columnCount, -1, row);
    m_rowCounter += 1;
    if (entry->m_opened && !entry->m_children.Empty())
    {
        // Sorted only when the branch is shown; the lists of closed rows wait until they are
        // opened.
        SortList(entry->m_children);
        // Row records stay where they are while rows are shown: the list is
        // walked in place.
        const TIdList& children = entry->m_children;
        for (uint32_t i = 0; i < children.Count(); ++i)
            Expand(children[i], counter);
    }
}

void CUIContainerTree::Place(const Ptr<CUIItem>& item, int32_t row, int32_t column, int32_t columnSpan, int32_t align,
                             int32_t treeRow)
{
    // Only notes the wish; the grid is untouched until ApplyPlacements. The item is a plain
    // pointer, kept alive by its row or by the header maps. The alignment is normalised now so
    // that comparisons with earlier cells see one form.
    m_placements.PushBack(CPlacement{item.Get(), row, column, columnSpan, NormaliseAlign(align), treeRow});
}

// The shown rows' controls to their rows, by the change: the map and the
// placements both run in address order.
void CUIContainerTree::MapItemsToRows(const TDynArray<const CPlacement*, TaggedAllocator<MEMTAG_FORMS>>& placed)
{
    // Nothing to do if the map was not changed since the last call and the same controls belong to
    // the same rows.
    if (m_mappedStamp == m_itemToRow.ModificationCounter() && m_mapped.Count() == placed.Count())
    {
        uint32_t i = 0;
        while (i < placed.Count() && m_mapped[i] == CMapped{placed[i]->m_item, placed[i]->m_treeRow})
            ++i;
        if (i == placed.Count())
            return;
    }
    m_mapped.Clear();
    m_mapped.Reserve(placed.Count());
    for (const CPlacement* placement : placed)
        m_mapped.PushBack(CMapped{placement->m_item, placement->m_treeRow});
    // Both lists are collected first, because the map must not change while it is walked.
    TDynArray<Ptr<CUIItem>> stale;
    TDynArray<const CPlacement*, TaggedAllocator<MEMTAG_FORMS>> missing;
    uint32_t next = 0;
    const CUIItem* previous = nullptr;
    const auto skipHeaders = [&]
    {
        // Passes over header buttons and repeats of the control just handled, so the first
        // placement of a control decides its row.
        while (next < placed.Count() && (placed[next]->m_treeRow == -1 || placed[next]->m_item == previous))
            ++next;
    };
    skipHeaders();
    for (TItemToRow::ElementType& entry : m_itemToRow)
    {
        const CUIItem* item = entry.first.Get();
        // Smaller addresses than the map's current key are not in the map. With A and C mapped and
        // B and C placed, A becomes stale, B missing, and C just takes its row.
        while (next < placed.Count() && std::less<const CUIItem*>()(placed[next]->m_item, item))
        {
            missing.PushBack(placed[next]);
            previous = placed[next]->m_item;
            ++next;
            skipHeaders();
        }
        if (next < placed.Count() && placed[next]->m_item == item)
        {
            entry.second = placed[next]->m_treeRow;
            previous = item;
            ++next;
            skipHeaders();
        }
        else
            stale.PushBack(entry.first);
    }
    // What lies beyond the map's last key is new as well.
    for (; next < placed.Count(); ++next)
    {
        if (placed[next]->m_treeRow != -1 && placed[next]->m_item != previous)
            missing.PushBack(placed[next]);
        previous = placed[next]->m_item;
    }
    for (const Ptr<CUIItem>& item : stale)
        m_itemToRow.Erase(item);
    for (const CPlacement* placement : missing)
    {
        const Ptr<CUIItem> item(placement->m_item);
        if (!m_itemToRow.Find(item))
            m_itemToRow.Insert(item, placement->m_treeRow);
    }
    // Taken after the edits above, so that the tree's own changes do not defeat the early return
    // next time.
    m_mappedStamp = m_itemToRow.ModificationCounter();
}

void CUIContainerTree::ApplyPlacements()
{
    // Four change counts that together tell whether anything touched the grid's records, cells or
    // the row map since the last pass.
    const auto stamps = [this](uint32_t(&into)[4])
    {
        into[0] = m_childInfo.ModificationCounter();
        into[1] = m_childExtraInfo.ModificationCounter();
        into[2] = CellEdits();
        into[3] = m_itemToRow.ModificationCounter();
    };
    uint32_t now[4];
    stamps(now);
    // Equal placements alone are not enough: the grid must also still be as the last pass left it.
    if (std::equal(now, now + 4, m_appliedStamps) && m_placements.Count() == m_applied.Count() &&
        std::equal(m_placements.begin(), m_placements.end(), m_applied.begin()))
    {
        m_placements.Clear();
        return;
    }
    // The controls placed this pass, in the grid's order of items.
    TDynArray<const CPlacement*, TaggedAllocator<MEMTAG_FORMS>> placed;
    placed.Reserve(m_placements.Count());
    // These point into m_placements, so it must not grow or be swapped before the last use of
    // placed.
    for (const CPlacement& placement : m_placements)
        placed.PushBack(&placement);
    // Stable: a control placed twice takes its first cell, as a second Add
    // of it would be refused.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const CPlacement* a, const CPlacement* b)
                     { return std::less<const CUIItem*>()(a->m_item, b->m_item); });
    MapItemsToRows(placed);
    // Children not placed leave the grid; both lists run in address order.
    TDynArray<Ptr<CUIItem>> gone;
    uint32_t next = 0;
    for (const CChildInfo* record : ChildRecords())
    {
        const CUIItem* child = record->m_item.Get();
        while (next < placed.Count() && std::less<const CUIItem*>()(placed[next]->m_item, child))
            ++next;
        if (next == placed.Count() || placed[next]->m_item != child)
            gone.PushBack(record->m_item);
    }
    // Done before the record lists are fetched below, since it changes them.
    RemoveAll(gone);
    // The controls that stay take their new cells and keys in place.
    bool renumbered = false;
    bool edited = false;
    // New controls are collected and added after the loop, as adding would change the lists being
    // walked.
    TDynArray<const CPlacement*, TaggedAllocator<MEMTAG_FORMS>> added;
    const TDynArray<CChildInfo*, TaggedAllocator<MEMTAG_FORMS>>& records = ChildRecords();
    const TEntryArray& entries = ChildEntries();
    next = 0;
    const CUIItem* previous = nullptr;
    for (const CPlacement* placement : placed)
    {
        const CUIItem* item = placement->m_item;
        if (item == previous)
        {
            added.PushBack(placement);
            continue;
        }
        previous = item;
        while (next < records.Count() && std::less<const CUIItem*>()(records[next]->m_item.Get(), item))
            ++next;
        // A control without a grid record, or with its extra entry missing, goes through the
        // grid's own Add.
        if (next == records.Count() || records[next]->m_item.Get() != item || !entries[next])
        {
            added.PushBack(placement);
            continue;
        }
        CChildInfo& record = *records[next];
        CChildExtraInfo& extra = *entries[next];
        // Row first, then column: row 2, column 1 gives 2 * ColumnsPerRow + 1. Columns have to
        // stay below ColumnsPerRow for the keys to be unique.
        const int32_t key = placement->m_row * ColumnsPerRow + placement->m_column;
        renumbered = renumbered || record.m_order != key;
        record.m_order = key;
        if (extra.m_row == placement->m_row && extra.m_column == placement->m_column && extra.m_rowSpan == 1 &&
            extra.m_columnSpan == placement->m_columnSpan && extra.m_align == placement->m_align &&
            extra.m_label.IsEmpty())
            continue;
        extra.m_row = placement->m_row;
        extra.m_column = placement->m_column;
        extra.m_rowSpan = 1;
        extra.m_columnSpan = placement->m_columnSpan;
        extra.m_align = placement->m_align;
        if (!extra.m_label.IsEmpty())
            extra.m_label = UniStringEmpty;
        edited = true;
    }
    if (edited)
        CellsEdited();
    // The order maps are keyed by the number changed in place above, so they are filled again.
    if (renumbered)
        RefillOrderMaps();
    // Many new controls: the flat caches are made once afterwards.
    if (added.Count() > 32)
        ForgetCellCaches();
    for (const CPlacement* placement : added)
        CUIContainerGrid::Add(Ptr<CUIItem>(placement->m_item), placement->m_row, placement->m_column, 1,
                              placement->m_columnSpan, UniString(), placement->m_align);
    // This pass becomes the one to compare with next time, and the old array's storage is used
    // again.
    std::swap(m_applied, m_placements);
    m_placements.Clear();
    // Taken last, so the changes just made count as known.
    stamps(m_appliedStamps);
}

// --- Resort in place ---

void CUIContainerTree::CollectOrder(int row, int& counter, TIntMap& order)
{
    // Numbers the shown rows as Expand would, but sorts nothing: it records where the rows stand
    // before the new order.
    const CRow* entry = FindRow(row);
    if (!entry || !entry->m_visible)
        return;
    order.Insert(row, counter++);
    if (!entry->m_opened)
        return;
    for (int32_t child : entry->m_children)
        CollectOrder(child, counter, order);
}

// The counterpart of Expand for Resort: it sorts and numbers the shown rows but leaves their
// controls and the grid alone.
void CUIContainerTree::ResortRow(int row, int& counter)
{
    CRow* entry = FindRow(row);
    if (!entry || !entry->m_visible)
        return;
    entry->m_order = counter;
    m_orderToRow.Insert(counter, row);
    counter += 1;
    if (entry->m_opened && !entry->m_children.Empty())
    {
        SortList(entry->m_children);
        const TIdList children = entry->m_children;
        for (int32_t child : children)
            ResortRow(child, counter);
    }
}

void CUIContainerTree::Resort(bool relayout)
{
    // A layout that lags behind the version means a size pass is still due, and that pass sorts
    // anyway.
    if (m_layoutVersion != m_version)
        return;
    if (relayout)
    {
        SetNewVersion();
        return;
    }
    m_orderToRow.Clear();
    if (m_topRows.Empty())
        return;
    TIntMap oldOrder;
    int counter = 0;
    // Has to run before any list is sorted, or the old positions would be lost.
    for (int32_t row : m_topRows)
        CollectOrder(row, counter, oldOrder);

    struct CTInfo
    {
        Ptr<CUIItem> m_item;
        CChildInfo m_childInfo;
        CChildExtraInfo m_extraInfo;
    };
    // Old index -> column -> the records of the control that sat there.
    TMap<int32_t, TMap<int32_t, CTInfo>> kept;
    const auto keep = [this, &kept](int32_t index, int32_t column, const Ptr<CUIItem>& item)
    {
        CTInfo info;
        info.m_item = item;
        if (const TChildInfoMap::ElementType* record = m_childInfo.Find(item))
            info.m_childInfo = record->second;
        if (const TExtraInfoMap::ElementType* extra = m_childExtraInfo.Find(item))
            info.m_extraInfo = extra->second;
        // Kept by position, not by row. If rows X and Y swap places, Y's controls later take what
        // X's had at index 0, and the other way round.
        kept[index].Insert(column, info);
    };
    for (const auto& entry : oldOrder)
    {
        const CRow* row = FindRow(entry.first);
        if (row->m_labelControl)
            keep(entry.second, 0, Ptr<CUIItem>(row->m_labelControl));
        for (const auto& item : row->m_items)
            keep(entry.second, item.first, item.second.m_item);
    }

    SortList(m_topRows);
    counter = 0;
    const TIdList top = m_topRows;
    for (int32_t row : top)
        ResortRow(row, counter);

    const auto place = [this, &kept](int32_t index, int32_t column, const Ptr<CUIItem>& item)
    {
        CChildInfo info;
        CChildExtraInfo extra;
        // A row can have more columns than the one that stood here; such a control finds nothing
        // kept and gets a fresh record.
        if (auto* slots = kept.Find(index))
        {
            if (auto* slot = slots->second.Find(column))
            {
                info = slot->second.m_childInfo;
                extra = slot->second.m_extraInfo;
            }
        }
        // The copied record names the control that sat here before.
        info.m_item = item;
        m_childInfo[item] = info;
        m_childExtraInfo[item] = extra;
        if (info.m_order != -1)
        {
            // Keys belong to cells, so the same keys stay in use and only the controls under them
            // change. The reverse map holds the same key negated.
            m_order[info.m_order] = item;
            m_reverseOrder[-info.m_order] = item;
        }
    };
    for (const auto& entry : m_orderToRow)
    {
        const CRow* row = FindRow(entry.second);
        if (row->m_labelControl)
            place(entry.first, 0, Ptr<CUIItem>(row->m_labelControl));
        for (const auto& item : row->m_items)
            place(entry.first, item.first, item.second.m_item);
    }
    // m_itemToRow needs no change, since the controls stay with their rows and only the cells
    // move.
    CellsEdited();
    // The controls hold their new cells' places now: the next layout places
    // them again, even from inputs that equal the last ones.
    ForgetPlacedCells();
}

// --- Lifecycle ---

void CUIContainerTree::Destroy()
{
    CUIContainer::Destroy();
    m_childExtraInfo.Clear();
    // Controls of closed or hidden rows are not in the grid, so the rows are walked as well as the
    // container's children.
    for (auto& entry : m_treeRows)
    {
        CRow& row = entry.second;
        if (row.m_labelControl)
            row.m_labelControl->Destroy();
        for (auto& item : row.m_items)
            item.second.m_item->Destroy();
    }
    const TDynArray<Ptr<CUIItem>> pending = m_pendingDestroy;
    m_pendingDestroy.Clear();
    for (const Ptr<CUIItem>& control : pending)
        control->Destroy();
    // Buttons of columns whose caption was cleared are out of the grid but still in this map.
    for (auto& header : m_headerToColumn)
        header.first->Destroy();
    m_treeRows.Clear();
    m_itemToRow.Clear();
    m_headerToColumn.Clear();
    m_columnToHeader.Clear();
}
