// The scripts profiler window: its layout, the buttons, the rows of the call
// tree or of the flat list, and the sorter over the cells' texts.
#include "engine/devtools/UIScriptsProfiler.h"

#include "core/base/CharArray.h"
#include "core/base/UniString.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "engine/console/Commands.h"
#include "engine/render/Render.h"
#include "engine/shell/System.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIWindowSkin.h"
#include "squirrel/host/ScriptInterface.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>

namespace
{
// The position of a caption is its column number, and the code below uses these numbers directly:
// FillTreeRecursive writes cells 1 to 8, and both comparers treat 5 and 8 as shares of the columns
// before them. Moving a caption means changing those places and InitialSortColumn too.
const wchar_t* const ColumnCaptions[CUIScriptsProfiler::ColumnCount] = {
    L"function", L"line", L"source", L"calls", L"inclusive", L"%", L"peak", L"exclusive", L"%"};

const String CommandScriptsProfiler("s_scripts_profiler");

// A share in percent, "%.2f"; a parent of no time gives 0.
void PrintShare(char* text, size_t size, int64_t part, int64_t whole)
{
    // Both sides become float before the division, since an integer division would cut the
    // fraction off: 50 of 200 gives "25.00".
    const float share = whole == 0 ? 0.0f : static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
    std::snprintf(text, size, "%.2f", static_cast<double>(share));
}

// An integer's decimal text, as "%d", "%u" and "%lld" print it.
template <class TInteger>
void PrintInteger(char* text, size_t size, TInteger value)
{
    *std::to_chars(text, text + size - 1, value).ptr = 0;
}

// The shown form of a cell's text. The numbers are plain ASCII: widened
// here, without the locale's conversion and its buffer.
UniString Widen(const char* text)
{
    wchar_t units[64];
    size_t count = 0;
    for (; text[count]; ++count)
    {
        // Up to 63 ASCII characters fit with the closing zero. A longer text, or one with a byte
        // of 0x80 and above, such as a source path may be, takes the general conversion instead.
        if (count + 1 == sizeof(units) / sizeof(units[0]) || static_cast<unsigned char>(text[count]) >= 0x80)
            return UniString::FromString(text);
        units[count] = static_cast<wchar_t>(text[count]);
    }
    units[count] = 0;
    return UniString(units);
}

// Whether a shown text reads as an 8-bit one, unit by unit.
bool SameText(const UniString& shown, const char* text)
{
    // If the shown text is the shorter one, its closing zero differs from the next character of
    // text, so the walk stops before it runs past the end.
    const wchar_t* unit = shown.c_str();
    for (; *text; ++unit, ++text)
    {
        // The cast through unsigned char keeps a byte such as 0xE9 at 233 where plain char is
        // signed. A converted character that differs from its byte counts as a change, which costs
        // no more than setting the text again.
        if (*unit != static_cast<wchar_t>(static_cast<unsigned char>(*text)))
            return false;
    }
    // Text has ended here; "123" shown against "12" is still unequal because the shown one goes
    // on.
    return *unit == 0;
}

// The text of a node's name column.
UniString Caption(const CSquirrelProfiler::SProfilerNode& node)
{
    // A node without a native address is a script function and carries its own name. A native one
    // is looked up by address, and the address itself is printed when the profiler knows no name
    // for it.
    if (!node.m_nativeFunction)
        return UniString::FromString(node.m_name);
    if (const char* name = GSquirrelProfiler.GetNativeFunctionName(node.m_nativeFunction))
        return UniString::FromString(name);
    return UniString::FromString(
        String::PrintfToString("native 0x%" PRIxPTR, reinterpret_cast<uintptr_t>(node.m_nativeFunction)));
}

// The returned pointer is what OnControlClicked later compares with the clicked control, so the
// caller has to keep it.
Ptr<CUIControlButton> MakeButton(const wchar_t* caption, bool toggle, CUIItemObserver* observer, CUIContainerOrder& row)
{
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(caption), toggle));
    button->SetObserver(observer);
    row.Add(Ptr<CUIItem>(button), UniString(), -1, true);
    return button;
}

