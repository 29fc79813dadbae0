#pragma once
// Instance methods of a bound class C from member functions (of C or of a
// native base) or from free functions taking C* first. The receiver must be
// an instance of C's script class (or of one derived from it) that holds a
// native object which Live accepts (Live gives the object back, or null for
// one that may no longer be used); any other receiver fails with "Invalid
// Instance Type", so a null or stale instance never reaches native code.
// Threads: the thread that runs the VM.

#include "squirrel/host/SqPlusDispatch.h"

#include <functional>
#include <utility>

namespace SquirrelBind
{
// A class's static Null (its null instance, not the script value null) and
// IsNull (true for a null instance and for the script value null).
template <class T>
T* Null()
{
    return nullptr;
}
template <class T>
bool IsNull(T* object)
{
    return object == nullptr;
}

template <class C>
C* AnyReceiver(C* self)
{
    return self;
}

template <class C, C* (*Live)(C*), auto Method, class R, class... A>
SQInteger DispatchCheckedMethod(HSQUIRRELVM vm)
{
    C* self = static_cast<C*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<C>::Get()));
    self = self ? Live(self) : nullptr;
    if (!self)
        return sq_throwerror(vm, "Invalid Instance Type");
    auto call = [self](auto&&... args) { return std::invoke(Method, self, std::forward<decltype(args)>(args)...); };
    return SqPlus::CallAndPush<R, decltype(call), A...>(vm, call, std::index_sequence_for<A...>());
}

template <class C, C* (*Live)(C*), class F>
struct SCheckedMethod;
template <class C, C* (*Live)(C*), class R, class B, class... A>
struct SCheckedMethod<C, Live, R (B::*)(A...)>
{
    template <auto Method>
    static constexpr SQNativeFunction Dispatch = &DispatchCheckedMethod<C, Live, Method, R, A...>;
};
template <class C, C* (*Live)(C*), class R, class B, class... A>
struct SCheckedMethod<C, Live, R (B::*)(A...) const>
{
    template <auto Method>
    static constexpr SQNativeFunction Dispatch = &DispatchCheckedMethod<C, Live, Method, R, A...>;
};
template <class C, C* (*Live)(C*), class R, class B, class... A>
struct SCheckedMethod<C, Live, R (*)(B*, A...)>
{
    template <auto Method>
    static constexpr SQNativeFunction Dispatch = &DispatchCheckedMethod<C, Live, Method, R, A...>;
};

// Registers Method as the instance method name of the class definition.
template <class C, auto Method, C* (*Live)(C*) = &AnyReceiver<C>, class TDef>
void AddCheckedMethod(TDef& definition, const char* name)
{
    definition.RawFunc(SCheckedMethod<C, Live, decltype(Method)>::template Dispatch<Method>, name, "*");
}
} // namespace SquirrelBind
