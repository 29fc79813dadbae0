#pragma once
// What the composite editor controls' tests share: the value controls'
// fixture with a composite laid out and drawn at a known place, and an
// observer that records which control each value notice names.

#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIItem.h"
#include "engine/ui/UIItemObserver.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <vector>

class CNoticeRecorder : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override { m_controls.push_back(control.Get()); }
    std::vector<const CUIControl*> m_controls;
};

class UICompositeFixture : public UIValueControlFixture
{
protected:
    static constexpr float X = 100, Y = 100, W = 300, H = 30;

    // Both layout passes, then one frame's drawing at (X, Y).
    void Frame(CUIItem& item, Vec2 size = Vec2(W, H))
    {
        item.PrecalculateSize();
        item.Precalculate(size);
        StartFrame();
        item.Render(Vec2(X, Y), size, nullptr);
    }
    // A path chooser given the value and drawn: its path field shows shown,
    // and the display alone leaves the value as it was.
    template <class TChooser>
    void ExpectShownKeepingTheValue(TChooser& chooser, CUIControl& field, const char* value, const char* shown)
    {
        chooser.RawSetString(UniString::FromString(String(value)));
        Frame(chooser);
        EXPECT_STREQ(field.GetAsSimpleString().c_str(), shown);
        EXPECT_STREQ(chooser.GetAsSimpleString().c_str(), value) << "the display alone keeps the value";
    }
    // A chooser without a history: its plain path field stays read-only
    // through read-only and back, and a change of it is ignored.
    template <class TChooser>
    void ExpectAReadOnlyPlainField(TChooser& chooser, const Ptr<CUIControl>& field)
    {
        ASSERT_NE(dynamic_cast<CUIControlLineEdit*>(field.Get()), nullptr);
        EXPECT_TRUE(field->m_readOnly);
        chooser.SetReadOnly(true);
        chooser.SetReadOnly(false);
        EXPECT_TRUE(field->m_readOnly);
        const int before = m_counter.m_changes;
        chooser.SetObserver(&m_counter);
        field->SetValue(UniString(L"typed"));
        chooser.OnControlValueChanged(field);
        EXPECT_EQ(m_counter.m_changes, before) << "the field's changes are ignored";
        EXPECT_TRUE(chooser.GetAsString().IsEmpty());
    }
    // A child's point in its parent's own frame, from the last drawing.
    static Vec2 InParent(const CUIItem& parent, const CUIItem& child, Vec2 point)
    {
        return child.m_renderPosition - parent.m_renderPosition + point;
    }
};
