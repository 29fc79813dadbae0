// The foliage editor: its layout, the buttons, the grid following the
// canvas's selection, the two-step deletion, the refresh after the manager
// replaced its graph, and the console command that opens it.
#include "engine/devtools/FoliageEditor.h"

#include "core/base/UniString.h"
#include "core/log/Log.h"
#include "engine/console/Commands.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/Graph.h"
#include "engine/ui/GraphCanvas.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlProperties.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/world/World.h"

// A counted reference that keeps the open editor alive; it is null while no editor is open.
Ptr<CFoliageEditor> GFoliageEditorPtr;

const wchar_t* const CFoliageEditor::CAPTION = L"Foliage Editor";

namespace
{
// The only entry of the class box and its preselected value. AddElement creates the class by this
// name through GClassManager, so it has to match the registered one.
const char* const ElementClass = "CFoliageElement";
const String CommandFoliageEditor("e_foliage_editor");

// The layout's cells: row, column, rows and columns spanned.
struct SCell
{
    int row, column, rows, columns;
};
// The canvas takes rows 0 to 5 and the property grid rows 6 to 8, both across columns 0 to 3; the
// buttons follow from row 9. A button moved to another row needs FixedRows changed too, since
// those rows do not grow with the window.
constexpr SCell CanvasCell{0, 0, 6, 4}, GridCell{6, 0, 3, 4}, AddCell{9, 0, 1, 2}, ClassCell{9, 2, 1, 1},
    CloneCell{9, 3, 1, 1}, SaveCell{11, 0, 1, 1}, ComputeCell{11, 3, 1, 1};
constexpr int FixedRows[] = {9, 10, 11}; // 10 stays empty, a gap
constexpr int FixedColumn = 0;

void AddTo(CUIContainerGrid& grid, const Ptr<CUIItem>& item, const SCell& cell)
{
    grid.Add(item, cell.row, cell.column, cell.rows, cell.columns, UniString(), -1);
}

bool IsMapLoaded() { return !GWorld->GetMapName().IsEmpty(); }
} // namespace

CFoliageEditor::CFoliageEditor()
    : CUIWindow(UniString(CAPTION), -1, CUIWindow::DefaultAlign)
{
    GFoliageEditorPtr = Ptr<CFoliageEditor>(this);
    SetFixedHeight(Height);
    SetFixedWidth(Width);
    Ptr<CUIContainerGrid> grid(new CUIContainerGrid(-1.0f, -1));
    SetContainer(Ptr<CUIContainer>(grid));

    m_graphCanvas = new CUIControlGraphCanvas;
    m_graphCanvas->SetObserver(this);
    AddTo(*grid, Ptr<CUIItem>(m_graphCanvas), CanvasCell);
    m_properties = new CUIControlProperties;
    // The cast chooses CUIControl as the base through which the item is reached.
    AddTo(*grid, Ptr<CUIItem>(static_cast<CUIControl*>(m_properties.Get())), GridCell);

    // Each button reports to this editor. OnControlClicked tells them apart by pointer, so a new
    // button has to be kept in a member.
    const auto button = [this](const wchar_t* caption)
    {
        Ptr<CUIControlButton> made(new CUIControlButton(UniString(caption), false));
        made->SetObserver(this);
        return made;
    };
    m_addElement = button(L"Add element");
    AddTo(*grid, Ptr<CUIItem>(m_addElement), AddCell);
    TDynArray<String> classes;
    classes.PushBack(String(ElementClass));
    m_elementClass = new CUIControlComboBox(classes, String(ElementClass));
    // The qualified name calls CUIItem's own SetObserver, whatever the combo box declares under
    // that name.
    m_elementClass->CUIItem::SetObserver(this);
    AddTo(*grid, Ptr<CUIItem>(static_cast<CUIControl*>(m_elementClass.Get())), ClassCell);
    m_cloneElement = button(L"Clone element");
    AddTo(*grid, Ptr<CUIItem>(m_cloneElement), CloneCell);
    m_saveAll = button(L"Save all");
    AddTo(*grid, Ptr<CUIItem>(m_saveAll), SaveCell);
    m_compute = button(L"Compute");
    AddTo(*grid, Ptr<CUIItem>(m_compute), ComputeCell);

    for (int row : FixedRows)
        grid->AllowRowExpand(row, false);
    grid->AllowColumnExpand(FixedColumn, false);

    SetVisible(true);
    SetFocus(true, true);
    // Noted together with the graph shown; left at 0, it could differ from the manager's count and
    // make the first Render show the graph a second time.
    m_shownGraphReplacements = GFoliageManager.GetGraphReplacements();
    m_graphCanvas->SetGraph(GFoliageManager.GetFoliageGraph(), false);
    m_graphCanvas->ZoomAll();
}

