// The property grid: rows built from the reflected properties, value
// changes passed to the object, array buttons editing through the typed
// array of the element type.
#include "engine/ui/UIControlProperties.h"

#include "core/base/DynArray.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/RTTIEnum.h"
#include "engine/reflection/RTTIObject.h"
#include "engine/reflection/RTTIProperty.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlCatalogue.h"
#include "engine/ui/UIPropertyValueControls.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "game/GlobalNames.h"

#include <cstring>

namespace
{
constexpr int CaptionColumn = 0;
// Shared by the value controls and by the append button of an array's row; an array's row has no
// value control of its own.
constexpr int ValueColumn = 1;
constexpr int InsertColumn = 2;
constexpr int DeleteColumn = 3;
constexpr int CellAlign = -1;

// EditArray tells the buttons apart by these ids alone. Append and insert both show "+", so the
// caption could not decide between them.
const char* const IdAddLast = "addLast";
const char* const IdAdd = "add";
const char* const IdDelete = "del";

// Carries a type into a generic lambda without constructing a value of it; the lambda reads it
// back as decltype(tag)::Type.
template <class T>
struct STypeTag
{
    using Type = T;
};

// Calls visit with the tag of the value type the grid edits under that
// registered name; false for any other name.
template <class F>
bool VisitValueType(const char* name, F&& visit)
{
    // The comparison is exact and case-sensitive. The visitor is instantiated for all eight types,
    // so its body has to compile for each of them, whichever one is chosen at run time.
    if (std::strcmp(name, "Bool") == 0)
        visit(STypeTag<bool>());
    else if (std::strcmp(name, "Int") == 0)
        visit(STypeTag<int>());
    else if (std::strcmp(name, "UInt") == 0)
        visit(STypeTag<unsigned int>());
    else if (std::strcmp(name, "Float") == 0)
        visit(STypeTag<float>());
    else if (std::strcmp(name, "String") == 0)
        visit(STypeTag<String>());
    else if (std::strcmp(name, "Vec2") == 0)
        visit(STypeTag<Vec2>());
    else if (std::strcmp(name, "Vec3") == 0)
        visit(STypeTag<Vec3>());
    else if (std::strcmp(name, "Vec4") == 0)
        visit(STypeTag<Vec4>());
    else
        return false;
    // True says only that the name was recognised, not that the visitor achieved anything.
    return true;
}

// The same for an array type: the name after its "@".
template <class F>
bool VisitArrayType(const String& name, F&& visit)
{
    const char* text = name.c_str();
    // "@Float" visits float. "@@Int" leaves "@Int", which matches nothing, and an empty name fails
    // the first test, so text + 1 is never read past the end.
    return text[0] == '@' && VisitValueType(text + 1, visit);
}

// An element row's caption: the index in decimal, written as wide digits
// (no conversion of a narrow text).
UniString ElementCaption(uint32_t index)
{
    // The largest index, 4294967295, has ten digits, so the digits and the terminator fit.
    wchar_t text[16];
    wchar_t* at = text + 15;
    *at = L'\0';
    // Digits are written from the last to the first: 120 stores 0, 2, then 1. Testing at the end
    // of the loop makes index 0 give "0" rather than an empty caption.
    do
    {
        *--at = static_cast<wchar_t>(L'0' + index % 10);
        index /= 10;
    } while (index != 0);
    return UniString(at);
}

bool IsReadOnly(const CProperty& property) { return (property.m_flags & PROPERTY_READ_ONLY) != 0; }

// An enumeration member's value by its size; 0 for another size.
uint32_t ReadEnumValue(const void* member, uint32_t size)
{
    // Values are widened without a sign, so a one-byte member holding -1 reads as 255. The copies
    // avoid relying on the member's alignment.
    switch (size)
    {
        case 1: return *static_cast<const uint8_t*>(member);
        case 2:
        {
            uint16_t value;
            std::memcpy(&value, member, 2);
            return value;
        }
        case 4:
        {
            uint32_t value;
            std::memcpy(&value, member, 4);
            return value;
        }
        default: return 0;
    }
}

// Nothing is written for another size than 1, 2 or 4.
void WriteEnumValue(void* member, uint32_t size, uint32_t value)
{
    // Has to accept the same sizes as ReadEnumValue. A narrower member keeps only the low bits:
    // 300 stored in one byte becomes 44.
    switch (size)
    {
        case 1: *static_cast<uint8_t*>(member) = static_cast<uint8_t>(value); break;
        case 2:
        {
            const uint16_t narrow = static_cast<uint16_t>(value);
            std::memcpy(member, &narrow, 2);
            break;
        }
        case 4: std::memcpy(member, &value, 4); break;
        default: break;
    }
}

// A push button of the rows, observed and recorded.
void AddButton(CUIItemObserver* observer, CUIContainerTree& tree, CUIControlProperties::TPropertyInfoMap& buttons,
               const wchar_t* caption, const char* id, int row, int column,
               const CUIControlProperties::SPropertyInfo& info)
{
    Ptr<CUIControlButton> button(new CUIControlButton(UniString(caption), false));
    button->SetObserver(observer);
    button->SetId(String(id));
    tree.AddRowItem(row, column, Ptr<CUIItem>(button), CellAlign);
    // The key is a bare address and keeps nothing alive. An entry that outlived its row could
    // match a later button created at the same address, which is why Fill clears the maps together
    // with the tree.
    buttons[button.Get()] = info;
}

// A new element in the element type's initial state (zero, or the empty
// String).
template <class T>
T InitialElement(const String& elementTypeName)
{
    // The braces already zero the value, so it is defined even when the class manager does not
    // know the type name.
    T value{};
    if (const IRTTIType* type = GClassManager.FindType(elementTypeName))
        type->InitializeValue(&value);
    return value;
}

// One button's edit of a typed array; an element index the array no longer
// has changes nothing.
template <class T>
void EditArray(TDynArray<T>& array, const String& id, int32_t elementIndex, const String& elementTypeName)
{
    // An index of -1 turns into a huge unsigned number here; the tests for elementIndex >= 0 below
    // keep it from being used.
    const uint32_t index = static_cast<uint32_t>(elementIndex);
    // Append ignores the index, which is -1 for its button. Insert also accepts the position just
    // past the end and delete does not: with three elements, insert takes 0 to 3 and delete 0 to
    // 2.
    if (id == String(IdAddLast))
    {
        array.Resize(array.Count() + 1);
        array.Back() = InitialElement<T>(elementTypeName);
    }
    else if (id == String(IdAdd) && elementIndex >= 0 && index <= array.Count())
        array.InsertAt(index, InitialElement<T>(elementTypeName));
    else if (id == String(IdDelete) && elementIndex >= 0 && index < array.Count())
        array.RemoveAt(index);
}
} // namespace

