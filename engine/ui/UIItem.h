#pragma once
// CUIItem: the base of every element of the user interface (windows,
// containers, controls, menus, dialogs). An item knows its parent, keeps the
// set of its children, carries a change counter (its version) that gates the
// two layout passes, holds a focus flag, forwards focus and scrolling
// requests up its parent chain, tells observers when it gains or loses the
// focus, and is destroyed at once (Destroy) or by the frame loop
// (DestroyLater, PerformDestroy).
//
// Ownership: a parent holds strong references to its children and each child
// one to its parent, so both are freed only after Destroy has cut the links.
// Items must be held through Ptr: the operations that pass an item on make a
// Ptr of it. Observers (UIItemObserver.h) are not owned.
//
// Layout passes: PrecalculateSize runs when the version differs from the one
// its last run saw, Precalculate when the version or the area differs. A
// change that can alter sizes calls SetNewVersion, which marks the item and
// every ancestor; SetNewVersionRecursive marks the whole tree below.
//
// Skin: GetSkin keeps the window it found until a parent link changes
// anywhere, so a frame's skin look-ups do not walk the parent chain.
//
// Failure: nothing here reports errors; requests stop at the root.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <functional>

class CUIItem;
class CUIItemObserver;
class CUIWindow;
class CUIWindowSkin;
enum ESkinColour : uint8_t;
enum ESkinStyleName : uint8_t;

// Orders items by their address, as the child set, the child records and the
// destruction queue keep them.
struct CUIItemPtrLess
{
    bool operator()(const Ptr<CUIItem>& a, const Ptr<CUIItem>& b) const
    {
        return std::less<const CUIItem*>()(a.Get(), b.Get());
    }
};

using TUIItemSet = TSet<Ptr<CUIItem>, TaggedAllocator<MEMTAG_SET>, CUIItemPtrLess>;

// The items queued by DestroyLater; strong references.
extern TUIItemSet GItemsToDestroyLater;

class CUIItem : public virtual CRefCountedObject
{
public:
    // The kind of move asked of FocusNextChild.
    enum ENextFocusType
    {
        Order = 0,      // child order: after a removal, and any move without a direction
        Vertical = 1,   // "arrow_down" or "arrow_up"
        Horizontal = 2, // "arrow_right" or "arrow_left"
    };

    CUIItem() = default;

