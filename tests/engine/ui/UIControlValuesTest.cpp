// The control's values: the setters' conversions by control type, texts
// read as numbers, mirrors bound beside the own type, the bound String,
// unbinding, the getters' sources, change detection and the observers'
// round.
#include "engine/ui/UIControl.h"
#include "engine/ui/UIItemObserver.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using UIControlValues = TUIFixture<>;

class CValueControl : public CUIControl
{
public:
    explicit CValueControl(EValueType type)
        : CUIControl(type)
    {
    }
    String GetControlType() override { return String(); }
    void OnBind(EValueType type) override
    {
        m_binds.push_back(type);
        CUIControl::OnBind(type);
    }
    std::vector<EValueType> m_binds;
};

class CChangeCounter : public CUIItemObserver
{
public:
    void OnControlValueChanged(Ptr<CUIControl> control) override
    {
        ++m_changes;
        if (m_onChange)
            m_onChange(control);
    }
    int m_changes = 0;
    std::function<void(Ptr<CUIControl>)> m_onChange;
};

struct SValue
{
    explicit SValue(CUIControl::EValueType type)
        : control(new CValueControl(type))
    {
        control->SetObserver(&counter);
    }
    Ptr<CValueControl> control;
    CChangeCounter counter;
};

std::string Text(CUIControl& control) { return control.GetAsSimpleString().c_str(); }

TEST_F(UIControlValues, SettersConvertToTheControlType)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* what;
        CUIControl::EValueType type;
        std::function<bool(CUIControl&)> set;
        const char* stored;
    };
    const SCase cases[] = {
        {"int 2.5 rounds up", CUIControl::VALUE_TYPE_INT, [](CUIControl& c) { return c.SetValue(2.5f); }, "3"},
        {"int -2.5 toward zero", CUIControl::VALUE_TYPE_INT, [](CUIControl& c) { return c.SetValue(-2.5f); }, "-2"},
        {"int -3.7", CUIControl::VALUE_TYPE_INT, [](CUIControl& c) { return c.SetValue(-3.7f); }, "-3"},
        {"int NaN", CUIControl::VALUE_TYPE_INT, [&](CUIControl& c) { return c.SetValue(nan) || true; }, "0"},
        {"int 1e10 saturates", CUIControl::VALUE_TYPE_INT, [](CUIControl& c) { return c.SetValue(1e10f); },
         "2147483647"},
        {"int -1e10 saturates", CUIControl::VALUE_TYPE_INT, [](CUIControl& c) { return c.SetValue(-1e10f); },
         "-2147483648"},
        {"unsigned -2.5", CUIControl::VALUE_TYPE_UINT, [](CUIControl& c) { return c.SetValue(-2.5f) || true; }, "0"},
        {"unsigned 1e10 saturates", CUIControl::VALUE_TYPE_UINT, [](CUIControl& c) { return c.SetValue(1e10f); },
         "4294967295"},
        {"unsigned of a negative int", CUIControl::VALUE_TYPE_UINT,
         [](CUIControl& c) { return c.SetValue(int32_t(-5)) || true; }, "0"},
        {"int of an unsigned keeps the bits", CUIControl::VALUE_TYPE_INT,
         [](CUIControl& c) { return c.SetValue(uint32_t(4294967295u)); }, "-1"},
        {"string of true", CUIControl::VALUE_TYPE_STRING, [](CUIControl& c) { return c.SetValue(true); }, "1"},
        {"string of 0.1", CUIControl::VALUE_TYPE_STRING, [](CUIControl& c) { return c.SetValue(0.1f); }, "0.1"},
        {"string of 1234567", CUIControl::VALUE_TYPE_STRING, [](CUIControl& c) { return c.SetValue(1234567.0f); },
         "1.23457e+06"},
        {"string of -7", CUIControl::VALUE_TYPE_STRING, [](CUIControl& c) { return c.SetValue(int32_t(-7)); }, "-7"},
        {"float of true", CUIControl::VALUE_TYPE_FLOAT, [](CUIControl& c) { return c.SetValue(true); }, "1"},
        {"bool of NaN", CUIControl::VALUE_TYPE_BOOL, [&](CUIControl& c) { return c.SetValue(nan); }, "1"},
        {"bool of 0.0", CUIControl::VALUE_TYPE_BOOL, [](CUIControl& c) { return c.SetValue(0.0f) || true; }, "0"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SValue v(c.type);
        EXPECT_TRUE(c.set(*v.control));
        EXPECT_EQ(Text(*v.control), c.stored);
    }
}

