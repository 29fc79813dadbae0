/*
 * Runs script source on a live machine and turns values into text, so tests compare strings
 * instead of stack objects. SetUp loads the script function show into the root table, and both
 * Show and Eval depend on it. Run leaves one result on success and nothing on failure. Show and
 * Eval put the stack top back where it was, while CheckStackCases leaves the stack empty.
 */
#include "tests/external/squirrel/SqApiFixture.h"

#include "tests/external/squirrel/SqApiStackText.h"

#include <cstring>

unsigned PoolSlotsInUse()
{
    unsigned used = 0;
    for (unsigned pool = 0; pool < CSquirrelAllocator::POOL_COUNT; ++pool)
        used += GSquirrelAllocator->GetSegmentCount(pool) * CSquirrelAllocator::SEGMENT_SLOTS[pool] -
                GSquirrelAllocator->GetFreeSlotCount(pool);
    return used;
}

namespace
{

// Shows arrays element by element and strings quoted, so results compare as text.
const char* const SHOW_SOURCE = R"(
function show(v) {
    local t = type(v);
    if (t == "array") {
        local s = "[";
        foreach (i, e in v) s += (i ? "," : "") + show(e);
        return s + "]";
    }
    if (t == "string") return "\"" + v + "\"";
    if (t == "null") return "null";
    if (t == "integer" || t == "float" || t == "bool") return v.tostring();
    return t;
}
)";

} // namespace

void SqApiTest::SetUp()
{
    GSquirrelAllocator = new CSquirrelAllocator;
    GSquirrelAllocator->Initialize();
    vm = sq_open(1024);
    const SQInteger top = sq_gettop(vm);
    ASSERT_TRUE(Run(SHOW_SOURCE)) << LastError();
    // Run leaves the script's result on the stack; dropping it gives each test the stack as
    // sq_open left it.
    sq_settop(vm, top);
}

void SqApiTest::TearDown()
{
    sq_close(vm);
    EXPECT_EQ(PoolSlotsInUse(), 0u) << "script objects leaked";
    delete GSquirrelAllocator;
    GSquirrelAllocator = nullptr;
}

std::string SqApiTest::LastError()
{
    sq_getlasterror(vm);
    const SQChar* s = nullptr;
    std::string text;
    // The characters belong to the script string, so they are copied into text before the pop can
    // release it.
    if (sq_gettype(vm, -1) == OT_STRING && sq_getstring(vm, -1, &s) == SQ_OK)
        text = s;
    sq_poptop(vm);
    return text;
}

bool SqApiTest::Run(const std::string& source)
{
    if (sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()), "test", SQFalse) < 0)
        return false;
    sq_pushroottable(vm);
    const bool ok = sq_call(vm, 1, SQTrue, SQFalse) == SQ_OK;
    // After a successful call the closure lies under the result and is taken out from below it.
    // After a failed one only the closure is left.
    if (ok)
        sq_remove(vm, -2);
    else
        sq_poptop(vm);
    return ok;
}

std::string SqApiTest::Show(SQInteger idx)
{
    const SQInteger top = sq_gettop(vm);
    // A negative index is turned into one counted from the bottom before anything is pushed: with
    // top 3, -1 becomes 3 and stays right afterwards.
    const SQInteger abs = idx < 0 ? top + idx + 1 : idx;
    sq_pushroottable(vm);
    sq_pushstring(vm, "show", -1);
    sq_get(vm, -2);
    sq_pushroottable(vm);
    sq_push(vm, abs);
    std::string text = "error: show failed";
    const SQChar* s = nullptr;
    if (sq_call(vm, 2, SQTrue, SQFalse) == SQ_OK && sq_getstring(vm, -1, &s) == SQ_OK)
        text = s;
    sq_settop(vm, top);
    return text;
}

std::string SqApiTest::Eval(const std::string& expr, const std::string& prelude)
{
    const SQInteger top = sq_gettop(vm);
    std::string result;
    // Prelude and expression are compiled as one text, so the expression can use locals the
    // prelude declares.
    if (Run(prelude + "\nreturn show(" + expr + ");"))
    {
        const SQChar* s = nullptr;
        result = sq_getstring(vm, -1, &s) == SQ_OK ? s : "?";
    }
    else
    {
        result = "error: " + LastError();
    }
    sq_settop(vm, top);
    return result;
}

void SqApiTest::CheckStackCases(const std::vector<SStackCase>& cases)
{
    for (const SStackCase& c : cases)
    {
        sq_settop(vm, 0);
        sq_reseterror(vm);
        c.setup(vm);
        EXPECT_EQ(c.call(vm), c.result) << c.name;
        EXPECT_EQ(StackText(vm), c.stackAfter) << c.name;
        if (c.error)
        {
            EXPECT_EQ(LastError(), c.error) << c.name;
        }
    }
    sq_settop(vm, 0);
}