void AddRowButtons(CUIItemObserver* observer, Ptr<CUIContainerTree> tree,
                   CUIControlProperties::TPropertyInfoMap& buttons, unsigned propertyIndex, int elementIndex, int row)
{
    // Both buttons carry the same property and element; only their ids differ.
    const CUIControlProperties::SPropertyInfo info{static_cast<int32_t>(propertyIndex), elementIndex};
    AddButton(observer, *tree, buttons, L"+", IdAdd, row, InsertColumn, info);
    AddButton(observer, *tree, buttons, L"-", IdDelete, row, DeleteColumn, info);
}

CUIControlProperties::CUIControlProperties()
    : CUIContainerOrder(true)
    , CUIControl(ValueTypeNone)
    , m_tree(new CUIContainerTree())
{
    m_tree->m_treeObserver = this;
    Add(Ptr<CUIItem>(m_tree), UniString(), -1, CellAlign, true);
    // No object is set yet, so this only clears the tree and the maps.
    Fill();
}

void CUIControlProperties::SetObject(CObject* object)
{
    m_object = object;
    Fill();
}

// --- Building the rows ---

void CUIControlProperties::Fill()
{
    // All three are emptied before the early returns, so after a null object or one without a
    // property list no old control can still be looked up.
    m_tree->Clear();
    m_controls.Clear();
    m_buttons.Clear();
    if (!m_object)
        return;
    const TDynArray<CProperty>* properties = m_object->GetProperties();
    if (!properties)
        return;
    // The position in this list is what each control's record stores, and the edit handlers index
    // GetProperties() with it again. The list must therefore keep its order while the rows exist.
    for (uint32_t i = 0; i < properties->Count(); ++i)
        AddPropertyRows(i, (*properties)[i]);
}

