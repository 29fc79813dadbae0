// The vector control: its component count and cell labels, binding to a
// Vec2, Vec3 or Vec4 (or its own value), Copy and Paste through the UI
// clipboard (the source's kind kept, a paste of another kind writing
// nothing), the paste button following the clipboard from the delivery of
// the control's registration, and read-only.
#include "core/messaging/EventManager.h"
#include "engine/editor/UIControlVector.h"
#include "engine/ui/UIFormsManager.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts the clipboard notices it hears.
class CHearingVector : public CUIControlVector
{
public:
    using CUIControlVector::CUIControlVector;
    void OnClipboardDataChanged(Ptr<CUIClipboardData> data) override
    {
        ++m_heard;
        CUIControlVector::OnClipboardDataChanged(data);
    }
    int m_heard = 0;
};

class UIControlVector : public UICompositeFixture
{
protected:
    void TearDown() override
    {
        for (const Ptr<CHearingVector>& control : m_controls)
            control->Destroy();
        m_controls.clear();
        GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>());
        // The bus forgets the destroyed controls' addresses at its next
        // tick; until then it would drop a registration from a new control
        // at one of them.
        GEventManager.Tick();
        UICompositeFixture::TearDown();
    }
    // Registered with the clipboard (the bus delivered), observed by the
    // counter.
    Ptr<CHearingVector> Make(int count, bool sliders = false, const Vec2* ranges = nullptr)
    {
        Ptr<CHearingVector> control(new CHearingVector(count, 6, false, -1, true, sliders, ranges));
        control->SetObserver(&m_counter);
        m_controls.push_back(control);
        GEventManager.Tick();
        return control;
    }
    static CUIClipboardDataVector* Clipboard()
    {
        const Ptr<CUIClipboardData>& data = GUIFormsManager.m_clipboardData;
        return data && data->GetDataType() == "Vector" ? static_cast<CUIClipboardDataVector*>(data.Get()) : nullptr;
    }
    static std::string Label(CUIControlVector& control, const Ptr<CUIItem>& cell)
    {
        return String::FromLocString(control.m_childExtraInfo[cell].m_label).c_str();
    }
    static std::vector<std::string> Shown(CUIControlVector& control)
    {
        std::vector<std::string> shown;
        for (const Ptr<CUIControlLineEdit>& edit : control.m_edits)
            shown.push_back(edit->GetAsSimpleString().c_str());
        return shown;
    }

    std::vector<Ptr<CHearingVector>> m_controls;
};