    // --- Virtual operations, in slot order ---
    virtual void OnObserverSet(CUIItemObserver*) {}
    virtual void OnObserverRemoved(CUIItemObserver*) {}
    virtual void OnReadOnlyChanged() {}
    // Cuts the parent link and empties the child set; a second call does
    // nothing. Sends no notification and leaves the focus alone.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIItem"; }
    ~CUIItem() override;
    // Size pass: true when the version changed since the last size pass.
    // Both gates are here so that an override's call of its base is inlined.
    virtual bool PrecalculateSize()
    {
        if (m_version == m_sizeVersion)
            return false;
        m_sizeVersion = m_version;
        return true;
    }
    // Placement pass: true when the version or the area changed.
    virtual bool Precalculate(const Vec2& area)
    {
        if (m_version == m_layoutVersion && area == m_precalculatedSize)
            return false;
        // A new version has moved the parent's key already; a new area
        // must tell it.
        if (!(area == m_precalculatedSize))
            GatesChanged();
        m_layoutVersion = m_version;
        m_precalculatedSize = area;
        return true;
    }
    virtual void SetId(const String& id);
    virtual bool IsExpandable() { return false; }
    // Stores the position and size as the last drawn ones.
    virtual void Render(Vec2 position, Vec2 size, Rect* clip);
    // Outlines the item while d_ui_forms is on.
    virtual void PostRender(Vec2 position, Vec2 size, Rect* clip);
    virtual void NotVisibleInContainer() {}
    virtual bool FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type);
    virtual bool FocusNextHorizontal(bool) { return false; }
    virtual bool FocusNextVertical(bool) { return false; }
    virtual bool OnCharEvent(int) { return false; }
    virtual bool OnKeyEvent(int, bool) { return false; }
    virtual bool OnMouseClicked(Vec2, bool) { return false; }
    virtual bool OnMouseMove(Vec2, Vec2) { return false; }
    virtual void OnMouseEnter(Vec2) {}
    virtual void OnMouseLeave() {}
    // Tell every observer, in registration order.
    virtual void OnGotFocus(bool ensureVisible);
    virtual void OnLostFocus();
    virtual bool IsSingleControl() = 0;
    // The window's answers; false and null outside any window. The focus is
    // asked of the window GetSkin keeps, not through every parent.
    virtual bool WindowGotFocus();
    virtual Ptr<CUIWindow> GetWindow();
    // The colour with its alpha faded by the skin's transparency while the
    // item's window has no focus.
    virtual unsigned MakeColor(unsigned colour);
    // Passes the item's own layout rectangle up: a request made inside a
    // plain item reaches the next scrolling container.
    virtual void EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical);
    virtual void ChildGotFocus(Ptr<CUIItem>, bool) {}
    virtual bool AllowFocus() { return true; }
    virtual bool FocusLast(bool ensureVisible);
    virtual Ptr<CUIItem> GetControlWithFocus();
    virtual Vec2 GetChildGlobalPosition(Ptr<CUIItem> child);
    virtual bool OnKeyScroll(int key, bool down);

    // --- Observers, versions, state ---
    // Adds the observer once and then calls OnObserverSet; an observer
    // already there changes nothing.
    void SetObserver(CUIItemObserver* observer);
    // The whole tree below gets a new version and the light flag.
    void SetNewVersionRecursive(bool light);
    // The change mark: a new version for the item and every ancestor.
    void SetNewVersion();
    void SetReadOnly(bool readOnly);
    // Queues the item for the next PerformDestroy; the queue keeps it alive.
    void DestroyLater();
    bool IsDestroyLater();
    // Calls Destroy on every queued item and drops it from the queue; run
    // once per frame by the frame loop and once more at shutdown.
    static void PerformDestroy();
    // Test seam: told of every item as its destructor reaches this base
    // (null: nobody), so that a test sees in which order an owner lets go.
    static inline void (*m_deletingHook)(CUIItem* item) = nullptr;

    // --- Focus, parent and skin ---
    // Sets or clears the focus flag with notifications; an item whose
    // AllowFocus is false can lose the focus but not gain it.
    bool SetFocus(bool focus, bool ensureVisible);
    // Focuses the item and makes its window the focused window; without
    // ensureVisible no container scrolls to show it.
    bool SetGlobalFocus(bool ensureVisible = true);
    // Moves the item from its old parent's child set to the new one's.
    void SetParent(Ptr<CUIItem> parent);
    // The skin of the item's window, or the forms manager's default skin:
    // that window's (or the manager's) own pointer, so a caller that only
    // reads through it takes no count.
    const Ptr<CUIWindowSkin>& GetSkin()
    {
        if (m_skinWindow.m_stamp != m_linksStamp) [[unlikely]]
            FindSkinWindow();
        return *m_skinWindow.m_skin;
    }
    unsigned GetSkinColor(String name);
    unsigned GetSkinColor(ESkinColour colour);
    const String& GetSkinFont();
    float GetSkinTransparency();
    // Draws a skin style (the item's own style in its place, none for
    // "empty"); false when nothing was drawn.
    bool RenderSkinStyle(String name, const Vec2& position, const Vec2& size, unsigned colour);
    // The same with the style by index (the skin's name table).
    bool RenderSkinStyle(ESkinStyleName style, const Vec2& position, const Vec2& size, unsigned colour);

    // --- Fields, in declaration order ---
    Ptr<CUIItem> m_parent;       // null for a root; set only through SetParent
    TUIItemSet m_children;       // every item whose parent this is; strong references
    int32_t m_version = 1;       // the change counter
    bool m_versionLight = false; // flag of the last SetNewVersionRecursive; the change mark clears it
    int32_t m_layoutVersion = 0; // version seen by the last placement pass
    int32_t m_sizeVersion = 0;   // version seen by the last size pass
    bool m_hasFocus = false;
    Vec2 m_layoutPosition{0.0f, 0.0f}; // top-left in the parent's content coordinates
    Vec2 m_layoutSize{0.0f, 0.0f};     // the size the parent's layout gave
    Vec2 m_renderPosition{-9999.0f, -9999.0f};
    Vec2 m_renderSize{0.0f, 0.0f};
    Vec2 m_precalculatedSize{-1.0f, -1.0f}; // area of the last placement pass
    String m_id;
    int32_t m_focusFrame = -1; // focus highlight: -1 single controls only, 1 always, 0 never
    bool m_destroyed = false;
    bool m_visible = true;
    Vec2 m_preferredSize{-1.0f, -1.0f};
    Vec2 m_minSize{-1.0f, -1.0f}; // -1 in a component: none
    Vec2 m_maxSize{-1.0f, -1.0f}; // -1 in a component: unbounded
    bool m_readOnly = false;
    TDynArray<CUIItemObserver*, TaggedAllocator<MEMTAG_DYNARRAY>> m_observers; // registration order; not owned
    bool m_useSkinStyles = true;
    String m_style; // own skin style: the container's background; "empty" draws nothing