// The cell's text: the label's, or the row's caption in column 0.
UniString CellText(const CUIContainerTree& tree, int row, int column)
{
    if (column == 0)
        return tree.GetItemCaption(row);
    const Ptr<CUIItem> item = tree.GetItem(row, column);
    auto* control = dynamic_cast<CUIControl*>(item.Get());
    // A cell without a control gives an empty text, which the number readers below turn into 0.
    return control ? control->GetAsString() : UniString();
}

// Base 10 after blanks and a sign; 0 when the text does not start so.
int64_t ReadInteger(const UniString& text) { return std::wcstoll(text.c_str(), nullptr, 10); }

float ReadFloat(const UniString& text) { return std::wcstof(text.c_str(), nullptr); }

// Built from comparisons and not from a subtraction, because the difference of two 64-bit tick
// counts need not fit the int result.
template <class T>
int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool ScriptsProfilerCommand(CCommands::ECommandCall mode, const TDynArray<String>&,
                            CCommands::CCommandCallReturn& result)
{
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = CommandScriptsProfiler + String(": opens the scripts profiler window");
        return true;
    }
    CUIScriptsProfiler::Open();
    return true;
}
} // namespace

// Among the globals after the curves manager, before the menu names (see
// game/Globals.cpp).
__attribute__((init_priority(148))) Ptr<CUIScriptsProfiler> GScriptsProfilerPtr;

// --- Identity of a function in the flat list ---

bool CUIScriptsProfiler::SElem::operator<(const SElem& other) const
{
    // If either side is native, the addresses alone decide: two native nodes with one address are
    // the same function whatever their names, and a script function, whose address is null, is
    // never equal to a native one. Name, line and source count between two script functions.
    const SProfilerNode& a = *m_node;
    const SProfilerNode& b = *other.m_node;
    if (a.m_nativeFunction || b.m_nativeFunction)
        return reinterpret_cast<uintptr_t>(a.m_nativeFunction) < reinterpret_cast<uintptr_t>(b.m_nativeFunction);
    if (a.m_name != b.m_name)
        return a.m_name < b.m_name;
    if (a.m_line != b.m_line)
        return a.m_line < b.m_line;
    return a.m_source < b.m_source;
}

// --- Window ---

CUIScriptsProfiler::CUIScriptsProfiler()
    : CUIWindow(UniString(L"Scripts Profiler"), WindowFlags, -1)
    , m_sorter(new CUIScriptsProfilerSorter)
{
    Ptr<CUIContainerOrder> content(new CUIContainerOrder);
    SetContainer(Ptr<CUIContainer>(content));

    m_tree = new CUIContainerTree(2.0f);
    for (int column = 0; column < ColumnCount; ++column)
        m_tree->SetColumnCaption(column, UniString(ColumnCaptions[column]));
    // The tree gets a bare pointer while m_sorter keeps the ownership, so the destructor has to
    // take it back from the tree.
    m_tree->SetSorter(m_sorter.get());
    m_tree->SetSort(InitialSortColumn, 1);
    m_tree->m_treeObserver = this;
    content->Add(Ptr<CUIItem>(static_cast<CUIContainer*>(m_tree.Get())), UniString(), -1, true);

    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false));
    m_start = MakeButton(L"Start", true, this, *buttons);
    m_clear = MakeButton(L"Clear", false, this, *buttons);
    m_flat = MakeButton(L"Flat", true, this, *buttons);
    m_ticks = MakeButton(L"Ticks", true, this, *buttons);
    content->Add(Ptr<CUIItem>(static_cast<CUIContainer*>(buttons.Get())), UniString(), -1, false);

    // The size is taken once, at construction: an output 1920 wide gives a window 1720 wide.
    SetFixedWidth(static_cast<float>(GRender.m_outputWidth) - ScreenMargin);
    SetFixedHeight(static_cast<float>(GRender.m_outputHeight) - ScreenMargin);
    SetVisible(true);
    GScriptsProfilerPtr = this;
}

