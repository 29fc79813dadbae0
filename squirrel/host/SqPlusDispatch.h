#pragma once
// The glue between script calls and native functions: one dispatcher per
// native signature, and the class definitions that register a native type's
// class, constructor, methods, static functions and member variables.
//
// A bound function is a native closure with one free value, a user data block
// (no type tag) holding the function or member-function pointer. Arguments
// are read by position from stack index 2 (index 1 is `this`); missing ones
// read as null, extra ones are ignored:
//   float, int, unsigned, unsigned short: numbers, converted (floats truncate);
//   bool: a script bool only; const char*: a string only (valid for the call);
//   void*: a user pointer; CScriptObject (also by reference): any value;
//   T* of a bound class: the native object of an instance of T's script class
//   or of a class derived from it, else null;
//   T& of a bound class: that object itself, not a copy; without one the call
//   fails with "Invalid Instance Type" and nothing is called;
//   HSQUIRRELVM: the VM, with the stack as the script left it (the callee
//   reads its arguments itself).
// Results are pushed the same way; a pointer to a bound class becomes a new
// instance wrapping it (no release hook), a bound class by value a new
// instance made by its script constructor that owns a copy; void gives the
// script null, and so does a result whose instance cannot be made (after the
// binding's "Push(): could not create INSTANCE" report).
//
// A method runs only on an instance whose class chain carries the type tag of
// the method's class and which holds a native object; otherwise the call
// fails with "Invalid Instance Type", so a method never runs on a foreign
// object. Classes in one chain are all bound through these helpers.
//
// Threads: the thread that runs the scripts.