protected:
    // Tells the parent that this item's gates changed without a change mark
    // (an area stored by a placement pass, a recursive mark, a cut link), so
    // that what its container keeps of them is read again.
    void GatesChanged()
    {
        if (CUIItem* parent = m_parent.Get())
            parent->MoveGatesKey();
    }
    // Moves the key of a container's kept gates on (nothing for an item
    // that is no container): every new version of the item and every
    // GatesChanged of a child does.
    void MoveGatesKey()
    {
        if (m_gatesKey.m_notes)
            ++m_gatesKey.m_notes->m_gatesKey;
    }
    // What a container's size pass reads to know which children's versions
    // moved since its last walk over them: null none, one child, or
    // AnyChildMoved(). Every move of a child's version notes the child so
    // (the change mark passing through it, a recursive mark of it or from
    // above), and a cut link notes AnyChildMoved(), so that a noted child is
    // always a live child. AnyChildMoved() is an address where no item lies.
    static CUIItem* AnyChildMoved() { return reinterpret_cast<CUIItem*>(uintptr_t{alignof(CUIItem*)}); }
    void NoteChildMoved(CUIItem* child)
    {
        if (SChildNotes* notes = m_gatesKey.m_notes)
        {
            CUIItem*& note = notes->m_movedChild;
            if (note != child)
                note = note ? AnyChildMoved() : child;
        }
    }
    void NoteAnyChildMoved()
    {
        if (SChildNotes* notes = m_gatesKey.m_notes)
            notes->m_movedChild = AnyChildMoved();
    }
    // What a container's walk over its children reads first, kept together
    // in its own part: the key of its kept gates, its records' stamp (its
    // own: the children's map counter the records match) and its note of
    // moved children.
    struct SChildNotes
    {
        uint32_t m_gatesKey = 0;
        uint32_t m_recordsStamp = 0;
        CUIItem* m_movedChild = AnyChildMoved();
    };
    // Where a container keeps its notes (null for any other item). A copy
    // of an item points nowhere: containers are not copied.
    struct SGatesKey
    {
        SGatesKey() = default;
        SGatesKey(const SGatesKey&) {}
        SGatesKey& operator=(const SGatesKey&) { return *this; }
        SChildNotes* m_notes = nullptr;
    };
    SGatesKey m_gatesKey;

private:
    // The window GetSkin found (null: none, the default skin) and the links'
    // stamp when it looked. Any change of a parent link anywhere (SetParent,
    // Destroy) moves the stamp, so every item looks again; the skin itself is
    // read from the window each time, so a skin change needs no mark. While
    // the stamp holds, the item's chain to that window is unchanged and holds
    // the window alive. A copy of an item looks again.
    struct SSkinWindow
    {
        SSkinWindow() = default;
        SSkinWindow(const SSkinWindow&) {}
        SSkinWindow& operator=(const SSkinWindow&)
        {
            m_stamp = 0;
            return *this;
        }
        CUIWindow* m_window = nullptr;
        // That window's skin pointer, or the manager's default one.
        const Ptr<CUIWindowSkin>* m_skin = nullptr;
        uint64_t m_stamp = 0; // 0: never looked
    };
    SSkinWindow m_skinWindow;
    void FindSkinWindow();
    static inline uint64_t m_linksStamp = 1;
    static void LinksChanged() { ++m_linksStamp; }
};
