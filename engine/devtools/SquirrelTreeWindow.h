#pragma once
// CSquirrelTreeWindow: a debugging browser that a script makes (script
// class CSquirrelTreeWindow) and fills: a search field, six quick-look
// buttons and a tree. The buttons and the opening or closing of items only
// call the script world object's "QuickLook..." methods, which refill the
// tree; the script adds, renames and removes items itself. The window shows
// at once, 650 by 700.
//
// The object made without a caption has no window and no tree: its methods
// do nothing and answer -1 or false. Deleting the object takes it off its
// buttons', tree's and window's observers and destroys the window, so no
// click after the script's release reaches it and no orphan stays on screen.
//
// Failure: script callbacks that fail are logged by the script host; item
// ids the tree does not hold change nothing (IsItemOpen answers false).
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

class CUIControlButton;
class CUIControlLineEdit;
class CUIControlTree;
class CUIWindow;

class CSquirrelTreeWindow : public CUIItemObserver, public CUIWindowObserver
{
public:
    CSquirrelTreeWindow();
    explicit CSquirrelTreeWindow(const char* caption);
    virtual ~CSquirrelTreeWindow();
    CSquirrelTreeWindow(const CSquirrelTreeWindow&) = delete;
    CSquirrelTreeWindow& operator=(const CSquirrelTreeWindow&) = delete;

    // --- Script methods ---
    // Shows a hidden window, then adds a top-level item; its id.
    int AddRootItem(const char* text);
    // Adds an item under the parent without showing the window; its id.
    int AddSubItem(const char* text, int parent);
    void SetCaption(const char* text, int item);
    // The item with its sub-items and its place under its parent.
    void RemoveItem(int item);
    bool IsItemOpen(int item) const;
    bool IsVisible() const;
    void Toggle();

    // --- Notices ---
    // A button (or the tree's new selection) calls the matching QuickLook.
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // Any item opened or closed: "QuickLookUpdate".
    void OnTreeControlExpand(Ptr<CUIControl> control, int item, bool open) override;
    void OnWindowVisibilityChanged(Ptr<CUIWindow>) override {}

    static constexpr int WindowFlags = 127;
    static constexpr float WindowWidth = 650.0f, WindowHeight = 700.0f;

    String m_searchText;
    Ptr<CUIWindow> m_window;
    Ptr<CUIControlTree> m_tree;
    Ptr<CUIControlLineEdit> m_search;           // the field bound to m_searchText
    TDynArray<Ptr<CUIControlButton>> m_buttons; // in their columns' order

private:
    void QuickLookNear();

    // Set while the script's RemoveItem runs: the selection it clears is no
    // user's, and calling the script back then would let it remove items
    // under the removal in progress.
    bool m_removing = false;
};