CUIScriptsProfiler::~CUIScriptsProfiler()
{
    m_lookup.Clear();
    // The tree may outlive the window in someone's hands: it must not keep
    // the sorter, which goes with the window.
    if (m_tree)
        m_tree->m_sorter = nullptr;
    // Released by hand because members are destroyed in reverse order of declaration: m_sorter is
    // declared after m_tree and would otherwise go first.
    m_tree = nullptr;
}

void CUIScriptsProfiler::Destroy()
{
    CUIWindow::Destroy();
    // A window that is no longer the registered one leaves the global alone. Clearing it may drop
    // the last reference to this window, so it is the final step and no member is used after it.
    if (GScriptsProfilerPtr.Get() == this)
        GScriptsProfilerPtr = nullptr;
}

void CUIScriptsProfiler::Open()
{
    // The result of new is not kept here: the constructor stores the window in
    // GScriptsProfilerPtr, which the lines below rely on.
    if (!GScriptsProfilerPtr)
        new CUIScriptsProfiler;
    // Its close box only hides it.
    GScriptsProfilerPtr->SetVisible(true);
    GScriptsProfilerPtr->SetMinimized(false);
    GScriptsProfilerPtr->SetFocus(true, true);
}

bool CUIScriptsProfiler::ScriptDebuggerConnected() { return GSquirrel.IsDebuggerConnected(); }

// The constructor gives the tree its sorter before the buttons exist, so m_ticks can still be null
// when this is asked; the answer is then milliseconds.
bool CUIScriptsProfiler::ShowsTicks() const { return m_ticks && m_ticks->m_pressed; }

void CUIScriptsProfiler::OnControlClicked(Ptr<CUIControl> control)
{
    CUIControl* clicked = control.Get();
    if (clicked == m_start.Get())
    {
        // m_pressed already holds the state after the click, so pressed means that the profiler is
        // to start.
        if (m_start->m_pressed)
        {
            if (m_debuggerConnected())
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING, "Script debugger connected, cannot use profiler!\n");
                m_start->m_pressed = false;
            }
            else
                GSquirrelProfiler.EnableProfiler();
        }
        else
            GSquirrelProfiler.DisableProfiler();
        // Set from m_pressed after the debugger check, so a refused start, which released the
        // button, shows "Start" again.
        m_start->SetCaption(UniString(m_start->m_pressed ? L"Stop" : L"Start"));
    }
    else if (clicked == m_clear.Get())
    {
        m_tree->Clear();
        // The records name rows that Clear has just removed, so they go with them and the next
        // fill starts from nothing.
        ForgetFilledRows();
        GSquirrelProfiler.ClearRootNodes();
    }
    else if (clicked == m_flat.Get())
    {
        // FillTree reads m_pressed itself, so the rows are already built for the mode just chosen.
        FillTree();
        m_flat->SetCaption(UniString(m_flat->m_pressed ? L"Tree" : L"Flat"));
    }
    else if (clicked == m_ticks.Get())
    {
        // The shape of the rows does not depend on the unit, so this refill takes the same rows
        // again and rewrites just the texts that differ.
        FillTree();
        m_ticks->SetCaption(UniString(m_ticks->m_pressed ? L"Milliseconds" : L"Ticks"));
    }
}

// --- Rows ---

void CUIScriptsProfiler::PrintTime(char* text, size_t size, int64_t ticks) const
{
    if (ShowsTicks())
    {
        PrintInteger(text, size, ticks);
        return;
    }
    const int64_t frequency = static_cast<int64_t>(GSystem.m_counterFrequency);
    // Without a counter frequency there is nothing to divide by, and the time is shown as "0.000".
    if (frequency <= 0)
    {
        std::snprintf(text, size, "%.3f", 0.0);
        return;
    }
    // Whole seconds and the remainder are converted apart, because a large tick count put straight
    // into a float would lose its low digits. At 10000000 ticks a second, 25000000 ticks give 0.5
    // + 2 seconds, printed as "2500.000".
    const float seconds =
        static_cast<float>(ticks % frequency) / static_cast<float>(frequency) + static_cast<float>(ticks / frequency);
    std::snprintf(text, size, "%.3f", static_cast<double>(seconds * 1000.0f));
}

