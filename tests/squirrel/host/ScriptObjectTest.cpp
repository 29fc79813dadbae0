// Script value handles against a VM running real scripts: reads and writes by
// every key kind, arrays, iteration, clones, the root-table operations and the
// debug texts. The fixture fails any test that leaves the stack unbalanced or
// leaks a reference.
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/ScriptStrings.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <cstring>
#include <string>

namespace
{

// Exercises CScriptObject against globals that a setup script creates afresh for each test, so a
// test may change or delete them. A test takes a handle with Root, works on it from C++, and
// compares the result with known values, with what a script does, or with the VM stack. Reads of
// missing or unsuitable values give defaults such as 0, false or null rather than failing.
// Conversions, cloning and deep comparison partly depend on script classes and functions in the
// root table, and tests remove or add those to see both outcomes.
class ScriptObjectTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Vector and Quaternion must exist under these names, since handles built from the C++
        // types are instances of them. The script is run after the base setup, which provides the
        // VM.
        ASSERT_TRUE(RunScript(R"(
            values <- { i = 7, f = 2.9, b = true, one = 1, s = "text", n = null, X = 4 };
            list <- [10, 2.5, "x"];
            class Vector { X = 0.0; Y = 0.0; Z = 0.0; }
            class Quaternion { X = 0.0; Y = 0.0; Z = 0.0; W = 1.0; }
            class Thing { member = 1; }
            class Plain { }
        )")) << LastError();
    }
};

// One slot read through each key kind: C string, constant and handle.
struct SReadCase
{
    const char* key;
    int asInt;
    float asFloat;
    bool asBoolByText;   // C-string key: a bool's value only
    bool asBoolByObject; // constant or handle key: the payload
    // Null when the slot does not hold a string; numbers are not turned into text here.
    const char* asString;
};

TEST_F(ScriptObjectTest, TypedReadsByEveryKeyKind)
{
    // A float read as an integer is cut, so 2.9 gives 2. A bool read as a number gives 0, even
    // when it is true. A slot holding null and a missing slot give the same results throughout.
    const SReadCase cases[] = {
        {"i", 7, 7.0f, false, true, nullptr},        {"f", 2, 2.9f, false, true, nullptr},
        {"b", 0, 0.0f, true, true, nullptr},         {"one", 1, 1.0f, false, true, nullptr},
        {"s", 0, 0.0f, false, true, "text"},         {"n", 0, 0.0f, false, false, nullptr},
        {"missing", 0, 0.0f, false, false, nullptr},
    };
    const CScriptObject values = Root("values");
    for (const SReadCase& c : cases)
    {
        const CScriptString constant(c.key);
        const CScriptObject handle(c.key);
        EXPECT_EQ(values.GetInt(c.key), c.asInt) << c.key;
        EXPECT_EQ(values.GetInt(constant), c.asInt) << c.key;
        EXPECT_EQ(values.GetInt(handle), c.asInt) << c.key;
        EXPECT_FLOAT_EQ(values.GetFloat(c.key), c.asFloat) << c.key;
        EXPECT_FLOAT_EQ(values.GetFloat(constant), c.asFloat) << c.key;
        EXPECT_FLOAT_EQ(values.GetFloat(handle), c.asFloat) << c.key;
        // The key kinds differ here: for the integer slot "one" the C-string key gives false,
        // since the value is no bool, while the other two give true because its payload is not
        // zero.
        EXPECT_EQ(values.GetBool(c.key), c.asBoolByText) << c.key;
        EXPECT_EQ(values.GetBool(constant), c.asBoolByObject) << c.key;
        EXPECT_EQ(values.GetBool(handle), c.asBoolByObject) << c.key;
        for (const char* text : {values.GetString(c.key), values.GetString(constant), values.GetString(handle)})
        {
            if (c.asString)
                EXPECT_STREQ(text, c.asString) << c.key;
            else
                EXPECT_EQ(text, nullptr) << c.key;
        }
    }
}

