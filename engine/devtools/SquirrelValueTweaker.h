#pragma once
// The script value tweaker: a script publishes a number or a vector under a
// name, and the developer edits it live in the window "Squirrel
// tweakables", one row (a line edit, a line edit with slider, or a vector
// control captioned with the name) per value. Each edit stores the value
// and calls the script function given with it; the script reads the value
// back by name and removes the row again. The script host makes one tweaker
// on first request and deletes it before the VM closes (its installed
// maker, IValueTweakerMaker).
//
// Rows are found by whole-name equality. Building a row calls no callback;
// each change a row reports calls it once. A tweaker that goes takes itself
// off every row's observers and destroys its window, so no later click
// reaches it and no orphan window stays on screen.
//
// Failure: a value of an unknown type logs "CSquirrelValueTweaker::TweakVar
// error!\n" and adds no row; a failing callback is logged by the script host
// and the stored value stays.
// Threads: main thread only (the VM's, which is the UI's).

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/ui/UIItemObserver.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CUIControl;
class CUIWindow;

// One tweakable value: name, type, value, optional range and the callback.
// The first value word is shared by the integer and the float: reading it as
// the other type gives the same bits, not a converted number.
class CSquirrelVar
{
public:
    enum EType : int32_t
    {
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_VECTOR = 3,
    };

    CSquirrelVar() = default;
    CSquirrelVar(const String& name, int32_t value, const CScriptObject& callback);
    CSquirrelVar(const String& name, float value, const CScriptObject& callback);
    CSquirrelVar(const String& name, const Vec3& value, const CScriptObject& callback);
    CSquirrelVar(const String& name, int32_t value, int32_t minimum, int32_t maximum, const CScriptObject& callback);
    CSquirrelVar(const String& name, float value, float minimum, float maximum, const CScriptObject& callback);
    // The one range applies to every component.
    CSquirrelVar(const String& name, const Vec3& value, float minimum, float maximum, const CScriptObject& callback);

    float GetFloat() const;
    int32_t GetInt() const;
    Vec3 GetVec() const;
    // Minimum and maximum read as the type's numbers (floats for vectors).
    float GetMinimum() const;
    float GetMaximum() const;

    // Stores the value, then calls the callback once with the root table as
    // `this` and the value (a vector as three floats); the result is not used.
    void Set(float value);
    void Set(int32_t value);
    void Set(const Vec3& value);
    // New type, value and callback; the name and the range stay.
    void InitFloat(float value, const CScriptObject& callback);
    void InitInt(int32_t value, const CScriptObject& callback);
    void InitVec(const Vec3& value, const CScriptObject& callback);

    String m_name;
    int32_t m_type = TYPE_INT;
    uint32_t m_value[3] = {0, 0, 0};
    bool m_hasRange = false;
    uint32_t m_minimum = 0;
    uint32_t m_maximum = 0;
    CScriptObject m_callback;
};

class CSquirrelValueTweaker : public CUIItemObserver
{
public:
    // One row: its control and the tweaker's own copy of the value.
    class CVarEdit
    {
    public:
        Ptr<CUIControl> m_control;
        CSquirrelVar m_var;
    };

    CSquirrelValueTweaker();
    virtual ~CSquirrelValueTweaker();
    CSquirrelValueTweaker(const CSquirrelValueTweaker&) = delete;
    CSquirrelValueTweaker& operator=(const CSquirrelValueTweaker&) = delete;

    // A row for a copy of the value, appended last; a row of the same name
    // goes first. Shows the window (restored) when it is hidden.
    void TweakVar(const CSquirrelVar& var);
    // The row's value of that name; null when there is none.
    CSquirrelVar* GetVar(const char* name);
    // Removes the row of that name; with hideWhenEmpty the window hides when
    // no row is left.
    void StopTweaking(const char* name, bool hideWhenEmpty);
    // A row's control changed: its value stored and its callback called.
    void OnControlValueChanged(Ptr<CUIControl> control) override;

    // The hidden window over a vertical list that scrolls only vertically.
    void InitWindow();

    static constexpr int WindowFlags = 123;
    static constexpr int RowAlignment = 1024;

    Ptr<CUIWindow> m_window;
    TDynArray<CVarEdit> m_rows; // in registration order

private:
    // The row's control by the value's type; null for an unknown type.
    static Ptr<CUIControl> MakeControl(const CSquirrelVar& var);
};