TEST_F(UIControlValues, TextsReadAsNumbersAndBools)
{
    struct SCase
    {
        CUIControl::EValueType type;
        const wchar_t* text;
        const char* stored;
    };
    const SCase cases[] = {
        {CUIControl::VALUE_TYPE_INT, L"12abc", "12"},
        {CUIControl::VALUE_TYPE_UINT, L"12abc", "12"},
        {CUIControl::VALUE_TYPE_INT, L"abc", "0"},
        {CUIControl::VALUE_TYPE_INT, L"99999999999", "2147483647"},
        {CUIControl::VALUE_TYPE_INT, L"-99999999999", "-2147483648"},
        {CUIControl::VALUE_TYPE_INT, L"-2147483648", "-2147483648"},
        {CUIControl::VALUE_TYPE_UINT, L"-2147483648", "2147483648"},
        {CUIControl::VALUE_TYPE_UINT, L"-99999999999", "2147483648"},
        {CUIControl::VALUE_TYPE_UINT, L"-1", "4294967295"},
        {CUIControl::VALUE_TYPE_BOOL, L" 0", "1"},
        {CUIControl::VALUE_TYPE_BOOL, L"00", "1"},
        {CUIControl::VALUE_TYPE_BOOL, L"0", "0"},
        {CUIControl::VALUE_TYPE_BOOL, L"", "0"},
        {CUIControl::VALUE_TYPE_FLOAT, L" 2.5x", "2.5"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(String::FromLocString(c.text).c_str());
        SValue v(c.type);
        // Start away from the expected value so that the parse is seen.
        v.control->SetValue(UniString(L"7"));
        v.control->SetValue(UniString(c.text));
        EXPECT_EQ(Text(*v.control), c.stored);
    }
}

TEST_F(UIControlValues, ABoundMirrorIsPulledAtOnceAndWrittenOnEachChange)
{
    SValue v(CUIControl::VALUE_TYPE_FLOAT);
    v.control->SetValue(1.5f);
    int32_t mirror = 7;
    v.control->Bind(&mirror);
    EXPECT_EQ(v.control->m_ownFloat, 7.0f) << "pulled by the bind";
    EXPECT_EQ(v.control->m_binds.back(), CUIControl::VALUE_TYPE_INT);
    EXPECT_TRUE(v.control->SetValue(2.4f));
    EXPECT_EQ(mirror, 2);
    mirror = 9;
    v.control->RefreshValue();
    EXPECT_EQ(v.control->m_ownFloat, 9.0f) << "changed elsewhere, shown at the next refresh";

    const int before = v.counter.m_changes;
    v.control->UnBind(true);
    EXPECT_EQ(v.control->m_floatValue, &v.control->m_ownFloat);
    EXPECT_EQ(v.control->m_intValue, nullptr);
    EXPECT_EQ(v.control->m_binds.back(), CUIControl::VALUE_TYPE_FLOAT);
    EXPECT_EQ(v.counter.m_changes, before) << "refreshing notifies nobody";

    float own = 5.0f;
    v.control->Bind(&own);
    EXPECT_TRUE(v.control->SetValue(6.0f));
    EXPECT_EQ(own, 6.0f) << "a variable of the own type is the value";
    v.control->UnBind(true);
    EXPECT_EQ(v.control->m_ownFloat, 9.0f) << "back to the own storage as it was";
}

TEST_F(UIControlValues, ABoundStringMirrorsTheTextAndReceivesItsEightBitForm)
{
    SValue v(CUIControl::VALUE_TYPE_STRING);
    String setting("maps/first");
    v.control->Bind(&setting);
    EXPECT_EQ(v.control->GetAsString(), UniString(L"maps/first"));
    EXPECT_TRUE(v.control->m_binds.empty()) << "no OnBind";
    EXPECT_TRUE(v.control->SetValueToString(UniString(L"maps/second")));
    EXPECT_EQ(setting, String("maps/second"));
    v.control->RawSetString(UniString(L"typed"));
    EXPECT_EQ(setting, String("typed"));
    v.control->InitLocString(UniString(L"initial"));
    EXPECT_EQ(setting, String("initial"));
    EXPECT_EQ(v.counter.m_changes, 1) << "only SetValueToString notifies";
    setting = String("elsewhere");
    EXPECT_EQ(v.control->GetAsString(), UniString(L"initial")) << "read only at the bind";
    v.control->UnBind(true);
    EXPECT_EQ(v.control->m_boundString, &setting) << "a string control keeps its String";
}

TEST_F(UIControlValues, TheSameValueTwiceNotifiesOnceButNotANumberAlwaysStores)
{
    SValue integer(CUIControl::VALUE_TYPE_INT);
    EXPECT_TRUE(integer.control->SetValue(int32_t(4)));
    EXPECT_FALSE(integer.control->SetValue(int32_t(4)));
    EXPECT_FALSE(integer.control->SetValue(4.2f)) << "compared after the conversion";
    EXPECT_EQ(integer.counter.m_changes, 1);

    SValue real(CUIControl::VALUE_TYPE_FLOAT);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(real.control->SetValue(nan));
    EXPECT_TRUE(real.control->SetValue(nan));
    EXPECT_EQ(real.counter.m_changes, 2);
    EXPECT_TRUE(std::isnan(real.control->m_ownFloat));
    EXPECT_FALSE(real.control->SetValueToInt(1)) << "no int storage";
}

TEST_F(UIControlValues, GettersReadTheOwnTypeFirstUnlessAskedForTheOthers)
{
    SValue v(CUIControl::VALUE_TYPE_INT);
    v.control->SetValue(int32_t(3));
    int32_t out = -1;
    EXPECT_FALSE(v.control->GetValueToInt(out, true)) << "no mirror to read";
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(v.control->GetValueToInt(out, false));
    EXPECT_EQ(out, 3);
    float asFloat = 0.0f;
    EXPECT_TRUE(v.control->GetValueToFloat(asFloat, false));
    EXPECT_EQ(asFloat, 3.0f);
    bool mirror = false;
    v.control->Bind(&mirror);
    EXPECT_TRUE(v.control->GetValueToInt(out, true));
    EXPECT_EQ(out, 0) << "from the bool mirror";
}

TEST_F(UIControlValues, AnObserverAddedWhileNotifiedIsToldInTheSameRound)
{
    SValue v(CUIControl::VALUE_TYPE_INT);
    CChangeCounter late;
    v.counter.m_onChange = [&](Ptr<CUIControl> control) { control->SetObserver(&late); };
    v.control->SetValue(int32_t(1));
    EXPECT_EQ(v.counter.m_changes, 1);
    EXPECT_EQ(late.m_changes, 1);
}
} // namespace
