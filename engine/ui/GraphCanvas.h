#pragma once
// CUIControlGraphCanvas: the canvas control that shows a node graph and
// edits it with the mouse and keys: clicks select (ctrl toggles), drags move
// the selected items or pan, the wheel zooms about the pointer, home fits
// the view, c + click asks for a connection from the one selected block, del
// asks for the deletion of the selected deletable items, and a double click
// steps into an item's sub-graph or, on empty space, back out. Structure is
// never changed here: connections and deletions are requests to the
// observers (the editor that owns the graph), which change the graph and
// show it again.
//
// The shown graph is the top of a stack whose bottom is the root given to
// SetGraph; only an owned root is ever deleted by the control (when it is
// replaced or the control goes). Replacing the root forgets the selection
// without touching the old items, which may be gone already. The selection
// mirrors the items' selected bit, blocks first, then connections.
//
// This file and the drawing of the plain block and connection are part of
// the toolkit's library (they draw through CUIControlCanvas);
// InstallGraphDrawing plugs that drawing into the graph items.
//
// Threads: main thread only, like every control.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControlCanvas.h"

class CGraph;
class CGraphBlock;
class CGraphItem;

// Installs the plain block's and connection's drawing into GGraphDrawing;
// the canvas does it when it is made.
void InstallGraphDrawing();

class CUIControlGraphCanvas : public CUIControlCanvas
{
public:
    // One shown graph: the root at the bottom, each entered sub-graph above.
    struct SGraphEntry
    {
        CGraph* m_graph = nullptr;
        CGraphItem* m_owner = nullptr; // the item whose sub-graph this is; none for the root
        Vec2 m_offset{0.0f, 0.0f};     // the view kept while a sub-graph of this one is shown
        float m_zoom = 1.0f;
        bool m_owned = false; // a sub-graph copies its parent's; only the root is deleted
    };

    static constexpr float DoubleClickTime = 0.3f; // seconds between two releases
    static constexpr float WheelStep = 1.25f;
    static constexpr float FitMargin = 0.85f;

    // Shows an empty graph of its own.
    CUIControlGraphCanvas();
    ~CUIControlGraphCanvas() override;
    CUIControlGraphCanvas(const CUIControlGraphCanvas&) = delete;
    CUIControlGraphCanvas& operator=(const CUIControlGraphCanvas&) = delete;

    const char* GetClassName() const override { return "CUIControlGraphCanvas"; }
    String GetControlType() override;
    bool OnKeyEvent(int key, bool down) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    // The shown graph, then the owner's label of a sub-graph at the corner.
    void OnRender() override;

    // Replaces the whole stack by one root; none shows an empty graph of the
    // control's own. The view stays: owners call ZoomAll.
    void SetGraph(CGraph* graph, bool owned);
    // The shown graph and whether the control owns it.
    CGraph* GetGraph() const { return m_stack.Back().m_graph; }
    bool IsGraphOwned() const { return m_stack.Back().m_owned; }

    // Fitting needs the control's size: asked before the control was ever
    // drawn, it is done again at the first drawing.
    void ZoomAll() { Fit(0); }
    void ZoomFlagged(int mask) { Fit(mask); }
    // The positions' bounds of the renderable items sharing a flag bit with
    // the mask (any item with mask 0); false when there are none.
    bool GetItemsExtent(Vec2& minimum, Vec2& maximum, int mask) const;

    // Every selected bit of the shown graph and the array; no notice.
    void ClearSelection();
    // The array from the bits, then the notice.
    void UpdateSelected();
    void NotifySelectionChanged();
    // Requests to the observers.
    void CreateConnection(CGraphBlock* from, CGraphBlock* to);
    void DeleteItems(const TDynArray<CGraphItem*>& items);

    // Into the item's sub-graph, fitted; nothing without one.
    bool TryEnterSubGraph(CGraphItem* item);
    // Back to the graph below with its view; false at the root.
    bool TryExitSubGraph();

    TDynArray<SGraphEntry> m_stack;
    TDynArray<CGraphItem*> m_selection;
    Vec2 m_lastMousePosition{0.0f, 0.0f}; // control coordinates of the last press or move
    bool m_dragging = false;
    float m_lastReleaseTime = -1.0e9f; // engine time; the first release is no double click
    bool m_drawn = false;              // OnRender ran once: the size is known
    int m_fitAtFirstDrawing = -1;      // the mask of a fit asked before; -1 none

private:
    void Fit(int mask);
    void DeleteOwnedRoot(const CGraph* keep);
    // The first renderable block containing the point, else the first
    // renderable connection; none.
    CGraphItem* ItemAt(const Vec2& canvasPoint);
    void PressAt(const Vec2& position);
    void ReleaseAt();
};