void CUIScriptsProfiler::FillTree()
{
    // The lock covers the whole walk, since the fill follows the profiler's own node pointers. An
    // early return added below would have to unlock first.
    GSquirrelProfiler.LockAll();
    m_fillCursor = 0;
    if (const SProfilerNode* root = GSquirrelProfiler.GetRootNode())
    {
        if (m_flat->m_pressed)
        {
            // The flat list lives just for this fill. The rows copy the texts and names they need,
            // so it can be freed as soon as they are made.
            SProfilerNode* flat = FlatternRoot(root);
            for (const SProfilerNode* child = flat->m_firstChild; child; child = child->m_nextSibling)
                FillTreeRecursive(child, -1);
            FreeFlatList(flat);
        }
        else
        {
            // The root gets no row of its own; its children are the top level.
            for (const SProfilerNode* child = root->m_firstChild; child; child = child->m_nextSibling)
                FillTreeRecursive(child, -1);
        }
    }
    // The cursor now counts the rows this fill used, and what lies beyond is left from a longer
    // one: after 10 rows, a fill of 7 removes records 7 to 9. With no root the cursor is 0 and all
    // of them go.
    RemoveFilledRows(m_fillCursor);
    // Rows someone else added do not belong to the fill.
    if (m_filled.Empty())
        m_tree->Clear();
    GSquirrelProfiler.UnlockAll();
}

// Takes the node's row before those of its children, so m_filled lists a parent ahead of its
// descendants. RemoveFilledRows depends on that order.
void CUIScriptsProfiler::FillTreeRecursive(const SProfilerNode* node, int parentRow)
{
    // The reference holds until the children's rows: they may grow the list.
    SFilledRow& filled = TakeRow(*node, parentRow);
    const int row = filled.m_row;
    const int64_t exclusive = node->m_inclusive - node->m_children;
    // Shares are measured against the parent's inclusive time. With 50 inclusive, 20 of it in
    // children, under a parent of 200, the shares are 25.00 and, for the exclusive 30, 15.00. In a
    // flat list the parent is the flat root, so they are shares of the root's time.
    const SProfilerNode* parent = node->m_parent;
    char text[64];
    PrintInteger(text, sizeof(text), node->m_line);
    SetCellText(filled, 1, text);
    SetCellText(filled, 2, node->m_source.c_str());
    PrintInteger(text, sizeof(text), node->m_calls);
    SetCellText(filled, 3, text);
    PrintTime(text, sizeof(text), node->m_inclusive);
    SetCellText(filled, 4, text);
    if (parent)
        PrintShare(text, sizeof(text), node->m_inclusive, parent->m_inclusive);
    SetCellText(filled, 5, parent ? text : "100.00");
    PrintTime(text, sizeof(text), node->m_peak);
    SetCellText(filled, 6, text);
    PrintTime(text, sizeof(text), exclusive);
    SetCellText(filled, 7, text);
    if (parent)
        PrintShare(text, sizeof(text), exclusive, parent->m_inclusive);
    SetCellText(filled, 8, parent ? text : "0.00");
    for (const SProfilerNode* child = node->m_firstChild; child; child = child->m_nextSibling)
        FillTreeRecursive(child, row);
}