TEST_F(ScriptObjectTest, IntKeysReadArrayElementsAndOutOfRangeGivesDefaults)
{
    const CScriptObject list = Root("list");
    EXPECT_EQ(list.GetInt(0), 10);
    EXPECT_FLOAT_EQ(list.GetFloat(1), 2.5f);
    EXPECT_STREQ(list.GetString(2), "x");
    EXPECT_EQ(list.GetSubElement(0).GetInt(), 10);
    // Index 3 is one past the end and gives the default.
    EXPECT_EQ(list.GetInt(3), 0);
    EXPECT_TRUE(list.IsNull(3));
    // Negative indexes do not count from the end as they do in some script languages.
    EXPECT_EQ(list.GetString(-1), nullptr);
    EXPECT_TRUE(m_log.m_lines.empty()) << "a missing slot is not logged";
}

TEST_F(ScriptObjectTest, ExistAndIsNullTellMissingFromNull)
{
    CScriptObject values = Root("values");
    // A missing slot and a slot holding null both answer true to IsNull, so only Exist tells them
    // apart. SetNull creates the slot, which turns Exist from false to true while IsNull stays the
    // same.
    EXPECT_FALSE(values.Exist("k"));
    EXPECT_TRUE(values.IsNull("k"));
    values.SetNull("k");
    EXPECT_TRUE(values.Exist("k"));
    EXPECT_TRUE(values.RawExist("k"));
    EXPECT_TRUE(values.IsNull("k"));
    EXPECT_FALSE(values.IsNull(GSQStr_X));
    EXPECT_TRUE(values.Exist(GSQStr_X));
    EXPECT_TRUE(values.Exist(CScriptObject("i")));
}

TEST_F(ScriptObjectTest, RawAccessSkipsDelegatesWhileGetFollowsThem)
{
    CScriptObject table = CScriptObject::CreateTable();
    CScriptObject delegate = CScriptObject::CreateTable();
    // Only the delegate holds this slot, so any read that finds 5 through the table has followed
    // the delegate.
    delegate.Set("inherited", 5);
    ASSERT_TRUE(table.SetDelegate(delegate));
    EXPECT_EQ(table.GetDelegate(), delegate);
    EXPECT_EQ(table.GetInt("inherited"), 5);
    EXPECT_EQ(table.GetSubElement("inherited").GetInt(), 5);
    EXPECT_TRUE(table.RawGetSubElement("inherited").IsNull());
    EXPECT_FALSE(table.RawExist("inherited"));
    // Passing a null handle removes the delegate.
    EXPECT_TRUE(table.SetDelegate(CScriptObject()));
    EXPECT_TRUE(table.GetDelegate().IsNull());
    // A number cannot carry a delegate, so the call reports failure.
    EXPECT_FALSE(CScriptObject(3).SetDelegate(delegate));
}

TEST_F(ScriptObjectTest, SetsWriteEveryValueKindByEveryKeyKind)
{
    CScriptObject table = CScriptObject::CreateTable();
    const CScriptString key("k");
    table.Set("b", true);
    table.Set(key, 3);
    // The largest 32-bit unsigned value has all bits set and reads back through GetInt as -1.
    table.Set("u", 4294967295u);
    table.Set("f", 1.5f);
    table.Set("s", "str");
    table.SetValue("t", CScriptObject::CreateArray(2));
    table.SetValue(CScriptObject("h"), CScriptObject(9));
    // Only the address is stored and compared later; the table does not own what it points to.
    table.SetUserPointer(CScriptString("p"), &table);
    EXPECT_TRUE(table.GetBool("b"));
    EXPECT_EQ(table.GetInt("k"), 3);
    EXPECT_EQ(table.GetInt("u"), -1);
    EXPECT_FLOAT_EQ(table.GetFloat("f"), 1.5f);
    EXPECT_STREQ(table.GetString("s"), "str");
    EXPECT_EQ(table.GetSubElement("t").GetSize(), 2);
    EXPECT_EQ(table.GetInt("h"), 9);
    EXPECT_EQ(table.GetUserPointer("p"), &table);
    // One slot for each write above: b, k, u, f, s, t, h and p.
    EXPECT_EQ(table.GetSize(), 8);

    CScriptObject array = CScriptObject::CreateArray(2);
    array.Set(0, "zero");
    array.Set(1, 2.0f);
    array.Set(5, 1); // out of range: refused quietly
    EXPECT_STREQ(array.GetString(0), "zero");
    EXPECT_EQ(array.GetSize(), 2);
}

