#pragma once
// The checked instance methods (squirrel/host/CheckedMethods.h) and classes
// already in the root table, for adding methods to them.
// Threads: the thread that runs the VM.

#include "squirrel/host/CheckedMethods.h"

namespace SquirrelBind
{
// A class already in the root table, for adding methods to it (nothing is
// added when there is no such class).
class CExistingClass
{
public:
    explicit CExistingClass(const char* name);
    CExistingClass& RawFunc(SQNativeFunction function, const char* name, const char* typeMask);
    template <class F>
    CExistingClass& StaticFunc(F function, const char* name)
    {
        if (!m_class.IsNull())
            SqPlus::RegisterFunction(m_class, name, &SqPlus::DirectCallFunction<F>::Dispatch, &function,
                                     sizeof(function));
        return *this;
    }

private:
    CScriptObject m_class;
};
} // namespace SquirrelBind