#include "squirrel/host/SqPlus.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace SqPlus
{

// The native object of the instance at idx as a pointer to its `wanted` part:
// null unless the instance's class chain carries wanted's tag and the
// instance holds an object.
void* GetInstancePointer(HSQUIRRELVM vm, SQInteger idx, ClassTypeBase* wanted);
// Stores a bound function: user data with `size` bytes of callee, closed over
// by a native closure of dispatch, as a new slot `name` of the class.
void RegisterFunction(const CScriptObject& scriptClass, const char* name, SQNativeFunction dispatch, const void* callee,
                      size_t size);
// The callee block of the closure being dispatched (the free value at the top
// of the stack); null when it is missing or tagged.
const void* GetCalleeData(HSQUIRRELVM vm);

// Reads the callee into callee; false when there is none.
template <class F>
bool GetCallee(HSQUIRRELVM vm, F& callee)
{
    const void* data = GetCalleeData(vm);
    if (!data)
        return false;
    std::memcpy(&callee, data, sizeof(F));
    return callee != nullptr;
}

// --- Arguments ---

template <class T, class = void>
struct Arg;
// A number or bool read with the VM's typed read; the default stays when the
// value does not fit.
template <class T, class TStack, SQRESULT (*Reader)(HSQUIRRELVM, SQInteger, TStack*)>
struct TypedArg
{
    static T Read(HSQUIRRELVM vm, SQInteger idx)
    {
        TStack value = 0;
        Reader(vm, idx, &value);
        return static_cast<T>(value);
    }
};
template <>
struct Arg<float> : TypedArg<float, SQFloat, &sq_getfloat>
{
};
template <>
struct Arg<int> : TypedArg<int, SQInteger, &sq_getinteger>
{
};
template <>
struct Arg<unsigned> : TypedArg<unsigned, SQInteger, &sq_getinteger>
{
};
template <>
struct Arg<unsigned short> : TypedArg<unsigned short, SQInteger, &sq_getinteger>
{
};
template <>
struct Arg<bool> : TypedArg<bool, SQBool, &sq_getbool>
{
};
template <>
struct Arg<const char*>
{
    static const char* Read(HSQUIRRELVM vm, SQInteger idx)
    {
        const SQChar* text = nullptr;
        if (sq_gettype(vm, idx) == OT_STRING)
            sq_getstring(vm, idx, &text);
        return text;
    }
};
template <>
struct Arg<void*>
{
    static void* Read(HSQUIRRELVM vm, SQInteger idx)
    {
        SQUserPointer pointer = nullptr;
        if (sq_gettype(vm, idx) == OT_USERPOINTER)
            sq_getuserpointer(vm, idx, &pointer);
        return pointer;
    }
};
template <>
struct Arg<CScriptObject>
{
    static CScriptObject Read(HSQUIRRELVM, SQInteger idx) { return CScriptObject::CopyFromStack(idx); }
};
template <>
struct Arg<const CScriptObject&> : Arg<CScriptObject>
{
};
template <>
struct Arg<CScriptObject&> : Arg<CScriptObject>
{
};
template <class T>
struct Arg<T*, std::enable_if_t<std::is_class_v<T>>>
{
    static T* Read(HSQUIRRELVM vm, SQInteger idx)
    {
        return static_cast<T*>(GetInstancePointer(vm, idx, ClassType<std::remove_const_t<T>>::Get()));
    }
};
// A bound object by reference: never a null one (Valid refuses the call).
template <class T>
struct Arg<T&, std::enable_if_t<std::is_class_v<T> && !std::is_same_v<std::remove_const_t<T>, CScriptObject>>>
{
    static bool Valid(HSQUIRRELVM vm, SQInteger idx) { return Arg<T*>::Read(vm, idx) != nullptr; }
    static T& Read(HSQUIRRELVM vm, SQInteger idx) { return *Arg<T*>::Read(vm, idx); }
};
template <>
struct Arg<HSQUIRRELVM>
{
    static HSQUIRRELVM Read(HSQUIRRELVM vm, SQInteger) { return vm; }
};

// Whether the argument at idx can be passed (only references can refuse).
template <class A>
bool ArgValid(HSQUIRRELVM vm, SQInteger idx)
{
    if constexpr (requires { Arg<A>::Valid(vm, idx); })
        return Arg<A>::Valid(vm, idx);
    else
        return true;
}

// --- Results ---

inline SQInteger PushResult(HSQUIRRELVM vm, int value)
{
    sq_pushinteger(vm, value);
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, unsigned value)
{
    sq_pushinteger(vm, static_cast<int>(value));
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, unsigned long value)
{
    sq_pushinteger(vm, static_cast<int>(static_cast<unsigned>(value)));
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, unsigned short value)
{
    sq_pushinteger(vm, value);
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, float value)
{
    sq_pushfloat(vm, value);
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, bool value)
{
    sq_pushbool(vm, value);
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, void* value)
{
    sq_pushuserpointer(vm, value);
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, const CScriptObject& value)
{
    sq_pushobject(vm, value.GetObject());
    return 1;
}
inline SQInteger PushResult(HSQUIRRELVM vm, const char* text)
{
    if (text)
        sq_pushstring(vm, text, -1);
    else
        sq_pushnull(vm);
    return 1;
}
// A new instance of T's script class wrapping the pointer (null too).
template <class T, class = std::enable_if_t<std::is_class_v<T>>>
SQInteger PushResult(HSQUIRRELVM vm, T* object)
{
    using TType = std::remove_const_t<T>;
    if (CreateNativeClassInstance(vm, ClassType<TType>::Get()->GetTypeName(), const_cast<TType*>(object), nullptr))
        return 1;
    SQPlusDebugMessage("Push(): could not create INSTANCE (check registration name)");
    return 0;
}

// A new instance of T's script class, made by its script constructor, that
// holds a copy of the value.
template <class T, class = std::enable_if_t<std::is_class_v<T> && std::is_copy_assignable_v<T>>>
SQInteger PushResult(HSQUIRRELVM vm, const T& value)
{
    ClassType<T>* type = ClassType<T>::Get();
    if (CreateConstructNativeClassInstance(vm, type->GetTypeName()))
    {
        if (void* copy = GetInstancePointer(vm, -1, type))
        {
            type->vgetCopyFunc()(copy, &value);
            return 1;
        }
        sq_poptop(vm);
    }
    SQPlusDebugMessage("Push(): could not create INSTANCE copy (check registration name)");
    return 0;
}

// Reads the arguments, calls and pushes the result.
template <class R, class TCall, class... A, size_t... I>
SQInteger CallAndPush(HSQUIRRELVM vm, TCall call, std::index_sequence<I...>)
{
    if constexpr ((std::is_same_v<A, HSQUIRRELVM> || ...))
    {
        // The callee reads the stack itself: only the bound callee goes.
        sq_poptop(vm);
    }
    else
    {
        // Exactly one slot per native parameter: missing ones become null.
        sq_settop(vm, 1 + static_cast<SQInteger>(sizeof...(A)));
        if (!(ArgValid<std::remove_cv_t<A>>(vm, 2 + static_cast<SQInteger>(I)) && ...))
            return sq_throwerror(vm, "Invalid Instance Type");
    }
    if constexpr (std::is_void_v<R>)
    {
        call(Arg<std::remove_cv_t<A>>::Read(vm, 2 + static_cast<SQInteger>(I))...);
        return 0;
    }
    else
    {
        return PushResult(vm, call(Arg<std::remove_cv_t<A>>::Read(vm, 2 + static_cast<SQInteger>(I))...));
    }
}

// --- Dispatchers ---

template <class F>
struct DirectCallFunction;
template <class R, class... A>
struct DirectCallFunction<R (*)(A...)>
{
    static SQInteger Dispatch(HSQUIRRELVM vm)
    {
        R (*function)(A...) = nullptr;
        if (!GetCallee(vm, function))
            return sq_throwerror(vm, "Invalid Instance Type");
        return CallAndPush<R, decltype(function), A...>(vm, function, std::index_sequence_for<A...>());
    }
};

template <class C, class F>
struct DirectCallInstanceMemberFunction;
template <class C, class F, class R, class... A>
struct MemberDispatch
{
    static SQInteger Dispatch(HSQUIRRELVM vm)
    {
        C* object = static_cast<C*>(GetInstancePointer(vm, 1, ClassType<C>::Get()));
        F method = nullptr;
        if (!GetCallee(vm, method) || !object)
            return sq_throwerror(vm, "Invalid Instance Type");
        auto call = [object, method](auto&&... args)
        { return (object->*method)(std::forward<decltype(args)>(args)...); };
        return CallAndPush<R, decltype(call), A...>(vm, call, std::index_sequence_for<A...>());
    }
};
template <class C, class R, class... A>
struct DirectCallInstanceMemberFunction<C, R (C::*)(A...)> : MemberDispatch<C, R (C::*)(A...), R, A...>
{
};
template <class C, class R, class... A>
struct DirectCallInstanceMemberFunction<C, R (C::*)(A...) const> : MemberDispatch<C, R (C::*)(A...) const, R, A...>
{
};

// A default-constructed T owned by the new instance and freed with it.
template <class T>
struct ConstructReleaseClass
{
    static SQInteger release(SQUserPointer object, SQInteger)
    {
        delete static_cast<T*>(object);
        return 0;
    }
    static SQInteger construct(HSQUIRRELVM vm)
    {
        T* object = new T();
        sq_setinstanceup(vm, 1, object);
        sq_setreleasehook(vm, 1, &release);
        return 0;
    }
};

// --- Class definitions ---

struct SQNoBaseClass
{
};

// Makes the script class of T (deriving from the script class baseName when
// given; TBase is T's native base bound before it) without a constructor:
// its instances come from native code. A script that calls the class gets an
// instance without a native object.
template <class T, class TBase = SQNoBaseClass>
class SQClassDefNoConstructor
{
public:
    explicit SQClassDefNoConstructor(const char* name, const char* baseName = nullptr)
    {
        ClassType<T>* type = ClassType<T>::Get();
        type->m_name = name;
        if constexpr (!std::is_same_v<TBase, SQNoBaseClass>)
            type->template SetBase<TBase>();
        CreateClass(SquirrelVM::_VM, m_class, type, name, baseName);
    }

    // A member function of T (or of a base of T).
    template <class F>
    SQClassDefNoConstructor& Func(F method, const char* name)
    {
        RegisterFunction(m_class, name, &DirectCallInstanceMemberFunction<T, F>::Dispatch, &method, sizeof(method));
        return *this;
    }
    // A free or static function; `this` is ignored.
    template <class F>
    SQClassDefNoConstructor& StaticFunc(F function, const char* name)
    {
        RegisterFunction(m_class, name, &DirectCallFunction<F>::Dispatch, &function, sizeof(function));
        return *this;
    }
    // A native function that reads the stack itself; typeMask as for
    // sq_setparamscheck ("*" or null: no check).
    SQClassDefNoConstructor& RawFunc(SQNativeFunction function, const char* name, const char* typeMask)
    {
        sq_pushobject(SquirrelVM::_VM, m_class.GetObject());
        SquirrelVM::CreateFunction(function, name, typeMask);
        sq_poptop(SquirrelVM::_VM);
        return *this;
    }
    // A bool, int or float member at offset inside T.
    template <class TVar>
    SQClassDefNoConstructor& Var(size_t offset, const char* name, int access = VAR_ACCESS_READ_WRITE)
    {
        RegisterInstanceVariable<TVar>(m_class, ClassType<T>::Get(), offset, name, access);
        return *this;
    }

    CScriptObject m_class;
};

// The same with a script constructor that makes a default-constructed T
// owned by the instance.
template <class T, class TBase = SQNoBaseClass>
class SQClassDef : public SQClassDefNoConstructor<T, TBase>
{
public:
    explicit SQClassDef(const char* name, const char* baseName = nullptr)
        : SQClassDefNoConstructor<T, TBase>(name, baseName)
    {
        HSQUIRRELVM vm = SquirrelVM::_VM;
        sq_pushobject(vm, this->m_class.GetObject());
        SquirrelVM::CreateFunction(&ConstructReleaseClass<T>::construct, "constructor", nullptr);
        sq_poptop(vm);
    }
};

} // namespace SqPlus