TEST_F(ScriptObjectTest, SetOnInstanceChangesOnlyExistingMembers)
{
    CScriptObject instance = CScriptObject::CreateInstance("Thing");
    ASSERT_EQ(instance.GetType(), CScriptObject::TYPE_INSTANCE);
    instance.Set("member", 5);
    // An instance has the fixed members of its class, so an unknown key is refused. On a table the
    // same call would create the slot.
    instance.Set("k", 1);
    EXPECT_EQ(instance.GetInt("member"), 5);
    EXPECT_FALSE(instance.Exist("k"));
    CScriptObject number(3);
    number.Set("k", 1); // neither container: nothing happens
    EXPECT_EQ(number.GetInt(), 3);
}

TEST_F(ScriptObjectTest, DeleteAndCreateField)
{
    CScriptObject values = Root("values");
    values.DeleteField("i");
    // Deleting a slot that does not exist is harmless.
    values.DeleteField(CScriptString("missing"));
    EXPECT_FALSE(values.Exist("i"));
    values.CreateField(CScriptObject("fresh"), CScriptObject(4));
    EXPECT_EQ(values.GetInt("fresh"), 4);
    CScriptObject thing = Root("Thing");
    // Squirrel locks a class once it has been instantiated, so the member has to be added before
    // the first instance is made.
    thing.CreateField(CScriptObject("added"), CScriptObject(8));
    EXPECT_EQ(CScriptObject::CreateInstance("Thing").GetInt("added"), 8);
}

TEST_F(ScriptObjectTest, UserDataAndUserPointers)
{
    CScriptObject table = CScriptObject::CreateTable();
    int tagRecord = 0;
    // The address of a local serves as the type tag; it is only compared and its content does not
    // matter.
    table.SetNewUserData("ud", 16, &tagRecord);
    table.Set("notData", 3);
    void* data = nullptr;
    void* tag = nullptr;
    ASSERT_TRUE(table.GetUserData("ud", &data, &tag));
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(tag, &tagRecord);
    void* rawData = nullptr;
    EXPECT_TRUE(table.RawGetUserData("ud", &rawData, &tag));
    EXPECT_EQ(rawData, data);
    // Cleared so that the next check can tell an untouched output from a rewritten one.
    data = nullptr;
    // A value of another kind still gives true here, so a caller must also look at the data
    // pointer. The raw variant below answers false for the same slot.
    EXPECT_TRUE(table.GetUserData("notData", &data, &tag));
    EXPECT_EQ(data, nullptr) << "a value that is no user data leaves the outputs";
    EXPECT_FALSE(table.RawGetUserData("notData", &data, &tag));
    EXPECT_FALSE(table.GetUserData("missing", &data, &tag));
    void* classTag = nullptr;
    EXPECT_TRUE(table.GetSubElement("ud").GetTypeTag(&classTag));
    EXPECT_EQ(classTag, &tagRecord);
}

TEST_F(ScriptObjectTest, InstanceUserPointerHonoursTypeTags)
{
    // Only the addresses of these variables are used, as identities that are sure to differ.
    int baseTag = 0, otherTag = 0, object = 0;
    CScriptObject base = Root("Thing");
    sq_pushobject(vm, base.GetObject());
    // The tag goes on the base class, which is at the top of the stack between the push and the
    // pop.
    sq_settypetag(vm, -1, &baseTag);
    sq_poptop(vm);
    ASSERT_TRUE(RunScript("class Derived extends Thing {}"));
    CScriptObject instance = CScriptObject::CreateInstance("Derived");
    ASSERT_TRUE(instance.SetInstanceUP(&object));
    EXPECT_EQ(instance.GetInstanceUp(nullptr), &object);
    // Derived has no tag of its own; the check succeeds through its base class Thing. A null tag,
    // as above, skips the check.
    EXPECT_EQ(instance.GetInstanceUp(&baseTag), &object);
    EXPECT_EQ(instance.GetInstanceUP(&otherTag), nullptr);
    // This pushes the VM's last error, hence the pop after the check to keep the stack balanced.
    sq_getlasterror(vm);
    EXPECT_EQ(sq_gettype(vm, -1), OT_NULL) << "the failed tag check leaves no error behind";
    sq_poptop(vm);
    EXPECT_FALSE(CScriptObject::CreateTable().SetInstanceUP(&object));
    void* tag = nullptr;
    EXPECT_TRUE(instance.GetInstanceTypeTag(&tag));
}

