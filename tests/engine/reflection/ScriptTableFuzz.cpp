// Fuzz target of the script serializer's reading side: any bytes describe a
// script value (nested tables, arrays, Vector instances, numbers, strings
// under the property names and a few others), which is read as an object
// followed by its blocks, as a node graph is stored. Nothing crashes, the VM
// stack stays balanced, and what was read survives a write and a second read.
#include "engine/reflection/ObjectSerializerScript.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptString.h"
#include "tests/engine/reflection/ProbeObject.h"
#include "tests/external/squirrel/ScriptMachine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Used both for keys and for string values. There are 16 entries, so Name() takes the low four
// bits of its byte. "CProbe" is among them so that a className field can name the class the target
// registers.
const char* const Names[] = {"className", "Blocks", "bool",    "int",    "uint", "float", "string", "vec2",
                             "vec3",      "int8",   "scaling", "CProbe", "X",    "Y",     "Z",      "len"};
// Containers are made at depths 0 to 3 and depth 4 holds leaves only. With at most 7 elements
// each, one input makes no more than 1 + 7 + 49 + 343 + 2401 values.
constexpr int MaxDepth = 4;
constexpr uint8_t MaxElements = 8;

// The input read front to back; zeros once it is used up.
struct SInput
{
    const uint8_t* data;
    size_t size;
    // Once the input is used up, kinds and counts all read as 0, so pending containers get null
    // objects and new ones are not opened.
    uint8_t Byte() { return size ? (--size, *data++) : 0; }
    // The first byte read is the highest: 12 34 56 78 gives 0x12345678.
    uint32_t Word()
    {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | Byte();
        return word;
    }
    const char* Name() { return Names[Byte() % (sizeof(Names) / sizeof(Names[0]))]; }
};

CScriptObject MakeValue(SInput& input, int depth);

// Every fourth key byte value gives an integer key from 0 to 3, the others a name. A plain table
// can thus also hold entries under the indices by which ReadGraph opens blocks.
void FillFields(CScriptObject& container, SInput& input, int depth)
{
    const uint8_t count = input.Byte() % MaxElements;
    for (uint8_t i = 0; i < count; ++i)
    {
        if (input.Byte() % 4 == 0)
            container.SetValue(static_cast<int>(input.Byte() % 4), MakeValue(input, depth + 1));
        else
            container.SetValue(input.Name(), MakeValue(input, depth + 1));
    }
}

CScriptObject MakeValue(SInput& input, int depth)
{
    // At the depth limit the divisor drops from 9 to 5, which leaves only the kinds without
    // children. Byte 13 makes a string above the limit (13 % 9 = 4) and a bool at it (13 % 5 = 3).
    const uint8_t kind = input.Byte() % (depth < MaxDepth ? 9 : 5);
    switch (kind)
    {
        case 0: return CScriptObject();
        case 1: return CScriptObject(static_cast<int>(input.Word()));
        case 2:
        {
            const uint32_t bits = input.Word();
            float value = 0.0f;
            std::memcpy(&value, &bits, 4); // also infinities and NaNs
            return CScriptObject(value);
        }
        case 3: return CScriptObject(input.Byte() % 2 == 1);
        case 4: return CScriptObject(input.Name());
        case 5:
        {
            CScriptObject array = CScriptObject::CreateArray(0);
            const uint8_t count = input.Byte() % MaxElements;
            for (uint8_t i = 0; i < count; ++i)
                array.ArrayPush(MakeValue(input, depth + 1));
            return array;
        }
        case 6:
        case 7:
        {
            CScriptObject table = CScriptObject::CreateTable();
            FillFields(table, input, depth);
            return table;
        }
        default:
        {
            // The class is looked up by name, so DefineVectorClass must have run before the first
            // value is made.
            CScriptObject vector = CScriptObject::CreateInstance("Vector");
            FillFields(vector, input, depth); // only X, Y and Z take
            return vector;
        }
    }
}

// Follows the order of a stored graph: the root's class name and fields, then its blocks. The
// blocks are read and dropped, so only the root's fields take part in the later comparison.
void ReadGraph(IObjectSerializer& serializer, CProbe& root)
{
    serializer.ReadClassName();
    root.Deserialize(serializer);
    const int count = serializer.ReadArrayBegin(String("Blocks"));
    for (int i = 0; i < count; ++i)
    {
        serializer.ReadTableBegin(i);
        // The name comes from the input and may be no known class. A null block skips the fields,
        // but the table is still closed, because each Begin needs its End for the stack to stay
        // balanced.
        std::unique_ptr<CObject> block(GClassManager.CreateObject(serializer.ReadClassName()));
        if (block)
            block->Deserialize(serializer);
        serializer.ReadTableEnd();
    }
    serializer.ReadArrayEnd();
    // Opens the same key a second time as a table, whatever kind of value it holds, to exercise
    // that path on arrays and leaves too.
    serializer.ReadTableBegin(String("Blocks"));
    serializer.ReadTableEnd();
}

// Floats are compared by their bytes: a NaN from the input is unequal to itself under ==, and
// would look like a failed round trip.
bool SameScriptTyped(const CProbe& a, const CProbe& b)
{
    return a.m_bool == b.m_bool && a.m_int == b.m_int && a.m_uint == b.m_uint &&
           std::memcmp(&a.m_float, &b.m_float, sizeof(float)) == 0 && a.m_string == b.m_string &&
           std::memcmp(&a.m_vec2, &b.m_vec2, sizeof(Vec2)) == 0 && std::memcmp(&a.m_vec3, &b.m_vec3, sizeof(Vec3)) == 0;
}

void DefineVectorClass(HSQUIRRELVM vm)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, "Vector", -1);
    sq_newclass(vm, SQFalse);
    for (const char* member : {"X", "Y", "Z"})
    {
        sq_pushstring(vm, member, -1);
        sq_pushfloat(vm, 0.0f);
        // Here -3 is the class, below the key and the value. After the loop the stack holds root,
        // "Vector" and the class, so the same -3 then means the root table.
        sq_newslot(vm, -3, SQFalse);
    }
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once, at the first input; all later inputs share this machine and the class registry,
    // so anything left on its stack would carry over.
    static const HSQUIRRELVM vm = []
    {
        GClassManager.Init();
        CProbe::Register();
        HSQUIRRELVM opened = SharedScriptMachine();
        SquirrelVM::_VM = opened;
        InitializeSquirrelStrings();
        sq_pushroottable(opened);
        // The root table must still be on top here, since it is taken from index -1; the pop
        // follows.
        SetScriptHostRootTable(CScriptObject::CopyFromStack(-1));
        sq_poptop(opened);
        DefineVectorClass(opened);
        std::atexit([] { GClassManager.Shutdown(); });
        return opened;
    }();

    // The block below ends the lifetime of every script object and serializer before the height is
    // compared.
    const SQInteger top = sq_gettop(vm);
    {
        SInput input{data, size};
        CScriptObject value = MakeValue(input, 0);
        CProbe read;
        {
            CObjectSerializerScript reader(value);
            ReadGraph(reader, read);
        }
        CScriptObject written = CScriptObject::CreateTable();
        {
            CObjectSerializerScript writer(written);
            read.Serialize(writer);
        }
        CProbe again;
        {
            CObjectSerializerScript reader(written);
            ReadGraph(reader, again);
        }
        // An abort is what the fuzzer records as a failing input; a return value would not be.
        if (!SameScriptTyped(read, again))
            std::abort();
    }
    if (sq_gettop(vm) != top)
        std::abort();
    return 0;
}