void CUIControlProperties::AddPropertyRows(uint32_t index, const CProperty& property)
{
    // Added before the type is looked at, so a property with no editor still shows its name. The
    // parent -1 puts the row at the top level.
    const int row = m_tree->AddRow(UniString::FromString(property.m_name), -1);
    const IRTTIType& type = *property.m_type;
    if (type.IsArray())
    {
        AddArrayRows(index, property, row);
        return;
    }
    void* member = property.GetMember(m_object);
    const SPropertyInfo info{static_cast<int32_t>(index), -1};
    Ptr<CUIControl> control;
    // Stays true when the type is recognised but CreateControl returns null, so the pointer case
    // below is tried only for names outside the eight. The control is bound to the member's own
    // address and edits it in place.
    const bool known =
        VisitValueType(type.m_name.c_str(), [&](auto tag)
                       { control = CreateControl(property, static_cast<typename decltype(tag)::Type*>(member)); });
    // A pointer that points nowhere has nothing to edit.
    if (!known && std::strcmp(type.m_name.c_str(), "*Float") == 0)
        if (float* pointee = *static_cast<float**>(member))
            control = CreateControl(property, pointee);
    if (control)
        AddValueControl(control, row, info, IsReadOnly(property));
    if (type.IsEnum())
        AddEnumControl(index, property, row);
}

void CUIControlProperties::AddArrayRows(uint32_t index, const CProperty& property, int row)
{
    const bool readOnly = IsReadOnly(property);
    // A read-only array still lists its elements, but gets neither this button nor the insert and
    // delete buttons of the element rows.
    if (!readOnly)
        AddButton(this, *m_tree, m_buttons, L"+", IdAddLast, row, ValueColumn, SPropertyInfo{int32_t(index), -1});
    void* member = property.GetMember(m_object);
    // The result is ignored: an array of any other element type simply gets no element rows.
    VisitArrayType(property.m_type->m_name,
                   [&](auto tag)
                   {
                       using T = typename decltype(tag)::Type;
                       // Nothing but the registered name vouches for this cast: "@Float" has to be
                       // registered for a TDynArray<float> and nothing else.
                       TDynArray<T>& array = *static_cast<TDynArray<T>*>(member);
                       for (uint32_t j = 0; j < array.Count(); ++j)
                       {
                           const int elementRow = m_tree->AddRow(ElementCaption(j), row);
                           // The control is bound to the element inside the array's storage.
                           // Resizing can move that storage, so these controls do not outlast an
                           // array edit.
                           AddValueControl(CreateControl(property, &array[j]), elementRow,
                                           SPropertyInfo{int32_t(index), int32_t(j)}, readOnly);
                           if (!readOnly)
                               AddRowButtons(this, m_tree, m_buttons, index, int32_t(j), elementRow);
                       }
                   });
}

