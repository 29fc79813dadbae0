// The property grid's rebuild: Fill over an object of 200 properties (float,
// int, bool and String in turn) and a 100-element float array, against a
// plain loop creating the same controls and buttons, bound to the same
// values, into an array. Both are checked to make as many controls showing
// the same values, then run interleaved (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/RTTIObject.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlProperties.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// The fixture describes one object through a hand-built property table, then makes its editing
// controls twice: Subject hands the object to the property grid, and Peer creates and binds them
// directly. Both sides read the same members, so the values shown can be compared. Same relies on
// the order in which the properties were added, with the first float at the front and the array at
// the end. Each side has to run once before Same has anything to compare.
constexpr int Members = 50; // of each of the four types
constexpr uint32_t Elements = 100;

// The property table belongs to the instance rather than to the class, so the fixture can fill it
// at run time. Its entries hold offsets into this object, which ties them to the member layout
// below.
class CWideObject final : public CObject
{
public:
    const char* GetClassName() const override { return "CWideObject"; }
    const TDynArray<CProperty>* GetProperties() const override { return &m_properties; }

    float m_floats[Members] = {};
    int m_ints[Members] = {};
    bool m_bools[Members] = {};
    String m_strings[Members];
    TDynArray<float> m_array;
    TDynArray<CProperty> m_properties;
};

struct SPropertiesBench
{
    SPropertiesBench()
    {
        // Has to precede AddProperty, which looks its types up in the class manager.
        GClassManager.Init();
        const char* types[] = {"Float", "Int", "Bool", "String"};
        for (int i = 0; i < Members; ++i)
        {
            // Values differ by index so that a wrong binding shows: i = 3 gives 3.5, -3, false and
            // "value 3".
            m_object.m_floats[i] = float(i) + 0.5f;
            m_object.m_ints[i] = -i;
            m_object.m_bools[i] = i % 2 == 0;
            m_object.m_strings[i] = String(("value " + std::to_string(i)).c_str());
            // The order must match types[], since t picks the type from one array and the address
            // from the other.
            void* members[] = {&m_object.m_floats[i], &m_object.m_ints[i], &m_object.m_bools[i],
                               &m_object.m_strings[i]};
            // Names run from p0 to p199; the String of i = 49 is 49 * 4 + 3 = 199.
            for (int t = 0; t < 4; ++t)
                AddProperty(types[t], ("p" + std::to_string(i * 4 + t)).c_str(), members[t]);
        }
        for (uint32_t j = 0; j < Elements; ++j)
            m_object.m_array.PushBack(float(j));
        // Added last, so that Same can reach the array through the last top row.
        AddProperty("@Float", "array", &m_object.m_array);
        m_grid = new CUIControlProperties();
    }
    ~SPropertiesBench()
    {
        // The grid lets go of the object before it is destroyed. All of this is done by hand
        // because members are destroyed only after this body, and by then the class manager, where
        // the properties' types were found, is already shut down.
        m_grid->SetObject(nullptr);
        m_grid->Destroy();
        m_grid = nullptr;
        m_peer.clear();
        m_object.m_properties.Clear();
        GClassManager.Shutdown();
    }

    void AddProperty(const char* type, const char* name, void* member)
    {
        m_object.m_properties.PushBack(CProperty());
        // The property takes the member's distance in bytes from the start of the object, not its
        // address, so the member must lie inside m_object.
        m_object.m_properties.Back().Set(
            GClassManager.FindType(String(type)), String(name),
            static_cast<unsigned long long>(static_cast<char*>(member) - reinterpret_cast<char*>(&m_object)), nullptr,
            0);
    }

    void Subject() { m_grid->SetObject(&m_object); }

    // The same controls, bound and observed, with the grid's buttons.
    void Peer()
    {
        // Dropping the previous run's controls is part of the peer's timed work.
        m_peer.clear();
        for (int i = 0; i < Members; ++i)
        {
            Ptr<CUIControl> number(new CUIControlLineEdit(CUIControl::VALUE_TYPE_FLOAT, -1, -1));
            number->Bind(&m_object.m_floats[i]);
            Ptr<CUIControl> whole(new CUIControlLineEdit(CUIControl::VALUE_TYPE_INT, -1, -1));
            whole->Bind(&m_object.m_ints[i]);
            Ptr<CUIControl> box(new CUIControlCheckBox(false));
            box->Bind(&m_object.m_bools[i]);
            Ptr<CUIControl> text(new CUIControlLineEdit(UniString(), -1));
            text->Bind(&m_object.m_strings[i]);
            // Same order as the properties, which puts the control of p0 at m_peer[0].
            for (const Ptr<CUIControl>& control : {number, whole, box, text})
            {
                control->SetReadOnly(false);
                control->SetObserver(&m_observer);
                m_peer.push_back(control);
            }
        }
        // One button for the array as a whole. Together with the 200 plain controls and three
        // entries per element this makes 200 + 1 + 300 = 501.
        Button(L"+", "addLast");
        for (uint32_t j = 0; j < Elements; ++j)
        {
            Ptr<CUIControl> element(new CUIControlLineEdit(CUIControl::VALUE_TYPE_FLOAT, -1, -1));
            // Binds to the element's address in the array's storage, so the array must not grow
            // while these controls are in use.
            element->Bind(&m_object.m_array[j]);
            element->SetObserver(&m_observer);
            m_peer.push_back(element);
            Button(L"+", "add");
            Button(L"-", "del");
        }
    }
    void Button(const wchar_t* caption, const char* id)
    {
        Ptr<CUIControl> button(new CUIControlButton(UniString(caption), false));
        button->SetObserver(&m_observer);
        button->SetId(String(id));
        m_peer.push_back(button);
    }

    // As many controls, and the first and last values shown alike.
    bool Same() const
    {
        // The grid keeps controls and buttons apart while m_peer mixes them, hence the sum.
        const uint32_t made = m_grid->m_controls.Count() + m_grid->m_buttons.Count();
        if (made != m_peer.size())
            return false;
        CUIContainerTree& tree = *m_grid->m_tree;
        const int32_t first = tree.m_topRows[0];
        // The array's row is the last at the top level, and its last child is element 99.
        const int32_t lastElement = tree.GetItemChildren(tree.m_topRows.Back()).Back();
        // Column 1 holds the value's control; if the item there is of another type the cast gives
        // null and the check fails.
        auto* firstControl = dynamic_cast<CUIControl*>(tree.GetItem(first, 1).Get());
        auto* lastControl = dynamic_cast<CUIControl*>(tree.GetItem(lastElement, 1).Get());
        // Each element pushes its line edit, then "+" and "-", so the last value sits third from
        // the end, at 498 of 501.
        return firstControl && lastControl && firstControl->GetAsString() == m_peer[0]->GetAsString() &&
               lastControl->GetAsString() == m_peer[m_peer.size() - 3]->GetAsString();
    }

    CWideObject m_object;
    Ptr<CUIControlProperties> m_grid;
    CUIItemObserver m_observer;
    std::vector<Ptr<CUIControl>> m_peer;
};

void BM_PropertyGridFill(benchmark::State& state)
{
    SPropertiesBench bench;
    // Both sides run once untimed, because Same reads the grid's rows and m_peer, which are empty
    // until then.
    bench.Subject();
    bench.Peer();
    if (!PeerPair::SameResult(state, bench.Same(),
                              std::to_string(bench.m_grid->m_controls.Count() + bench.m_grid->m_buttons.Count()) +
                                  " controls against " + std::to_string(bench.m_peer.size())))
        return;
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Peer(); }, 10);
}
BENCHMARK(BM_PropertyGridFill);
} // namespace