TEST_F(UIControlVector, TheCountIsClampedAndEachComponentIsALabelledFloatEdit)
{
    struct SCase
    {
        int asked;
        std::vector<std::string> labels;
    };
    const SCase cases[] = {
        {1, {"X", "Y"}}, {2, {"X", "Y"}}, {3, {"X", "Y", "Z"}}, {4, {"X", "Y", "Z", "W"}}, {7, {"X", "Y", "Z", "W"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.asked);
        Ptr<CHearingVector> control = Make(c.asked);
        ASSERT_EQ(control->m_count, int(c.labels.size()));
        ASSERT_EQ(control->m_edits.Count(), c.labels.size());
        std::vector<std::string> labels;
        for (const Ptr<CUIControlLineEdit>& edit : control->m_edits)
        {
            EXPECT_TRUE(edit->m_floatValue);
            labels.push_back(Label(*control, Ptr<CUIItem>(edit)));
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_TRUE(control->m_rows.Empty());
        EXPECT_TRUE(control->m_pasteButton->m_readOnly) << "no vector on the clipboard";
        EXPECT_FALSE(control->m_copyButton->m_readOnly);
        EXPECT_EQ(control->m_copyButton->m_hint, UniString(L"Copy"));
        EXPECT_EQ(control->m_pasteButton->m_hint, UniString(L"Paste"));
        EXPECT_STREQ(control->GetClassName(), "CUIControlVector");
        EXPECT_EQ(control->GetControlType(), String("controlVector"));
    }
}

TEST_F(UIControlVector, SlidersShareTheirRowWithTheEditAndTheRange)
{
    const Vec2 ranges[] = {Vec2(-10, 10), Vec2(0, 5), Vec2(1, 2)};
    Ptr<CHearingVector> control = Make(3, true, ranges);
    ASSERT_EQ(control->m_rows.Count(), 3u);
    ASSERT_EQ(control->m_sliders.Count(), 3u);
    Vec3 bound(4, 2.5f, 1.5f);
    control->Bind(&bound);
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(control->m_edits[i]->m_parent, Ptr<CUIItem>(control->m_rows[i]));
        EXPECT_EQ(control->m_sliders[i]->m_parent, Ptr<CUIItem>(control->m_rows[i]));
        EXPECT_EQ(control->m_sliders[i]->m_min, ranges[i].x);
        EXPECT_EQ(control->m_sliders[i]->m_max, ranges[i].y);
        EXPECT_EQ(control->m_sliders[i]->m_floatValue, &bound.x + i);
    }
    control->SetLabels(UniString(L"a"), UniString(L"b"), UniString(L"c"), UniString(L"d"));
    EXPECT_EQ(Label(*control, Ptr<CUIItem>(control->m_rows[2])), "c");

    Ptr<CHearingVector> plain = Make(2);
    plain->SetLabels(UniString(L"u"), UniString(L"v"), UniString(L"s"), UniString(L"t"));
    EXPECT_EQ(Label(*plain, Ptr<CUIItem>(plain->m_edits[0])), "u");
    EXPECT_EQ(Label(*plain, Ptr<CUIItem>(plain->m_edits[1])), "v");
    EXPECT_EQ(plain->m_childExtraInfo.Count(), 4u) << "two edits and the two buttons, nothing else labelled";
}

TEST_F(UIControlVector, BindingShowsTheBoundComponentsAndAShortVectorShowsZeros)
{
    Vec4 four(1, 2, 3, 4);
    Ptr<CHearingVector> two = Make(2);
    two->Bind(&four);
    EXPECT_EQ(Shown(*two), (std::vector<std::string>{"1", "2"})) << "z and w ignored";

    Vec2 pair(5, 6);
    Ptr<CHearingVector> wide = Make(4);
    wide->Bind(&pair);
    EXPECT_EQ(Shown(*wide), (std::vector<std::string>{"5", "6", "0", "0"}));
    wide->m_edits[1]->SetValue(UniString(L"7.5"));
    EXPECT_EQ(pair.y, 7.5f);
    EXPECT_EQ(m_counter.m_changes, 1) << "an edit is told with the vector as the control";
}

TEST_F(UIControlVector, CopyKeepsTheSourcesKindAndPasteWritesOnlyIntoTheSameKind)
{
    Vec3 source(1, 2, 3);
    Ptr<CHearingVector> from = Make(3);
    from->Bind(&source);
    from->m_copyButton->Clicked();
    CUIClipboardDataVector* data = Clipboard();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetDataType(), String("Vector"));
    EXPECT_STREQ(data->GetClassName(), "CUIClipboardData");
    EXPECT_EQ(Vec4(data->x, data->y, data->z, data->w), Vec4(1, 2, 3, 0));
    EXPECT_EQ(data->m_count, 3);
    EXPECT_EQ(m_counter.m_changes, 0) << "Copy tells no observer";
    EXPECT_FALSE(from->m_pasteButton->m_readOnly) << "the clipboard holds a vector";

    // Into another kind: nothing written, the observers still told.
    Vec2 pair(7, 8);
    Ptr<CHearingVector> two = Make(2);
    two->Bind(&pair);
    Ptr<CHearingVector> own = Make(4);
    own->m_ownValue = Vec4(9, 9, 9, 9);
    for (CHearingVector* target : {two.Get(), own.Get()})
        target->m_pasteButton->Clicked();
    EXPECT_EQ(pair, Vec2(7, 8));
    EXPECT_EQ(own->m_ownValue, Vec4(9, 9, 9, 9));
    EXPECT_EQ(m_counter.m_changes, 2);

    Vec3 same(0, 0, 0);
    Ptr<CHearingVector> three = Make(3, true);
    three->Bind(&same);
    three->m_pasteButton->Clicked();
    EXPECT_EQ(same, source);
    EXPECT_EQ(m_counter.m_changes, 3);
}

