#pragma once
// Native binding helpers: script classes bound to native types, native objects
// wrapped in script instances, native member variables reached through the
// classes' _get and _set metamethods, binding error reports, and table-driven
// namespaces and classes. The per-method dispatchers built on these are in
// SqPlusDispatch.h.
//
// A bound class's type tag is the address of its native type's class-type
// record (ClassType<T>). A record links to the record of the native base it
// was bound with and knows where that base lies inside the type, so a pointer
// to a derived object can be turned into a pointer to the part that declared
// a member.
//
// Failure: binding failures raise script errors (sq_throwerror; the script
// sees an exception) with the messages below, or make a helper return
// false/null with the stack as it was. Formatted messages are bounded.
// Threads: registration runs once on the thread that sets the VM up; the
// metamethods and dispatchers run on the thread that runs the scripts.

#include "squirrel/host/ScriptObject.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace SqPlus
{

// Copies one native value onto another of the same type.
typedef void (*CopyFunc)(void* destination, const void* source);

// Class-type record of a bound native type; see ClassType.
class ClassTypeBase
{
public:
    ClassTypeBase() = default;
    ClassTypeBase(const ClassTypeBase&) = delete;
    ClassTypeBase& operator=(const ClassTypeBase&) = delete;

    virtual CopyFunc vgetCopyFunc() const = 0;
    virtual const char* GetTypeName() const { return m_name; }

    // Whether this type or one of its bases lies at a non-zero offset (cached).
    bool MayHaveOffset();
    // Bytes from the start of an object of this type to its `base` part: the
    // offsets along the chain up to, not including, base (0 when the chain
    // does not reach it).
    ptrdiff_t GetOffsetTo(const ClassTypeBase* base) const;

    ClassTypeBase* m_base = nullptr; // record of the native base, or null
    const char* m_name = nullptr;    // script class name
    ptrdiff_t m_offset = 0;          // where the base part lies inside this type
    int m_mayHaveOffset = -1;        // -1 until MayHaveOffset computes it

    // Set once any bound type has a base at a non-zero offset; until then no
    // pointer needs adjusting and the dispatchers skip the look-up.
    static bool s_anyOffset;
};

// The one record of native type T, made on first use.
template <class T>
class ClassType : public ClassTypeBase
{
public:
    static ClassType* Get()
    {
        static ClassType s_type;
        return &s_type;
    }
    // Also the type's identity (its address); a type that cannot be
    // assigned (one that owns what it holds) is never copied by value.
    static void Copy([[maybe_unused]] void* destination, [[maybe_unused]] const void* source)
    {
        if constexpr (std::is_copy_assignable_v<T>)
            *static_cast<T*>(destination) = *static_cast<const T*>(source);
    }
    CopyFunc vgetCopyFunc() const override { return &Copy; }

    // Links the record to the native base TBase of T.
    template <class TBase>
    void SetBase()
    {
        alignas(T) unsigned char storage[sizeof(T)];
        T* object = reinterpret_cast<T*>(storage);
        m_base = ClassType<TBase>::Get();
        m_offset = reinterpret_cast<unsigned char*>(static_cast<TBase*>(object)) - storage;
        m_mayHaveOffset = -1;
        if (m_offset != 0)
            s_anyOffset = true;
    }

private:
    ClassType() = default;
};

// Kinds of bound variables.
enum ScriptVarType
{
    VAR_TYPE_INT = 0,
    VAR_TYPE_FLOAT = 1,
    VAR_TYPE_BOOL = 2,
    VAR_TYPE_CONST_STRING = 3, // a C-string pointer, constants only
    VAR_TYPE_STRING = 4,       // a fixed text buffer (ScriptStringVarBase)
    VAR_TYPE_USER_POINTER = 5,
    VAR_TYPE_INSTANCE = 6 // an object of a bound class
};

// Access bits of bound variables.
enum VarAccessType
{
    VAR_ACCESS_READ_WRITE = 0,
    VAR_ACCESS_READ_ONLY = 1 << 0,
    VAR_ACCESS_CONSTANT = 1 << 1,
    VAR_ACCESS_STATIC = 1 << 2 // an address, not an offset inside an instance
};

// A fixed text buffer: the capacity in characters, then the terminated text.
struct ScriptStringVarBase
{
    unsigned char m_capacity;
    char m_text[1];
};

template <unsigned char N>
struct ScriptStringVar
{
    unsigned char m_capacity = N;
    char m_text[N + 1] = {};
};

// The record of one bound variable, kept in a user data block of the class
// under "_v" + the name. The first field is pointer-wide so that a static
// variable's address or a constant text pointer fits.
struct VarRef
{
    union
    {
        intptr_t m_offset;  // instance variable: bytes inside the declaring object
        void* m_address;    // static variable
        int m_intValue;     // integer constant
        float m_floatValue; // float constant
        const char* m_text; // constant text
    };
    ScriptVarType m_type;
    ClassTypeBase* m_declaringType;
    CopyFunc m_copyFunc;
    uint16_t m_size;
    uint16_t m_access;
    const char* m_typeName; // "bool", "int", "float" or the script class name
};

// --- Classes and instances ---

// Makes a class (derived from the root-table class baseName when given),
// tags it, stores it in the root table under name and in out. False with the
// stack as it was when the base is missing or the class cannot be made.
bool CreateClass(HSQUIRRELVM vm, CScriptObject& out, void* typeTag, const char* name, const char* baseName);
// CreateClass without a base, with `constructor` as its native constructor
// (parameter check: `this` alone); null when the class cannot be made.
CScriptObject RegisterClassType(HSQUIRRELVM vm, const char* name, void* typeTag, SQNativeFunction constructor);

// --- Bound variables ---

// Registers a variable of a bound class: writes its VarRef under "_v" + name
// (at most the first 254 characters) and installs the class's _get and _set
// the first time.
void RegisterInstanceVariable(CScriptObject& scriptClass, ClassTypeBase* declaringType, const VarRef& variable,
                              const char* name);

template <class T>
struct VarTypeOf;
template <>
struct VarTypeOf<int>
{
    static constexpr ScriptVarType type = VAR_TYPE_INT;
    static constexpr const char* name = "int";
};
template <>
struct VarTypeOf<float>
{
    static constexpr ScriptVarType type = VAR_TYPE_FLOAT;
    static constexpr const char* name = "float";
};
template <>
struct VarTypeOf<bool>
{
    static constexpr ScriptVarType type = VAR_TYPE_BOOL;
    static constexpr const char* name = "bool";
};

// A bool, int or float member at offset inside objects of the declaring type.
template <class TVar>
void RegisterInstanceVariable(CScriptObject& scriptClass, ClassTypeBase* declaringType, size_t offset, const char* name,
                              int access = VAR_ACCESS_READ_WRITE)
{
    VarRef variable{};
    variable.m_offset = static_cast<intptr_t>(offset);
    variable.m_type = VarTypeOf<TVar>::type;
    variable.m_copyFunc = &ClassType<TVar>::Copy;
    variable.m_size = sizeof(TVar);
    variable.m_access = static_cast<uint16_t>(access);
    variable.m_typeName = VarTypeOf<TVar>::name;
    RegisterInstanceVariable(scriptClass, declaringType, variable, name);
}

// _get / _set of classes with bound member variables.
SQInteger getInstanceVarFunc(HSQUIRRELVM vm);
SQInteger setInstanceVarFunc(HSQUIRRELVM vm);
// The same for variables bound to a table (static variables and constants).
SQInteger getVarFunc(HSQUIRRELVM vm);
SQInteger setVarFunc(HSQUIRRELVM vm);
// Finds the VarRef named by slot 2 in the instance at slot 1 and the
// variable's address inside it; 0, or the script error of a failed lookup.
SQInteger getInstanceVarInfo(HSQUIRRELVM vm, VarRef** variable, void** address);
SQInteger getVarInfo(HSQUIRRELVM vm, VarRef** variable);
// Read or write the variable; the metamethod's result.
SQInteger getVar(HSQUIRRELVM vm, VarRef* variable, void* address);
SQInteger setVar(HSQUIRRELVM vm, VarRef* variable, void* address);

// Calls the root-table class className with the root table as `this` and no
// arguments, so its script constructor runs. True with the new instance at
// the top of the stack; false with the stack as it was (no such class, or
// its constructor failed).
bool CreateConstructNativeClassInstance(HSQUIRRELVM vm, const char* className);

// Prints "SQPlus error!" with the message and the script call stack through
// the VM's print function (nothing without one).
void SQPlusDebugMessage(const char* message);
void SQPlusDebugMessage(const char* message, const char* file, int line);

} // namespace SqPlus

