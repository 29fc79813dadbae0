#pragma once
// CFoliageEditor: the developer window of the loaded level's foliage. It
// shows the foliage manager's graph on a graph canvas and the selected
// element's properties (or, with nothing selected, the graph's) in a
// property grid, adds elements of the class chosen in its box, clones the
// one selected element 15 units right and down, asks before it deletes the
// elements the canvas asks to delete, and has the manager compute and save
// (save only with a map loaded). Connections asked for are not made.
//
// The graph belongs to the manager, which replaces it at every map load and
// unload; the editor shows it again (and drops the deletions waiting for an
// answer) whenever it finds the manager's graph replaced since it last
// showed it: before drawing, before the canvas handles a click or key, and
// before acting on a button or an answer. So neither the canvas nor a late
// "Yes" reaches the elements of a deleted graph.
//
// The delete question's answers are "Yes" then "No": Escape (the second
// answer of a two-answer question) and "No" keep the elements, Enter on the
// focused first button confirms. A confirmed deletion deletes only pending
// elements that are still in the edited graph.
//
// One editor at a time: the constructor makes itself GFoliageEditorPtr
// (releasing the one held there), Destroy clears it when it still holds this
// editor. The console command e_foliage_editor opens it.
//
// Failure: "Add element" with a class box naming no registered element class
// logs an error and adds nothing. Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIWindow.h"

#include <cstdint>

class CGraph;
class CGraphItem;
class CUIControlButton;
class CUIControlComboBox;
class CUIControlGraphCanvas;
class CUIControlProperties;

class CFoliageEditor : public CUIWindow, public CUIItemObserver, public CUIDialogObserver
{
public:
    static const wchar_t* const CAPTION; // "Foliage Editor", also the question's title
    static constexpr int DeleteQuestionId = 3;
    static constexpr float Width = 600.0f, Height = 500.0f;
    static constexpr float CloneOffset = 15.0f;

    // Builds, shows and focuses the window over the manager's graph.
    CFoliageEditor();
    ~CFoliageEditor() override;

    void Destroy() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;

    // Shows the manager's current graph, fitted, with nothing selected: the
    // grid shows the graph.
    void UpdateGraph();
    void SetChanged(CGraph*) {}
    // The graph shown when the canvas does not own it; none otherwise.
    CGraph* GetEditedGraph() const;

    // --- Item observer ---
    void OnControlClicked(Ptr<CUIControl> control) override;
    void OnControlMouseClicked(Ptr<CUIControl> control, Vec2 position, bool down) override;
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool down) override;
    void OnGraphSelectionChanged(Ptr<CUIControl> control, unsigned count) override;
    void OnGraphDeleteItems(Ptr<CUIControl> control, const TDynArray<CGraphItem*>& items) override;

    // --- Dialog observer ---
    void OnDialogAnswer(int id, int answer) override;

    Ptr<CUIControlGraphCanvas> m_graphCanvas;
    Ptr<CUIControlProperties> m_properties;
    Ptr<CUIControlButton> m_saveAll;
    Ptr<CUIControlButton> m_compute;
    Ptr<CUIControlButton> m_addElement;
    Ptr<CUIControlButton> m_cloneElement;
    Ptr<CUIControlComboBox> m_elementClass;
    TDynArray<CGraphItem*> m_pendingDeletions; // waiting for the question's answer; not owned

private:
    // UpdateGraph when the manager replaced its graph since it was shown.
    void RefreshIfReplaced();
    void AddElement(CGraph& graph);
    void CloneElement(CGraph& graph);
    void DeletePending(CGraph& graph);

    uint32_t m_shownGraphReplacements = 0;
};

extern Ptr<CFoliageEditor> GFoliageEditorPtr;

// "e_foliage_editor": makes the editor, or focuses the open one, and shows
// the manager's graph.
void RegisterFoliageEditorCommand();
void OpenFoliageEditor();
