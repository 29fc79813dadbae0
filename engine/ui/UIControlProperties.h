#pragma once
// CUIControlProperties: the property grid. It shows the reflected
// properties of one object as rows of a tree container: a row per property
// captioned with its name, its value control (CreateControl, bound to the
// member) in column 1, enumerations as combo boxes of their names, and one
// row per element under an array's row, with "+" (append, "addLast") on the
// array's row and "+" (insert before, "add") and "-" (delete, "del") on each
// element row. After every edit made in a value control the object hears
// OnPropertyChangedInEditor with the member's address and the element index
// (-1 for a plain member); the buttons' array edits rebuild the rows and are
// not reported.
//
// Rows are never updated in place: SetObject and every handled button
// rebuild them from the object as it is. The value controls hold the
// members' addresses, so the shown object must stay alive while shown, and
// an array changed outside the grid needs SetObject again before the grid
// is used. The grid never owns or deletes the object.
//
// Types are recognised by their registered names: "Bool", "Int", "UInt",
// "Float", "String", "Vec2", "Vec3", "Vec4" and "*Float" get a value
// control, "@" and those eight an element row per element, any other array
// its row and its "+" only, an enumeration a combo box; anything else shows
// its caption alone, as does a "*Float" that points nowhere. An enumeration
// member of another size than 1, 2 or 4 bytes shows value 0's name and is
// never written. Thread-safety: main thread only.

#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIContainerTree.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItemObserver.h"

#include <cstdint>

class CObject;
class CProperty;

class CUIControlProperties : public CUIContainerOrder,
                             public CUIControl,
                             public CUIItemObserver,
                             public CUIContainerTreeObserver
{
public:
    // What a value control or button of the rows stands for.
    struct SPropertyInfo
    {
        int32_t propertyIndex = -1; // in the object's property list
        int32_t elementIndex = -1;  // the array element; -1 for the property itself
    };
    // Keyed by the item's identity; the tree's rows own the items.
    using TPropertyInfoMap = TMap<const CUIItem*, SPropertyInfo>;

    CUIControlProperties();

    // Shows the object (null shows nothing); rebuilds also for the same
    // object, which is how a caller shows changes made elsewhere.
    void SetObject(CObject* object);
    // Rebuilds every row from the shown object.
    void Fill();
    // Writes the name chosen in the combo box as the enumeration's value.
    void UpdateEnum(const CProperty& property, Ptr<CUIControl> control);

    // --- Item and control operations ---
    // The container's and the item's teardown, then the tree's.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlProperties"; }
    bool PrecalculateSize() override { return CUIContainerOrder::PrecalculateSize(); }
    bool Precalculate(const Vec2& area) override { return CUIContainerOrder::Precalculate(area); }
    void Render(Vec2 position, Vec2 size, Rect* clip) override { CUIContainerOrder::Render(position, size, clip); }
    void PostRender(Vec2 position, Vec2 size, Rect* clip) override { CUIItem::PostRender(position, size, clip); }
    void OnGotFocus(bool ensureVisible) override { CUIContainerOrder::OnGotFocus(ensureVisible); }
    void OnLostFocus() override { CUIContainerOrder::OnLostFocus(); }
    Ptr<CUIItem> GetControlWithFocus() override { return CUIContainerOrder::GetControlWithFocus(); }
    bool FocusNextChild(Ptr<CUIItem> from, bool forward, ENextFocusType type) override
    {
        return CUIContainerOrder::FocusNextChild(from, forward, type);
    }
    bool OnCharEvent(int character) override { return CUIContainerOrder::OnCharEvent(character); }
    bool OnKeyEvent(int key, bool down) override { return CUIContainerOrder::OnKeyEvent(key, down); }
    bool OnMouseClicked(Vec2 position, bool down) override { return CUIContainerOrder::OnMouseClicked(position, down); }
    bool OnMouseMove(Vec2 position, Vec2 offset) override { return CUIContainerOrder::OnMouseMove(position, offset); }
    bool OnKeyScroll(int key, bool down) override { return CUIContainerOrder::OnKeyScroll(key, down); }
    void OnMouseEnter(Vec2 position) override { CUIContainerOrder::OnMouseEnter(position); }
    void OnMouseLeave() override { CUIContainerOrder::OnMouseLeave(); }
    void EnsureChildVisible(const Vec2& position, const Vec2& size, bool horizontal, bool vertical) override
    {
        CUIContainerOrder::EnsureChildVisible(position, size, horizontal, vertical);
    }
    void ChildGotFocus(Ptr<CUIItem> child, bool ensureVisible) override
    {
        CUIContainerOrder::ChildGotFocus(child, ensureVisible);
    }
    bool FocusLast(bool ensureVisible) override { return CUIContainerOrder::FocusLast(ensureVisible); }
    Vec2 GetChildGlobalPosition(Ptr<CUIItem> child) override
    {
        return CUIContainerOrder::GetChildGlobalPosition(child);
    }
    bool AllowFocus() override { return CUIContainerOrder::AllowFocus(); }
    void NotVisibleInContainer() override { CUIContainerOrder::NotVisibleInContainer(); }
    bool IsExpandable() override { return false; }
    bool IsSingleControl() override { return true; }
    String GetControlType() override;
    // The grid's flag goes to the tree, and through it to the rows.
    void OnReadOnlyChanged() override;

    // --- Observing the rows' controls ---
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    // Edits the array and rebuilds; the argument keeps the button alive
    // through the rebuild that releases its row.
    void OnControlClicked(Ptr<CUIControl> control) override;

    // --- Members, in declaration order ---
    Ptr<CUIContainerTree> m_tree; // the only child; holds every row
    CObject* m_object = nullptr;  // not owned
    TPropertyInfoMap m_controls;
    TPropertyInfoMap m_buttons;

private:
    // The property's row with its control or buttons, and its element rows.
    void AddPropertyRows(uint32_t index, const CProperty& property);
    void AddArrayRows(uint32_t index, const CProperty& property, int row);
    void AddEnumControl(uint32_t index, const CProperty& property, int row);
    // Read-only from the property, observed by the grid before the tree,
    // into column 1 of the row.
    void AddValueControl(const Ptr<CUIControl>& control, int row, const SPropertyInfo& info, bool readOnly);
};

// Gives an element row its insert ("+", "add") and delete ("-", "del")
// buttons in columns 2 and 3, observed by observer and recorded in buttons.
void AddRowButtons(CUIItemObserver* observer, Ptr<CUIContainerTree> tree,
                   CUIControlProperties::TPropertyInfoMap& buttons, unsigned propertyIndex, int elementIndex, int row);