void CUIControlProperties::AddEnumControl(uint32_t index, const CProperty& property, int row)
{
    // The cast is valid only because AddPropertyRows tested IsEnum first.
    const CRTTIEnum& type = static_cast<const CRTTIEnum&>(*property.m_type);
    const uint32_t value = ReadEnumValue(property.GetMember(m_object), type.m_size);
    TDynArray<String> names;
    type.GetValues(names);
    // The combo box receives names only, not the member's address, so it cannot write the value
    // itself; OnControlValueChanged does that through UpdateEnum.
    AddValueControl(Ptr<CUIControl>(new CUIControlComboBox(names, type.GetString(value))), row,
                    SPropertyInfo{int32_t(index), -1}, IsReadOnly(property));
}

void CUIControlProperties::AddValueControl(const Ptr<CUIControl>& control, int row, const SPropertyInfo& info,
                                           bool readOnly)
{
    // A value with no control to edit it (a vector without the editor's
    // controls) leaves its cell empty.
    if (!control)
        return;
    control->SetReadOnly(readOnly);
    control->SetObserver(this);
    m_tree->AddRowItem(row, ValueColumn, Ptr<CUIItem>(control), CellAlign);
    // Recorded only for controls that were really added, so OnControlValueChanged ignores a sender
    // that is not in the map.
    m_controls[control.Get()] = info;
}

// --- Edits ---

void CUIControlProperties::OnControlValueChanged(Ptr<CUIControl> control)
{
    const TPropertyInfoMap::ElementType* entry = m_controls.Find(control.Get());
    if (!entry || !m_object)
        return;
    const SPropertyInfo info = entry->second;
    const CProperty& property = (*m_object->GetProperties())[uint32_t(info.propertyIndex)];
    // Other controls have already written through the address they were given. An enumeration is
    // written here, before the object is notified, so that the object sees the new value.
    if (property.m_type->IsEnum())
        UpdateEnum(property, control);
    // The address is the property's own: for an element it is the array, with the index telling
    // which element, and for a "*Float" it is the pointer rather than the float.
    m_object->OnPropertyChangedInEditor(property.GetMember(m_object), info.elementIndex);
}

void CUIControlProperties::UpdateEnum(const CProperty& property, Ptr<CUIControl> control)
{
    String name;
    control->GetValueToString(name, false);
    const CRTTIEnum& type = static_cast<const CRTTIEnum&>(*property.m_type);
    const auto* found = type.m_nameToValue.Find(name);
    // A name the enumeration does not know is written as 0.
    const uint32_t value = found == type.m_nameToValue.end() ? 0u : found->second;
    WriteEnumValue(property.GetMember(m_object), type.m_size, value);
}

void CUIControlProperties::OnControlClicked(Ptr<CUIControl> control)
{
    const TPropertyInfoMap::ElementType* entry = m_buttons.Find(control.Get());
    if (!entry || !m_object)
        return;
    const SPropertyInfo info = entry->second;
    const CProperty& property = (*m_object->GetProperties())[uint32_t(info.propertyIndex)];
    void* member = property.GetMember(m_object);
    const String& name = property.m_type->m_name;
    // Resolves the same name as AddArrayRows did, so the array is edited as the type its rows were
    // built with.
    VisitArrayType(name,
                   [&](auto tag)
                   {
                       using T = typename decltype(tag)::Type;
                       // Skipping the "@" gives the element type's name, which InitialElement
                       // looks up for a new element.
                       EditArray(*static_cast<TDynArray<T>*>(member), control->m_id, info.elementIndex,
                                 String(name.c_str() + 1));
                   });
    // Needed after each edit because indices and addresses shift: after deleting element 1 of
    // three, the former element 2 is element 1, yet its old buttons would still say 2. It also
    // runs when the edit changed nothing.
    Fill();
}

// --- Item operations ---

void CUIControlProperties::Destroy()
{
    CUIContainerOrder::Destroy();
    CUIItem::Destroy();
    m_tree->Destroy();
}

String CUIControlProperties::GetControlType() { return GUIControlTypeProperties; }

void CUIControlProperties::OnReadOnlyChanged() { m_tree->SetReadOnly(m_readOnly); }