// Wraps object in a new instance of the root-table class className (its
// constructor is not called) with the release hook (null: the instance does
// not own the object). True with the instance at the top of the stack; false
// with the stack as it was.
bool CreateNativeClassInstance(HSQUIRRELVM vm, const char* className, void* object, SQReleaseHook hook);

// --- Table-driven registration ---

// A constant of a namespace: an integer, float or string by its type word.
struct ScriptConstantDecl
{
    const SQChar* name; // null ends an array
    SQObjectType type;  // OT_INTEGER, OT_FLOAT or OT_STRING
    union
    {
        int intValue;
        float floatValue;
        const SQChar* text;
    };
};

struct ScriptNamespaceDecl
{
    const SQChar* name;
    const SQRegFunction* functions;      // ends with a null name
    const ScriptConstantDecl* constants; // ends with a null name
    const SQRegFunction* delegate;       // null: no delegate
};

// The declaration's address is the class's type tag.
struct SquirrelClassDecl
{
    const SQChar* name;
    const SQChar* base; // null: no base
    const SQRegFunction* methods;
};

// Builds the namespace table in the root table; constants of other types are
// skipped. Always true.
bool CreateStaticNamespace(HSQUIRRELVM vm, const ScriptNamespaceDecl* declaration);
// Builds the class with its methods in the root table; false (stack as it was)
// when the base is missing or the class cannot be made.
bool CreateClass(HSQUIRRELVM vm, const SquirrelClassDecl* declaration);