CUIScriptsProfiler::SFilledRow& CUIScriptsProfiler::TakeRow(const SProfilerNode& node, int parentRow)
{
    // Each call moves the cursor by one and leaves a record at index, so index is never beyond the
    // end of m_filled.
    const uint32_t index = m_fillCursor++;
    if (index < m_filled.Count())
    {
        SFilledRow& filled = m_filled[index];
        // The tree may have lost the row meanwhile (its Clear).
        if (filled.m_parentRow == parentRow && m_tree->GetItem(filled.m_row, 1).Get() == filled.m_labels[1].Get())
        {
            // The line, source and numbers are left to SetCellText, which does its own check for
            // changes.
            if (filled.m_native != node.m_nativeFunction || filled.m_name != node.m_name)
            {
                filled.m_native = node.m_nativeFunction;
                filled.m_name = node.m_name;
                m_tree->SetItemCaption(filled.m_row, Caption(node));
            }
            return filled;
        }
        // From here on the shape differs from the last fill, so the later records are of no use
        // either. A mismatch at 4 among 10 records removes 4 to 9, and the rest of the fill
        // appends.
        RemoveFilledRows(index);
    }
    // Here index equals the count, either because the old records ran out or because they were
    // just cut to it, so the new record lands at index.
    m_filled.PushBack(SFilledRow{});
    SFilledRow& filled = m_filled.Back();
    filled.m_row = m_tree->AddRow(Caption(node), parentRow);
    // This number leads from a tree row back to its record in FilledRow, without a search at each
    // comparison.
    m_tree->SetItemExtra(filled.m_row, static_cast<int>(index));
    filled.m_parentRow = parentRow;
    filled.m_native = node.m_nativeFunction;
    filled.m_name = node.m_name;
    // Column 0 is the row's caption and has no label, so m_labels[0] stays null.
    for (int column = 1; column < ColumnCount; ++column)
    {
        filled.m_labels[column] = Ptr<CUIControlLabel>(
            new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
        m_tree->AddRowItem(filled.m_row, column, Ptr<CUIItem>(filled.m_labels[column]), -1);
    }
    return filled;
}

// The loop runs k from the count down to index + 1 and uses k - 1, so the unsigned counter does
// not wrap when index is 0.
void CUIScriptsProfiler::RemoveFilledRows(uint32_t index)
{
    // Last first: a row's descendants come after it.
    for (uint32_t k = m_filled.Count(); k > index; --k)
        m_tree->RemoveRow(m_filled[k - 1].m_row);
    m_filled.Resize(index);
}

// What strtoll and strtof read from a cell's text. The texts this window
// prints, "[-]digits" and "[-]digits.digits" with few digits, are read here
// to the same values: the digits as one integer m (exact in a float below
// 2^24) over 10^k, k the digits after the point, is the correctly rounded
// quotient of two exact floats, as strtof rounds the same decimal. Any
// other text goes to the library.
void CUIScriptsProfiler::ReadNumbers(const char* text, int64_t& integer, float& real)
{
    constexpr int64_t ExactInFloat = int64_t(1) << 24;
    // 18 digits stay below the 64-bit limit of about 9.2e18, so the sum cannot overflow, and the
    // powers up to 10000 are exact in a float.
    constexpr int MaxWholeDigits = 18, MaxDecimals = 4;
    constexpr float Powers[MaxDecimals + 1] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    const char* at = text;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    int64_t whole = 0;
    int wholeDigits = 0;
    for (; *at >= '0' && *at <= '9' && wholeDigits < MaxWholeDigits; ++at, ++wholeDigits)
        whole = whole * 10 + (*at - '0');
    // For "12.50" whole is 12, digits grows to 1250 and decimals to 2, so the integer read is 12
    // and the float 1250 / 100 = 12.5.
    int64_t digits = whole;
    int decimals = 0;
    if (wholeDigits > 0 && *at == '.' && whole < ExactInFloat)
    {
        for (++at; *at >= '0' && *at <= '9' && decimals < MaxDecimals; ++at, ++decimals)
            digits = digits * 10 + (*at - '0');
        // Zero serves as the mark for the library path: a point with no digit after it, or too
        // many digits to be exact.
        if (decimals == 0 || digits >= ExactInFloat)
            wholeDigits = 0;
    }
    // Characters left over also end here, such as a fifth decimal, a letter in a source name or a
    // decimal comma from the C locale.
    if (wholeDigits == 0 || *at != 0)
    {
        integer = std::strtoll(text, nullptr, 10);
        real = std::strtof(text, nullptr);
        return;
    }
    integer = negative ? -whole : whole;
    const float value = decimals > 0 ? static_cast<float>(digits) / Powers[decimals] : static_cast<float>(whole);
    // The sign is applied last, to the float, so "-0.5" keeps it although its integer part is 0.
    real = negative ? -value : value;
}

void CUIScriptsProfiler::SetCellText(SFilledRow& row, int column, const char* text)
{
    CUIControlLabel& label = *row.m_labels[column];
    // An equal text also means equal stored numbers, so both are left as they are.
    if (label.m_stringValue && SameText(*label.m_stringValue, text))
        return;
    label.SetValue(Widen(text));
    // The numbers must change together with the label, because CompareRows sorts by them and does
    // not look at the text.
    ReadNumbers(text, row.m_integers[column], row.m_floats[column]);
}

const CUIScriptsProfiler::SFilledRow* CUIScriptsProfiler::FilledRow(int row) const
{
    // The cast makes a negative extra a huge index, which fails the range test. The check of m_row
    // then rejects a row whose extra merely happens to be a valid index.
    const uint32_t index = static_cast<uint32_t>(m_tree->GetItemExtra(row));
    return index < m_filled.Count() && m_filled[index].m_row == row ? &m_filled[index] : nullptr;
}

int CUIScriptsProfiler::CompareRows(int rowA, int rowB, int column) const
{
    // A share orders as the time to its left.
    const int shown = column == 5 || column == 8 ? column - 1 : column;
    const bool numeric = shown == 1 || shown == 3 || shown == 4 || shown == 6 || shown == 7;
    if (numeric)
    {
        const SFilledRow* a = FilledRow(rowA);
        const SFilledRow* b = FilledRow(rowB);
        if (a && b)
        {
            // Ticks are compared as integers, since a float holds whole numbers exactly just up to
            // 16777216 and larger counts could falsely tie.
            if (shown == 1 || shown == 3 || ShowsTicks())
                return ::Order(a->m_integers[shown], b->m_integers[shown]);
            return ::Order(a->m_floats[shown], b->m_floats[shown]);
        }
    }
    // Reached for the text columns, function and source, and for rows the fill did not make. The
    // column is passed unshifted, as CompareCells does its own shift for shares.
    return CUIScriptsProfilerSorter::CompareCells(*m_tree, ShowsTicks(), rowA, rowB, column);
}

// --- Flat list ---

CUIScriptsProfiler::SProfilerNode* CUIScriptsProfiler::FlatternRoot(const SProfilerNode* root)
{
    m_lookup.Clear();
    // Built in place in memory from GMallocTagged, so it must be ended by the destructor and
    // GFree, as FreeFlatList does, and not by delete.
    auto* flat = new (GMallocTagged(sizeof(SProfilerNode), MEMTAG_PROFILERS)) SProfilerNode;
    flat->m_name = root->m_name;
    flat->m_nativeFunction = root->m_nativeFunction;
    flat->m_line = root->m_line;
    // The root's inclusive time is the whole against which the shares of the flat rows are
    // printed.
    flat->m_inclusive = root->m_inclusive;
    flat->m_children = root->m_children;
    SProfilerNode* last = nullptr;
    FlatternRecursive(root, flat, last);
    // The entries point into the list, which the caller frees.
    m_lookup.Clear();
    return flat;
}

// Because last is a reference, each depth of the recursion appends to the same single list.
void CUIScriptsProfiler::FlatternRecursive(const SProfilerNode* node, SProfilerNode* flatRoot, SProfilerNode*& last)
{
    for (const SProfilerNode* child = node->m_firstChild; child; child = child->m_nextSibling)
    {
        // The cast only satisfies the type of SElem; the profiler's node is read through the key
        // and not changed.
        SElem key{const_cast<SProfilerNode*>(child)};
        if (const SElem* found = m_lookup.Find(key))
        {
            // Calls and times add up while the peak is the larger one. Adding inclusive and
            // children alike keeps the exclusive time right: 100 - 70 and 50 - 20 merge to 150 -
            // 90 = 60.
            SProfilerNode& entry = *found->m_node;
            entry.m_calls += child->m_calls;
            entry.m_peak = entry.m_peak > child->m_peak ? entry.m_peak : child->m_peak;
            entry.m_inclusive += child->m_inclusive;
            entry.m_children += child->m_children;
        }
        else
        {
            auto* entry = new (GMallocTagged(sizeof(SProfilerNode), MEMTAG_PROFILERS)) SProfilerNode;
            entry->m_parent = flatRoot;
            entry->m_name = child->m_name;
            entry->m_nativeFunction = child->m_nativeFunction;
            entry->m_line = child->m_line;
            entry->m_source = child->m_source;
            entry->m_calls = child->m_calls;
            entry->m_peak = child->m_peak;
            entry->m_inclusive = child->m_inclusive;
            entry->m_children = child->m_children;
            // The set holds the copy and not the profiler's node, so later matches add to the
            // entry in the list.
            m_lookup.Insert(SElem{entry});
            if (last)
                last->m_nextSibling = entry;
            else
                flatRoot->m_firstChild = entry;
            last = entry;
        }
        // Done for a merged child as well, since below this call there may be functions not seen
        // before.
        FlatternRecursive(child, flatRoot, last);
    }
}

void CUIScriptsProfiler::FreeFlatList(SProfilerNode* flatRoot)
{
    for (SProfilerNode* child = flatRoot->m_firstChild; child;)
    {
        // Read before the child is freed. One level is enough, as flat entries have no children of
        // their own.
        SProfilerNode* next = child->m_nextSibling;
        child->~SProfilerNode();
        GFree(child);
        child = next;
    }
    flatRoot->~SProfilerNode();
    GFree(flatRoot);
}

// --- Sorting ---

int CUIScriptsProfilerSorter::CompareCells(const CUIContainerTree& tree, bool ticks, int rowA, int rowB, int column)
{
    // A share orders as the time to its left.
    if (column == 5 || column == 8)
        --column;
    const UniString a = CellText(tree, rowA, column);
    const UniString b = CellText(tree, rowB, column);
    // Only texts are available here, so ticks must name the mode they were printed in: times are
    // whole numbers in one and decimals in the other.
    switch (column)
    {
        case 1:
        case 3: return Order(ReadInteger(a), ReadInteger(b));
        case 4:
        case 6:
        case 7: return ticks ? Order(ReadInteger(a), ReadInteger(b)) : Order(ReadFloat(a), ReadFloat(b));
        default: return CompareStrings(a.c_str(), b.c_str(), false);
    }
}

// Works on the window in GScriptsProfilerPtr. Without one, both comparisons answer false, which
// makes the rows equal, as they also are when their cells match.
bool CUIScriptsProfilerSorter::TreeItemsCompareL(int rowA, int rowB, int column)
{
    const CUIScriptsProfiler* window = GScriptsProfilerPtr.Get();
    return window && window->m_tree && window->CompareRows(rowA, rowB, column) > 0;
}

bool CUIScriptsProfilerSorter::TreeItemsCompareG(int rowA, int rowB, int column)
{
    const CUIScriptsProfiler* window = GScriptsProfilerPtr.Get();
    return window && window->m_tree && window->CompareRows(rowA, rowB, column) < 0;
}

void RegisterScriptsProfilerCommand()
{
    // The two flags match the two cases ScriptsProfilerCommand handles: help returns a text, and
    // execution opens the window.
    GCommands.RegisterFunction(CommandScriptsProfiler, ScriptsProfilerCommand,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
}