TEST_F(UIControlVector, AnUnboundControlCopiesItsOwnFourValues)
{
    Ptr<CHearingVector> control = Make(2);
    control->m_ownValue = Vec4(1, 2, 3, 4);
    control->m_copyButton->Clicked();
    ASSERT_NE(Clipboard(), nullptr);
    EXPECT_EQ(Vec4(Clipboard()->x, Clipboard()->y, Clipboard()->z, Clipboard()->w), Vec4(1, 2, 3, 4));
    EXPECT_EQ(Clipboard()->m_count, 4);

    // Pasted back into the same control's own value.
    control->m_ownValue = Vec4(0, 0, 0, 0);
    control->m_pasteButton->Clicked();
    EXPECT_EQ(control->m_ownValue, Vec4(1, 2, 3, 4));
}

TEST_F(UIControlVector, ThePasteButtonFollowsTheClipboard)
{
    Ptr<CHearingVector> first = Make(3);
    Ptr<CHearingVector> second = Make(2);
    Ptr<CUIClipboardData> data(new CUIClipboardDataVector);
    GUIFormsManager.SetClipboardData(data);
    EXPECT_FALSE(first->m_pasteButton->m_readOnly);
    EXPECT_FALSE(second->m_pasteButton->m_readOnly);
    const int heard = first->m_heard;
    GUIFormsManager.SetClipboardData(data);
    EXPECT_EQ(first->m_heard, heard) << "the same data again tells nobody";

    GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>());
    EXPECT_TRUE(first->m_pasteButton->m_readOnly);
    EXPECT_TRUE(second->m_pasteButton->m_readOnly);

    // A paste with nothing on the clipboard makes the button read-only and
    // still tells the observers.
    second->m_pasteButton->SetReadOnly(false);
    second->OnControlValueChanged(Ptr<CUIControl>(second->m_pasteButton));
    EXPECT_TRUE(second->m_pasteButton->m_readOnly);
    EXPECT_EQ(m_counter.m_changes, 1);
}

TEST_F(UIControlVector, ANewControlHearsTheClipboardOnlyWhenItsRegistrationIsDelivered)
{
    GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>(new CUIClipboardDataVector));
    Ptr<CHearingVector> late(new CHearingVector(2, 6, false, -1, true, false, nullptr));
    Ptr<CHearingVector> gone(new CHearingVector(2, 6, false, -1, true, false, nullptr));
    EXPECT_TRUE(late->m_pasteButton->m_readOnly) << "before the delivery";
    gone->Destroy();
    GEventManager.Tick();
    EXPECT_EQ(late->m_heard, 1);
    EXPECT_FALSE(late->m_pasteButton->m_readOnly);
    EXPECT_EQ(gone->m_heard, 0) << "destroyed before the delivery: never told";
    GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>());
    EXPECT_EQ(gone->m_heard, 0);
    late->Destroy();
    GEventManager.Tick();
}

TEST_F(UIControlVector, ReadOnlyReachesEditsAndSlidersAndTheLabelColoursButNotTheButtons)
{
    Ptr<CHearingVector> control = Make(2, true);
    Frame(*control);
    GUIFormsManager.SetClipboardData(Ptr<CUIClipboardData>(new CUIClipboardDataVector));
    struct SCase
    {
        bool readOnly;
        unsigned first, second;
    };
    const SCase cases[] = {
        {true, PrimaryRO, 0xB3888888u}, // alpha 255 x 0.7 + 0.5 = 179
        {false, Primary, 0xB3FFFFFFu},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.readOnly);
        control->SetReadOnly(c.readOnly);
        for (uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(control->m_edits[i]->m_readOnly, c.readOnly);
            EXPECT_EQ(control->m_sliders[i]->m_readOnly, c.readOnly);
        }
        EXPECT_FALSE(control->m_copyButton->m_readOnly);
        EXPECT_FALSE(control->m_pasteButton->m_readOnly);
        control->SetNewVersion();
        Frame(*control);
        EXPECT_EQ(control->m_colorPrimary, c.first);
        EXPECT_EQ(control->m_colorPrimaryReadOnly, c.second);
    }
}

TEST_F(UIControlVector, TheHintGoesToEveryEditOnly)
{
    Ptr<CHearingVector> control = Make(3, true);
    control->m_hint = UniString(L"Offset");
    control->OnHintSet();
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(control->m_edits[i]->m_hint, UniString(L"Offset"));
        EXPECT_TRUE(control->m_sliders[i]->m_hint.IsEmpty());
    }
    EXPECT_EQ(control->m_copyButton->m_hint, UniString(L"Copy"));
}
} // namespace
