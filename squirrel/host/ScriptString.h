#pragma once
// CScriptString: a pre-registered script string, used as a slot key and as a
// method name so that per-frame code does not create (and intern) a VM string
// at every access. It holds one VM string with one reference, exactly like a
// CScriptObject, and is accepted wherever a handle is.
//
// The engine's constants (the GSQStr_ globals of ScriptStrings.h) are built
// null before main and registered on the SqStringIntializer list;
// InitializeSquirrelStrings gives each its VM string once the VM is open.
// Until then a constant is null and finds nothing.
//
// Threads: the list is built during static construction and read once by the
// thread that opens the VM; afterwards the constants are only read.

#include "squirrel/host/ScriptObject.h"

class CScriptString
{
public:
    // Null; a constant built before the VM exists.
    CScriptString() = default;
    // Pushes a VM string with the text, takes it and pops it; needs the VM.
    explicit CScriptString(const char* text);

    const CScriptObject& AsScriptObject() const { return m_string; }
    const SQObject& GetObject() const { return m_string.GetObject(); }
    bool IsNull() const { return m_string.IsNull(); }
    // True when the handle holds the very same interned string.
    bool operator==(const CScriptObject& other) const { return m_string == other; }

private:
    friend struct SqStringIntializer;
    CScriptObject m_string;
};

inline bool operator==(const CScriptObject& object, const CScriptString& string) { return string == object; }

// Registration record of one constant; records form a list from s_last.
struct SqStringIntializer
{
    SqStringIntializer(CScriptString& constant, const char* text);

    CScriptObject* m_object;
    const char* m_text;
    SqStringIntializer* m_next;

    // Head of the list (the record registered last); null when empty.
    static SqStringIntializer* s_last;
};

// Gives every registered constant its VM string, from the head of the list
// on (the last registered first). Called right after the VM is opened; a
// second call stores the same interned strings again.
void InitializeSquirrelStrings();
