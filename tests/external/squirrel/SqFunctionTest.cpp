/*
 * Tests Squirrel function objects by building them directly and checking their fields, without
 * compiling any script. The first tests cover a prototype's memory layout and its line and
 * local-variable lookups, then the references that script and native closures hold. The
 * ScriptGenerator tests start from a machine state assembled by hand in SetUp: Yield has to move
 * that frame into the generator before Resume can put it back. Fixture-owned references and
 * machine stacks are emptied again in TearDown, while call frames and registers filled by Resume
 * are cleared by the tests themselves.
 */
#include "tests/external/squirrel/ScriptMachineTest.h"

#include "external/squirrel/squirrel/sqclosure.h"
#include "external/squirrel/squirrel/sqstring.h"
#include "external/squirrel/squirrel/sqtable.h"

namespace
{
using ScriptFunction = ScriptMachineTest;

SQObjectPtr Int(SQInteger i) { return SQObjectPtr(i); }

TEST_F(ScriptFunction, PrototypeIsOneBlockSizedByItsCounts)
{
    const unsigned before = SlotsInUse();
    // The counts are, in order, instructions, literals, parameters, nested functions, outer
    // values, line infos, local variable infos and default parameters.
    SQObjectPtr proto(SQFunctionProto::Create(3, 2, 1, 1, 1, 2, 2, 1));
    SQFunctionProto* f = _funcproto(proto);
    EXPECT_EQ(SlotsInUse(), before + 1);
    EXPECT_EQ(f->_ninstructions, 3);
    EXPECT_EQ(f->_nliterals, 2);
    EXPECT_EQ(f->_ndefaultparams, 1);
    EXPECT_EQ(f->_stacksize, 0);
    EXPECT_FALSE(f->_bgenerator);
    EXPECT_EQ(sq_type(f->_literals[1]), OT_NULL);
    EXPECT_EQ(sq_type(f->_name), OT_NULL);
    // The arrays follow the header directly: instructions start right after it, and the single
    // default parameter ends exactly where BlockSize says the block does. Adding or reordering an
    // array means keeping both ends true.
    EXPECT_EQ(reinterpret_cast<char*>(f->_instructions), reinterpret_cast<char*>(f + 1));
    EXPECT_EQ(reinterpret_cast<char*>(f->_defaultparams + 1),
              reinterpret_cast<char*>(f) + SQFunctionProto::BlockSize(3, 2, 1, 1, 1, 2, 2, 1));

    SQObjectPtr nested(SQFunctionProto::Create(0, 0, 0, 0, 0, 0, 0, 0));
    f->_functions[0] = nested;
    f->_literals[0] = Str("literal");
    f->_outervalues[0] = SQOuterVar(Str("outer"), Int(3), otLOCAL);
    f->_name = Str("fn");
    // From here the slot in f->_functions holds the nested prototype, so releasing proto has to
    // release it too, along with the strings stored above.
    nested.Null();
}

TEST_F(ScriptFunction, LineOfAnInstruction)
{
    SQObjectPtr proto(SQFunctionProto::Create(10, 0, 0, 0, 0, 3, 0, 0));
    SQFunctionProto* f = _funcproto(proto);
    // Each entry is a line followed by the instruction index it was recorded at.
    f->_lineinfos[0] = {5, 0};
    f->_lineinfos[1] = {7, 3};
    f->_lineinfos[2] = {9, 6};
    const struct
    {
        int op;
        SQInteger line;
    } cases[] = {{0, 5}, {2, 5}, {3, 5}, {4, 7}, {6, 7}, {7, 9}, {9, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(f->GetLine(f->_instructions + c.op), c.line) << c.op;

    // With no line entries at all the lookup answers 0.
    SQObjectPtr bare(SQFunctionProto::Create(1, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(_funcproto(bare)->GetLine(_funcproto(bare)->_instructions), 0);
}

TEST_F(ScriptFunction, LocalsLiveAtAnInstructionInListOrder)
{
    SQObjectPtr proto(SQFunctionProto::Create(10, 0, 0, 0, 0, 0, 3, 0));
    SQFunctionProto* f = _funcproto(proto);
    f->_localvarinfos[0]._name = Str("a");
    f->_localvarinfos[0]._start_op = 0;
    f->_localvarinfos[0]._end_op = 9;
    f->_localvarinfos[0]._pos = 1;
    f->_localvarinfos[1]._name = Str("b");
    f->_localvarinfos[1]._start_op = 6;
    f->_localvarinfos[1]._end_op = 9;
    f->_localvarinfos[1]._pos = 2;
    f->_localvarinfos[2]._name = Str("c");
    f->_localvarinfos[2]._start_op = 2;
    f->_localvarinfos[2]._end_op = 5;
    f->_localvarinfos[2]._pos = 3;
    vm->_stackbase = 10;
    vm->_top = 20;
    vm->_stack[11] = Int(111);
    vm->_stack[12] = Int(112);
    vm->_stack[13] = Int(113);

    // The third argument counts only the locals live at the given op. At op 3 b has not started (6
    // to 9), so index 0 is a and index 1 is c. A hit also pushes the value found at stack base
    // plus _pos: for c that is slot 10 + 3, holding 113.
    EXPECT_STREQ(f->GetLocal(vm, 10, 0, 3), "a");
    EXPECT_STREQ(f->GetLocal(vm, 10, 1, 3), "c");
    EXPECT_EQ(_integer(vm->Top()), 113);
    EXPECT_EQ(vm->_top, 22);
    // A miss returns null and pushes nothing, so _top stays at 22 after the two hits.
    EXPECT_EQ(f->GetLocal(vm, 10, 2, 3), nullptr);
    EXPECT_EQ(f->GetLocal(vm, 10, 4, 3), nullptr);
    EXPECT_EQ(vm->_top, 22);
    // The end op is inclusive: at op 9 both a and b are live, which makes b index 1.
    EXPECT_STREQ(f->GetLocal(vm, 10, 1, 9), "b");
    EXPECT_EQ(_integer(vm->Top()), 112);
    vm->Pop(3);
}

SQInteger NativeNothing(HSQUIRRELVM) { return 0; }

TEST_F(ScriptFunction, ClosuresHoldTheirParts)
{
    SQObjectPtr proto(SQFunctionProto::Create(1, 0, 0, 0, 0, 0, 0, 0));
    SQObjectPtr closure(SQClosure::Create(ss, _funcproto(proto)));
    // One reference is the local proto, the other belongs to the closure.
    EXPECT_EQ(_funcproto(proto)->_uiRef, 2u);
    EXPECT_EQ(sq_type(_closure(closure)->_env), OT_NULL);
    EXPECT_TRUE(_closure(closure)->_outervalues.empty());

    SQObjectPtr env(SQTable::Create(ss, 0));
    // The environment is stored as a weak reference object, not as the table itself.
    _closure(closure)->_env = SQObjectPtr(_table(env)->GetWeakRef(OT_TABLE));
    _closure(closure)->_defaultparams.push_back(Str("default"));

    SQObjectPtr native(SQNativeClosure::Create(ss, NativeNothing));
    EXPECT_EQ(_nativeclosure(native)->_nparamscheck, 0);
    EXPECT_EQ(_nativeclosure(native)->_function, &NativeNothing);
    _nativeclosure(native)->_outervalues.push_back(closure);
    CompileTypemask(_nativeclosure(native)->_typecheck, "t s");
    proto.Null();
    closure.Null();
    // With the local handle gone, the native closure's outer value is the sole owner left.
    EXPECT_EQ(_closure(_nativeclosure(native)->_outervalues[0])->_uiRef, 1u);
}

// A machine running a generator frame: registers 0-3 hold this and three values,
// two varargs and one exception trap of the frame.
class ScriptGenerator : public ScriptMachineTest
{
protected:
    void SetUp() override
    {
        ScriptMachineTest::SetUp();
        proto = SQFunctionProto::Create(4, 0, 1, 0, 0, 0, 0, 0);
        closure = SQClosure::Create(ss, _funcproto(proto));
        generator = SQGenerator::Create(ss, _closure(closure));
        gen = _generator(generator);

        // The frame occupies slots 5 to 8, with _top one past its last register.
        vm->_stackbase = 5;
        vm->_top = 9;
        for (SQInteger i = 0; i < 4; i++)
            vm->_stack[5 + i] = Int(100 + i);
        vm->_vargsstack.push_back(Str("outer vararg"));
        vm->_vargsstack.push_back(Str("v0"));
        vm->_vargsstack.push_back(Str("v1"));
        vm->_etraps.push_back(TrapRecord(0, 0, nullptr, 0));
        vm->_etraps.push_back(TrapRecord(5, 9, _funcproto(proto)->_instructions + 2, 3));
        SQVM::CallInfo* frame = vm->PushCallInfo();
        frame->_closure = closure;
        frame->_generator = gen;
        // Only the topmost trap belongs to this frame; the one pushed before it must survive a
        // Yield.
        frame->_etraps = 1;
        frame->_vargs.size = 2;
        // Base 1 skips the outer vararg, so the frame's own two are v0 and v1.
        frame->_vargs.base = 1;
        frame->_ip = _funcproto(proto)->_instructions + 1;
    }
    void TearDown() override
    {
        // gen is a plain pointer into the object that generator keeps alive, so it is cleared
        // first.
        gen = nullptr;
        generator.Null();
        closure.Null();
        proto.Null();
        vm->_vargsstack.resize(0);
        vm->_etraps.resize(0);
        ScriptMachineTest::TearDown();
    }

    SQObjectPtr proto, closure, generator;
    SQGenerator* gen = nullptr;
};

TEST_F(ScriptGenerator, YieldMovesTheFrameIntoTheGenerator)
{
    ASSERT_TRUE(gen->Yield(vm));
    EXPECT_EQ(gen->_state, SQGenerator::eSuspended);
    ASSERT_EQ(gen->_stack.size(), 4u);
    for (SQInteger i = 0; i < 4; i++)
    {
        EXPECT_EQ(_integer(gen->_stack[i]), 100 + i);
        EXPECT_EQ(sq_type(vm->_stack[5 + i]), OT_NULL);
    }
    ASSERT_EQ(gen->_vargsstack.size(), 2u);
    EXPECT_STREQ(_stringval(gen->_vargsstack[0]), "v1"); // reversed
    EXPECT_STREQ(_stringval(gen->_vargsstack[1]), "v0");
    EXPECT_EQ(gen->_ci._generator, nullptr);
    EXPECT_EQ(_closure(gen->_ci._closure), _closure(closure));
    ASSERT_EQ(gen->_etraps.size(), 1u);
    EXPECT_EQ(gen->_etraps[0]._extarget, 3);
    EXPECT_EQ(vm->_etraps.size(), 1u);

    // A second Yield on a suspended generator fails. Its message differs by one word from the one
    // for a killed generator, checked in the next test.
    EXPECT_FALSE(gen->Yield(vm));
    EXPECT_EQ(LastError(), "internal vm error, yielding dead generator");
}

TEST_F(ScriptGenerator, ResumeRestoresFrameVarargsAndTraps)
{
    ASSERT_TRUE(gen->Yield(vm));
    // The caller's frame returns: the machine's varargs and top drop back.
    vm->_vargsstack.resize(1);
    vm->_stackbase = 0;
    vm->_top = 3;
    vm->ci = nullptr;
    vm->_callsstacksize = 0;
    // Setting the frame count to 0 by hand leaves the old entry's closure reference in place, so
    // it is dropped here.
    vm->_callstackdata[0]._closure.Null();

    ASSERT_TRUE(gen->Resume(vm, 2));
    EXPECT_EQ(gen->_state, SQGenerator::eRunning);
    // The frame comes back at the caller's top rather than at its old base 5: base 3, and top 3 +
    // 4 = 7.
    EXPECT_EQ(vm->_stackbase, 3);
    EXPECT_EQ(vm->_top, 7);
    for (SQInteger i = 0; i < 4; i++)
    {
        EXPECT_EQ(_integer(vm->_stack[3 + i]), 100 + i);
        EXPECT_EQ(sq_type(gen->_stack[i]), OT_NULL);
    }
    ASSERT_EQ(vm->_callsstacksize, 1);
    EXPECT_EQ(vm->ci->_generator, gen);
    EXPECT_EQ(vm->ci->_target, 2);
    EXPECT_EQ(vm->ci->_prevtop, 3);
    EXPECT_EQ(vm->ci->_prevstkbase, 3);
    EXPECT_EQ(vm->ci->_vargs.size, 2);
    // The base is the size of the machine's vararg stack at the moment of resuming, here 1 for the
    // outer vararg.
    EXPECT_EQ(vm->ci->_vargs.base, 1);
    EXPECT_EQ(vm->ci->_ip, _funcproto(proto)->_instructions + 1);
    ASSERT_EQ(vm->_vargsstack.size(), 3u);
    EXPECT_STREQ(_stringval(vm->_vargsstack[1]), "v0"); // back in their order
    EXPECT_STREQ(_stringval(vm->_vargsstack[2]), "v1");
    EXPECT_TRUE(gen->_vargsstack.empty());
    ASSERT_EQ(vm->_etraps.size(), 2u);
    EXPECT_EQ(vm->_etraps[1]._extarget, 3);

    EXPECT_FALSE(gen->Resume(vm, 0));
    EXPECT_EQ(LastError(), "resuming active generator");
    // Kill drops the closure and marks the generator dead, after which Resume and Yield each fail
    // with their own message.
    gen->Kill();
    EXPECT_EQ(sq_type(gen->_closure), OT_NULL);
    EXPECT_FALSE(gen->Resume(vm, 0));
    EXPECT_EQ(LastError(), "resuming dead generator");
    EXPECT_FALSE(gen->Yield(vm));
    EXPECT_EQ(LastError(), "internal vm error, yielding a dead generator");

    // TearDown does not touch call frames or registers, so the references that Resume put there
    // are released here.
    vm->ci->_closure.Null();
    for (SQInteger i = 0; i < 4; i++)
        vm->_stack[3 + i].Null();
}

TEST_F(ScriptGenerator, ResumeGrowsAShortStack)
{
    ASSERT_TRUE(gen->Yield(vm));
    // Four registers from slot 62 need a stack of at least 66, and the last of them, 103, lands in
    // slot 65.
    vm->_top = 62;
    vm->_stackbase = 60;
    ASSERT_TRUE(gen->Resume(vm, 0));
    EXPECT_GE(vm->_stack.size(), 66u);
    EXPECT_EQ(_integer(vm->_stack[65]), 103);
    for (SQInteger i = 0; i < 4; i++)
        vm->_stack[62 + i].Null();
    // The frame from SetUp was never popped in this test, so both it and the resumed one are
    // discarded together.
    vm->_callstackdata.resize(0);
}
} // namespace