TEST_F(ScriptObjectTest, ArraysChangeOnlyWhenHeldValueIsArray)
{
    CScriptObject array = CScriptObject::CreateArray(0);
    array.ArrayPush(CScriptObject(1));
    array.ArrayPush(CScriptObject(3));
    // Turns [1, 3] into [1, 2, 3].
    array.ArrayInsert(1, CScriptObject(2));
    array.ArrayInsert(3, CScriptObject(4)); // at the size: appends
    array.ArrayInsert(9, CScriptObject(9)); // outside: nothing
    ASSERT_EQ(array.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(array.GetInt(i), i + 1);
    array.ArrayRemove(0);
    // Index 7 is outside the array and ignored, so only the first removal counts and four elements
    // become three.
    array.ArrayRemove(7);
    EXPECT_EQ(array.GetSize(), 3);
    // Growing from 3 to 5 fills the new elements with null.
    array.ArrayResize(5);
    EXPECT_TRUE(array.IsNull(4));
    // A negative size is refused and the array keeps its five elements.
    array.ArrayResize(-1);
    EXPECT_EQ(array.GetSize(), 5);

    CScriptObject table = CScriptObject::CreateTable();
    table.ArrayPush(CScriptObject(1));
    EXPECT_EQ(table.GetSize(), 0);
}

TEST_F(ScriptObjectTest, WholeValueConversions)
{
    struct SCase
    {
        const char* expression;
        CScriptObject::eType type;
        int asInt;
        bool asBool;
        const char* text;
    };
    // Without a key, GetBool follows script truth: null, false and 0.0 are false, while strings,
    // containers and instances are true. A class is TYPE_OTHER and only an object made from it is
    // TYPE_INSTANCE. A null text means that the text form is not checked for that row.
    const SCase cases[] = {
        {"null", CScriptObject::TYPE_NULL, 0, false, nullptr},
        {"-1", CScriptObject::TYPE_INTEGER, -1, true, "-1"},
        {"1.5", CScriptObject::TYPE_FLOAT, 1, true, "1.5"},
        {"0.0", CScriptObject::TYPE_FLOAT, 0, false, "0"},
        {"false", CScriptObject::TYPE_BOOL, 0, false, "false"},
        {"\"ab\"", CScriptObject::TYPE_STRING, 0, true, "ab"},
        {"{}", CScriptObject::TYPE_TABLE, 0, true, nullptr},
        {"[]", CScriptObject::TYPE_ARRAY, 0, true, nullptr},
        {"Thing()", CScriptObject::TYPE_INSTANCE, 0, true, nullptr},
        {"Thing", CScriptObject::TYPE_OTHER, 0, true, nullptr},
    };
    for (const SCase& c : cases)
    {
        // The slot is created on the first round and overwritten on each later one.
        ASSERT_TRUE(RunScript(std::string("probe <- ") + c.expression + ";")) << c.expression;
        const CScriptObject value = Root("probe");
        EXPECT_EQ(value.GetType(), c.type) << c.expression;
        EXPECT_EQ(value.GetInt(), c.asInt) << c.expression;
        EXPECT_EQ(value.GetBool(), c.asBool) << c.expression;
        if (c.text)
        {
            EXPECT_STREQ(value.GetStringEx().c_str(), c.text) << c.expression;
        }
    }
    // For a string the size is its length; a number has size 0.
    EXPECT_EQ(CScriptObject("abc").GetSize(), 3);
    EXPECT_EQ(CScriptObject(5).GetSize(), 0);
    CScriptObject pointer;
    pointer.SetUserPointer(&pointer);
    EXPECT_EQ(pointer.GetType(), CScriptObject::TYPE_OTHER);
    EXPECT_EQ(CScriptObject(5).GetString(), nullptr);
}

TEST_F(ScriptObjectTest, StackValuesAndReferencesOutliveTheScriptsCopies)
{
    ASSERT_TRUE(RunScript("kept <- { a = 1 };"));
    CScriptObject kept = Root("kept");
    ASSERT_TRUE(RunScript("delete kept;"));
    EXPECT_EQ(kept.GetInt("a"), 1) << "the handle keeps the table alive";

    sq_pushinteger(vm, 12);
    CScriptObject fromStack = CScriptObject::CopyFromStack(-1);
    // Copying from the stack leaves the value there, so the caller still has to pop it.
    EXPECT_EQ(Top(), 1);
    sq_poptop(vm);
    EXPECT_EQ(fromStack.GetInt(), 12);

    CScriptObject& same = kept;
    // The script's slot is deleted, so this handle holds the last reference. An assignment that
    // released the old value before taking the new one would destroy the table here.
    kept = same; // self-assignment keeps the value alive
    EXPECT_EQ(kept.GetInt("a"), 1);
    SQObject raw = kept.GetValue();
    CScriptObject second(raw);
    // GetValue hands out a reference that the caller must release. The second handle has taken its
    // own, so it stays valid after this.
    sq_release(vm, &raw);
    EXPECT_EQ(second, kept);
}

TEST_F(ScriptObjectTest, FlatCloneCopiesContainersAndKeepsOtherValues)
{
    const CScriptObject values = Root("values");
    const CScriptObject copy = values.FlatClone();
    EXPECT_TRUE(copy.IsTable());
    // Containers compare by identity, so a copy with equal content is still a different value.
    EXPECT_NE(copy, values);
    EXPECT_EQ(copy.GetSize(), values.GetSize());
    EXPECT_STREQ(copy.GetString("s"), "text");
    const CScriptObject text("same");
    // A string is no container and comes back as the same value.
    EXPECT_EQ(text.FlatClone(), text);
}

TEST_F(ScriptObjectTest, EqualityAndOrdering)
{
    // Numbers compare by value across integer and float.
    EXPECT_EQ(CScriptObject(1), CScriptObject(1.0f));
    EXPECT_NE(CScriptObject::CreateTable(), CScriptObject::CreateTable());
    EXPECT_EQ(CScriptObject("a"), CScriptObject("a")) << "strings are interned";
    EXPECT_TRUE(CScriptObject(1) < CScriptObject(2));
    EXPECT_FALSE(CScriptObject(2) < CScriptObject(1));
    EXPECT_TRUE(CScriptObject("a") < CScriptObject("b"));
}

TEST_F(ScriptObjectTest, IterationVisitsEverySlotAndNests)
{
    const CScriptObject empty = CScriptObject::CreateTable();
    {
        CScriptObjectIteration it(empty);
        EXPECT_FALSE(it.Next());
        // When there is no further slot, key and value are both null.
        EXPECT_TRUE(it.m_key.IsNull());
        EXPECT_TRUE(it.m_value.IsNull());
    }
    CScriptObject table = CScriptObject::CreateTable();
    table.Set("a", 1);
    table.Set("b", 2);
    table.Set("c", 3);
    int outerSum = 0, innerVisits = 0;
    {
        // The iterators sit in an inner scope so that the stack check further down happens after
        // they have been destroyed.
        CScriptObjectIteration outer(table);
        while (outer.Next())
        {
            outerSum += outer.m_value.GetInt();
            CScriptObjectIteration inner(table);
            while (inner.Next())
                ++innerVisits;
        }
    }
    EXPECT_EQ(outerSum, 6);
    // Three outer steps times three inner ones: walking the same table inside the loop does not
    // disturb the outer position.
    EXPECT_EQ(innerVisits, 9);
    EXPECT_EQ(Top(), 0);

    TDynArray<String> names;
    EXPECT_TRUE(table.GetFieldsName(names));
    EXPECT_EQ(names.Count(), 3u);
    TDynArray<String> indexes;
    EXPECT_TRUE(Root("list").GetFieldsName(indexes));
    ASSERT_EQ(indexes.Count(), 3u);
    // An entry is added for each slot, but an integer index has no name, so an array gives three
    // empty strings.
    EXPECT_TRUE(indexes[0].IsEmpty());
    EXPECT_FALSE(CScriptObject(1).GetFieldsName(names));
    // The failed call neither cleared nor extended the list.
    EXPECT_EQ(names.Count(), 3u);
}

TEST_F(ScriptObjectTest, VectorsAndQuaternionsGoThroughTheScriptClasses)
{
    const CScriptObject vector(Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_STREQ(vector.GetInstanceClass().c_str(), "Vector");
    const Vec3 v = vector.GetVector();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    // The constructor takes w first and then x, y and z, as the two checks below show: 0.5 comes
    // back as w and 0.3 as z.
    const CScriptObject rotation(Quaternion(0.5f, 0.1f, 0.2f, 0.3f));
    const Quaternion q = rotation.GetQuaternion();
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.z, 0.3f);
    CScriptObject table = CScriptObject::CreateTable();
    table.Set(Vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(table.GetVector().y, 5.0f);

    ASSERT_TRUE(RunScript("delete Vector;"));
    const CScriptObject missing(Vec3(1.0f, 1.0f, 1.0f));
    // Without the script class no instance can be made. The handle stays null and the failure is
    // logged once.
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(m_log.Count("Error while creating instance."), 1);
}

TEST_F(ScriptObjectTest, InstanceClassNamesComeFromTheRootTable)
{
    EXPECT_STREQ(CScriptObject::CreateInstance("Thing").GetInstanceClass().c_str(), "Thing");
    EXPECT_STREQ(Root("Thing").GetInstanceClass().c_str(), "Thing");
    EXPECT_TRUE(Root("values").GetInstanceClass().IsEmpty());
    // This class is stored under no name in the root table, so the search for its name finds
    // nothing.
    ASSERT_TRUE(RunScript("hidden <- (class {})();"));
    EXPECT_TRUE(Root("hidden").GetInstanceClass().IsEmpty());
    // The root table has a slot of this name, but it holds a table and not a class. The request
    // gives null without logging.
    EXPECT_TRUE(CScriptObject::CreateInstance("values").IsNull());
    EXPECT_TRUE(m_log.m_lines.empty());
}

TEST_F(ScriptObjectTest, DebugValueTexts)
{
    ASSERT_TRUE(RunScript(R"(
        probes <- [null, true, 5, 2.5, "ab", [], {}, Vector(), Thing(), (class {})(), Quaternion(), print];
        probes[7].X = 1; probes[7].Y = 2; probes[7].Z = 3;
    )"));
    // The entry at index 9 is an instance of an unnamed class and gets the vector text with zeros.
    // The middle angle of the default quaternion is -0.00 because t = -2 (0 * 0 - 1 * 0)
    // multiplies zero by a negative number, which keeps the sign.
    const char* expected[] = {"null",
                              "bool:1",
                              "int:5",
                              "float:2.5",
                              "string:'ab'",
                              "array",
                              "table",
                              "vector:(1.00, 2.00, 3.00)",
                              "instance:Thing",
                              "vector:(0.00, 0.00, 0.00)",
                              "quaternion:(0.00, -0.00, 0.00)",
                              "internal"};
    const CScriptObject probes = Root("probes");
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(probes.GetSubElement(i).GetDebugValue().c_str(), expected[i]) << i;
}

TEST_F(ScriptObjectTest, QuaternionDebugAnglesAtThePoles)
{
    // t = -2 (y z - w x) at +1 and -1 picks the pole formulas.
    const CScriptObject up(Quaternion(1.0f, 0.5f, 0.0f, 0.5f));
    // For up, w = 1, x = 0.5, y = 0 and z = 0.5, so t = -2 (0 - 0.5) = 1. Here the negative x
    // gives t = -2 (0 + 0.5) = -1. All the inputs are exact in binary, so t hits both poles
    // exactly.
    const CScriptObject down(Quaternion(1.0f, -0.5f, 0.0f, 0.5f));
    // 1.57 is a quarter turn in radians; the first angle is 0 at the poles.
    EXPECT_STREQ(up.GetDebugValue().c_str(), "quaternion:(0.00, 1.57, 1.11)");
    EXPECT_STREQ(down.GetDebugValue().c_str(), "quaternion:(0.00, -1.57, -1.11)");
}

TEST_F(ScriptObjectTest, AttributesOfClassesAndMembers)
{
    ASSERT_TRUE(RunScript("class Marked </ kind = \"class\" /> { </ kind = \"field\" /> field = 1; }"));
    const CScriptObject marked = Root("Marked");
    // A null name asks for the attributes of the class itself, a member name for those of that
    // member.
    EXPECT_STREQ(marked.GetAttributes(nullptr).GetString("kind"), "class");
    EXPECT_STREQ(marked.GetAttributes("field").GetString("kind"), "field");
    EXPECT_TRUE(marked.GetAttributes("none").IsNull());
    // A table has no attributes, so the result is null as for an unknown member.
    EXPECT_TRUE(Root("values").GetAttributes(nullptr).IsNull());
}

TEST_F(ScriptObjectTest, DeepCloneAndDeepEqualCallTheScripts)
{
    const CScriptObject values = Root("values");
    // Deep cloning calls a script function named Clone. It is not defined yet, so the result is
    // null and one failed call is counted.
    EXPECT_TRUE(values.DeepClone().IsNull());
    EXPECT_EQ(CallFailures(), 1);

    ASSERT_TRUE(RunScript("function Clone(v) { return deep_clone(v); }"));
    const CScriptObject copy = values.DeepClone();
    EXPECT_TRUE(copy.IsTable());
    EXPECT_NE(copy, values);
    EXPECT_TRUE(copy.IsDeepEqual(values));
    // This copies the handle, not the table, so the write below changes copy as well. values still
    // has i = 7, and 8 against 7 makes the two unequal.
    CScriptObject changed = copy;
    changed.Set("i", 8);
    EXPECT_FALSE(changed.IsDeepEqual(values));
}

TEST_F(ScriptObjectTest, DebugPrintCallsTheCommonPrinter)
{
    // Debug_Print hands the value to printVal in this table, and what the script prints is
    // collected in s_printed.
    ASSERT_TRUE(RunScript("q_Common <- { function printVal(v) { print(\"value=\" + v); } };"));
    CScriptObject(42).Debug_Print();
    EXPECT_NE(s_printed.find("value=42"), std::string::npos);
    EXPECT_EQ(CallFailures(), 0);
}

TEST_F(ScriptObjectTest, RootTableOperationsFindNothingBeforeTheHostHasIt)
{
    // Puts the host back into the state before it has taken the root table, while the VM keeps its
    // own with all the classes.
    SetScriptHostRootTable(CScriptObject());
    EXPECT_TRUE(CScriptObject::CreateInstance("Thing").IsNull());
    CScriptObject thing;
    // Root would go through the cleared handle, so the class is fetched from the VM's root table
    // by way of the stack.
    sq_pushroottable(vm);
    thing = CScriptObject::CopyFromStack(-1).GetSubElement("Thing");
    sq_poptop(vm);
    EXPECT_TRUE(thing.GetInstanceClass().IsEmpty());
    // Deep comparison is a script call too, so even equal numbers give false when the function
    // cannot be found. This is the one failure counted below.
    EXPECT_FALSE(CScriptObject(1).IsDeepEqual(CScriptObject(1)));
    EXPECT_EQ(CallFailures(), 1);
}

} // namespace