CFoliageEditor::~CFoliageEditor() = default;

void CFoliageEditor::Destroy()
{
    // The global may hold the last reference.
    const Ptr<CFoliageEditor> self(this);
    CUIWindow::Destroy();
    if (GFoliageEditorPtr.Get() == this)
        GFoliageEditorPtr = nullptr;
}

void CFoliageEditor::Render(Vec2 position, Vec2 size, Rect* clip)
{
    RefreshIfReplaced();
    CUIWindow::Render(position, size, clip);
}

void CFoliageEditor::UpdateGraph()
{
    // The grid and the pending list hold plain pointers to elements of the earlier graph, so both
    // are emptied before the new graph is put on the canvas.
    m_properties->SetObject(nullptr);
    m_pendingDeletions.Clear();
    m_shownGraphReplacements = GFoliageManager.GetGraphReplacements();
    m_graphCanvas->SetGraph(GFoliageManager.GetFoliageGraph(), false);
    m_graphCanvas->ZoomAll();
    // Nothing is selected in the graph shown: the grid shows the graph.
    m_graphCanvas->NotifySelectionChanged();
}

void CFoliageEditor::RefreshIfReplaced()
{
    // Tests for a difference, not for a larger count, so several replacements lead to one refresh
    // and a counter that wraps around is still noticed.
    if (m_shownGraphReplacements != GFoliageManager.GetGraphReplacements())
        UpdateGraph();
}

// A graph the canvas owns is not the manager's and must not be edited from here. The null return
// stops adding, cloning and deleting, and empties the property grid when nothing is selected.
CGraph* CFoliageEditor::GetEditedGraph() const
{
    return m_graphCanvas->IsGraphOwned() ? nullptr : m_graphCanvas->GetGraph();
}

void CFoliageEditor::OnControlClicked(Ptr<CUIControl> control)
{
    // Comes before the selection is read, since a replaced graph would leave the canvas with
    // elements that no longer exist.
    RefreshIfReplaced();
    CUIControl* clicked = control.Get();
    if (clicked == m_saveAll.Get())
    {
        if (IsMapLoaded())
            GFoliageManager.Save();
    }
    else if (clicked == m_compute.Get())
        GFoliageManager.Compute();
    else if (clicked == m_addElement.Get())
    {
        if (CGraph* graph = GetEditedGraph())
            AddElement(*graph);
    }
    else if (clicked == m_cloneElement.Get())
    {
        // With none or several elements selected the button does nothing.
        if (CGraph* graph = GetEditedGraph(); graph && m_graphCanvas->m_selection.Count() == 1)
            CloneElement(*graph);
    }
}

void CFoliageEditor::AddElement(CGraph& graph)
{
    UniString text;
    m_elementClass->GetValueToString(text, false);
    const String className = String::FromLocString(text);
    CObject* object = GClassManager.CreateObject(className);
    auto* element = dynamic_cast<CGraphItem*>(object);
    // An unknown class gives a null object, and an object that is no block fails the second test.
    // Both end here, where deleting null is harmless.
    if (!element || !element->IsBlock())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Foliage editor: '%s' is no registered element class\n",
                          className.c_str());
        delete object;
        return;
    }
    element->SetParent(&graph);
    // From here the graph holds the element; DeletePending is where the editor takes it out and
    // deletes it.
    graph.m_blocks.PushBack(element);
    // The element was given no position here, so the view is fitted to bring it into sight.
    m_graphCanvas->ZoomAll();
}

// Needs exactly one selected element, which OnControlClicked has checked.
void CFoliageEditor::CloneElement(CGraph& graph)
{
    CGraphItem* source = m_graphCanvas->m_selection[0];
    const auto* from = dynamic_cast<const CFoliageElementBase*>(source);
    // The class comes from the source and not from the class box, so a clone is of the same class.
    // A selected item that is no foliage element creates nothing.
    CObject* object = from ? GClassManager.CreateObject(String(source->GetClassName())) : nullptr;
    auto* clone = dynamic_cast<CFoliageElementBase*>(object);
    if (!clone)
    {
        delete object;
        return;
    }
    // The copy comes first, so that the parent and position set afterwards are the ones that stay.
    // A source at (100, 40) gives a clone at (115, 55).
    clone->Copy(from);
    clone->SetParent(&graph);
    clone->m_position = source->m_position + Vec2(CloneOffset, CloneOffset);
    graph.m_blocks.PushBack(clone);
    m_graphCanvas->ClearSelection();
}

