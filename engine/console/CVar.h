#pragma once
// CVar: one console variable, the form every engine and game setting takes.
// The value is kept as text, integer and float at once, so each reader takes
// the form it needs without parsing; an information record (description,
// type, range, step, choices) feeds help texts and option controls; observer
// functions run after every assignment that changes the value.
//
// Variables are global objects built during static initialisation. Each one
// enters itself into GVars and registers two console commands, its name and
// "default:" followed by its name, both handled by GVarsConsoleFunction.
//
// Failure: nothing fails loudly. Text that does not parse reads as 0 (strtol
// and strtod rules); Set on a read-only variable returns false.
//
// Thread safety: none. Variables are used on the main thread and, during
// start-up, on the "Init" thread; observers run on the thread that made the
// change, after the new value is stored.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

class CScriptObject;
class CUIControl;

class CVar
{
public:
    // Type codes of the information record; any other code behaves as text.
    enum EType
    {
        eTypeText = 1,
        eTypeInt = 2,
        eTypeFloat = 4,
        eTypeBool = 8,
        eTypeColor = 16,
        eTypeColorAlpha = 32,
        eTypeChoice = 64,
    };

    // Flag bits; the variable table sets further bits that nothing reads.
    enum EFlags
    {
        eFlagReadOnly = 1,         // Set refuses; not saved, completed or restored
        eFlagNotStored = 2,        // never written to, nor assigned from, files
        eFlagVideoRestart = 4,     // a change takes effect after "vid_restart"
        eFlagFullVideoRestart = 8, // a change takes effect after "vid_restart_full"
    };

    using ChoiceList = TDynArray<TPair<UniString, UniString>, TaggedAllocator<MEMTAG_DYNARRAY>>;
    using Observer = void (*)(String name, CVar* variable);

    // Description, type code, range, step and choices of a variable. A range
    // exists only when neither end is -1; only configuration files clamp to
    // it (ClampToRange).
    class CVarInformation
    {
    public:
        // The plain record; the variable table builds most records this way.
        CVarInformation(const char* description = nullptr, int type = eTypeText, float minimum = -1.0f,
                        float maximum = -1.0f, float step = 0.0f);
        // Choice records: type 64, no range. The first two pairs are always
        // added; each later one only when its value or its label is not empty.
        CVarInformation(const char* description, const TPair<String, String>& c0, const TPair<String, String>& c1,
                        const TPair<String, String>& c2 = {}, const TPair<String, String>& c3 = {},
                        const TPair<String, String>& c4 = {}, const TPair<String, String>& c5 = {});
        CVarInformation(const UniString& description, const TPair<UniString, UniString>& c0,
                        const TPair<UniString, UniString>& c1, const TPair<UniString, UniString>& c2 = {},
                        const TPair<UniString, UniString>& c3 = {}, const TPair<UniString, UniString>& c4 = {},
                        const TPair<UniString, UniString>& c5 = {});
        // Values "0", "1", ... in order, labelled by the given texts.
        CVarInformation(const char* description, const String* labels, unsigned count);
        // A copy of the list; the step is 0.0001.
        CVarInformation(const UniString& description, const ChoiceList& choices);

        bool HasRange() const { return m_minimum != -1.0f && m_maximum != -1.0f; }
        // "text", "int", "float" or "float [min,max]", "bool", "color",
        // "color with alpha", "options:" with one line per choice, "unknown".
        UniString GetTypeDescription() const;

        UniString m_description;
        int m_type;
        float m_minimum;
        float m_maximum;
        float m_step;         // values are rounded down to multiples of it when > 0
        ChoiceList m_choices; // (value text, label) in display order

    private:
        void AddChoice(const TPair<UniString, UniString>& choice, bool always);
    };

    // Sets the value to the default, then registers the variable and its two
    // commands (GVars and GCommands are built before any variable).
    CVar(String name, String defaultText, int flags, const CVarInformation& information);
    // Leaves GVars when the registry still names this variable; the two
    // commands stay registered.
    virtual ~CVar();
    CVar(const CVar&) = delete;
    // Copies every field, observers included.
    CVar& operator=(const CVar&) = default;

    // --- Assignment; see the .cpp for how each form updates the others ---
    // False, with nothing changed, on a read-only variable.
    bool Set(String text);
    bool Set(int value);
    bool Set(float value);
    void ForceSet(String text);
    void ForceSet(const char* text);
    void ForceSet(int value);
    void ForceSet(float value);
    // The default text only: the value stays and nobody is notified.
    void SetDefaultValue(String text) { m_default = text; }
    // Replaces the record (an empty description keeps the old one), checks
    // the value against new choices, then notifies; always true.
    bool SetInformation(const CVarInformation& information);
    bool SetInformation(const CVarInformation& information, String defaultText);

    // Booleans become exactly 0 or 1; with checkChoices, a choice value that
    // is not listed moves to the first choice (or the empty text). Does not
    // notify by itself.
    void CheckValue(bool checkChoices);
    // An int or float variable with a range moves into it (NaN to the
    // minimum); configuration files pass their values through this, so a
    // damaged file cannot hand a reader a value its range rules out.
    void ClampToRange();
    void NotifyObservers();
    // False when the function is already listed / not listed.
    bool Observe(Observer observer);
    bool StopObserve(Observer observer);

    // Integers compare as numbers, floats within 0.0001, the rest as text.
    bool Compare(String text) const;
    // The same for the default; stepped floats are rounded first.
    bool CompareDefault(String text) const;

    // --- Reading ---
    const String& GetName() const { return m_name; }
    int GetFlags() const { return m_flags; }
    bool IsReadOnly() const { return (m_flags & eFlagReadOnly) != 0; }
    const String& GetDefault() const { return m_default; }
    const CVarInformation& GetInformation() const { return m_info; }
    // The value text: what configuration files store.
    const String& GetValue() const { return m_value; }
    int GetInt() const { return m_intValue; }
    float GetFloat() const { return m_floatValue; }
    // The value text as a script string, for the script API. Defined with the
    // script host (squirrel/host/CVarScriptValue.cpp), which the console sits
    // below; needs the script VM.
    CScriptObject GetPChar() const;

    // --- Edit controls: defined with the UI toolkit (engine/ui/CVarControls.cpp),
    // which the console sits below; none of them changes the variable ---
    // A new control for the type, range and choices, showing the value.
    // withHint: the stacked line edit with slider and the description as the
    // hint; style of a ranged float: 0 two decimals, 1 a percentage, 4 a
    // slider alone (without hint).
    Ptr<CUIControl> CreateControl(bool withHint, int style) const;
    // A choice variable's combo box takes the current choices.
    void RefreshControl(Ptr<CUIControl> control) const;
    // The control's value as this variable's value text.
    String GetValueFromControl(Ptr<CUIControl> control) const;
    // Shows the value in the control, also a read-only one (the flag is put
    // back after).
    void SetValueToControl(Ptr<CUIControl> control) const;

private:
    float ApplyStep(float value) const;

    String m_name;
    int m_flags;
    String m_default;
    CVarInformation m_info;
    String m_value;
    int m_intValue = 0;
    float m_floatValue = 0.0f;
    TDynArray<Observer, TaggedAllocator<MEMTAG_DYNARRAY>> m_observers; // each function once, called in order
};