void CFoliageEditor::OnControlMouseClicked(Ptr<CUIControl> control, Vec2, bool)
{
    if (control.Get() == m_graphCanvas.Get())
        RefreshIfReplaced();
}

void CFoliageEditor::OnControlKeyEvent(Ptr<CUIControl> control, int, bool)
{
    if (control.Get() == m_graphCanvas.Get())
        RefreshIfReplaced();
}

void CFoliageEditor::OnGraphSelectionChanged(Ptr<CUIControl> control, unsigned count)
{
    if (control.Get() != m_graphCanvas.Get())
        return;
    // With two or more selected the grid is left alone: after selecting one element and adding a
    // second, it still shows the first.
    if (count == 1)
        m_properties->SetObject(m_graphCanvas->m_selection[0]);
    else if (count == 0)
        m_properties->SetObject(GetEditedGraph());
}

void CFoliageEditor::OnGraphDeleteItems(Ptr<CUIControl> control, const TDynArray<CGraphItem*>& items)
{
    if (control.Get() != m_graphCanvas.Get())
        return;
    // The list is copied because the answer comes later, when the canvas's selection may have
    // changed. Nothing is deleted yet.
    m_pendingDeletions = items;
    const UniString message = items.Count() >= 2
                                  ? UniString::PrintfToString(L"Delete %d elements?", static_cast<int>(items.Count()))
                                  : UniString(L"Delete element?");
    Ptr<CUIDialogQuestion> question =
        CUIDialogs::Question(Ptr<CUIItem>(static_cast<CUIWindow*>(this)), UniString(CAPTION), message,
                             UniString(L"Yes"), UniString(L"No"), this, Ptr<CUIWindowSkin>(), Ptr<CUIItem>());
    // OnDialogAnswer ignores answers with any other id.
    question->m_dialogId = DeleteQuestionId;
}

void CFoliageEditor::OnDialogAnswer(int id, int answer)
{
    if (id != DeleteQuestionId)
        return;
    RefreshIfReplaced(); // a replaced graph's pending elements are gone with it
    // Answers are numbered from 0 in the order in which the question was given its captions.
    constexpr int Yes = 0;
    if (CGraph* graph = GetEditedGraph(); graph && answer == Yes)
        DeletePending(*graph);
    // Cleared after "No" as well, so that no element pointers are kept beyond the question.
    m_pendingDeletions.Clear();
}

void CFoliageEditor::DeletePending(CGraph& graph)
{
    for (CGraphItem* item : m_pendingDeletions)
    {
        // Looks for the pointer in the graph before the element is touched. One already deleted,
        // or listed twice, is not found and is skipped.
        const int32_t index = graph.m_blocks.FindIndex(item);
        if (index < 0)
            continue;
        // The element leaves the graph, then the grid, and is deleted last, so neither is left
        // holding a pointer to freed memory.
        graph.m_blocks.RemoveAt(static_cast<uint32_t>(index));
        if (m_properties->m_object == item)
            m_properties->SetObject(nullptr);
        delete item;
    }
}

void OpenFoliageEditor()
{
    if (!GFoliageEditorPtr)
        new CFoliageEditor; // holds itself in GFoliageEditorPtr
    else
        GFoliageEditorPtr->SetFocus(true, true);
    // Needed for a new editor too: the constructor shows the graph on the canvas but sends no
    // selection notice, and it is that notice which puts the graph into the property grid.
    GFoliageEditorPtr->UpdateGraph();
}

namespace
{
bool FoliageEditorCommand(CCommands::ECommandCall mode, const TDynArray<String>&, CCommands::CCommandCallReturn& result)
{
    // Every mode other than help opens the editor; arguments are ignored.
    if (mode == CCommands::eCommandCallHelp)
    {
        result.m_text = CommandFoliageEditor;
        return true;
    }
    OpenFoliageEditor();
    return true;
}
} // namespace

void RegisterFoliageEditorCommand()
{
    GCommands.RegisterFunction(CommandFoliageEditor, FoliageEditorCommand,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
}
