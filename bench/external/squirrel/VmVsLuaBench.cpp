// The same small programs run through the script machine and through Lua 5.4,
// side by side: recursive calls, a numeric loop, an integer loop of multiply,
// add, exclusive or, shifts, remainder and a comparison, filling and reading a
// table and an array, building a string, and method calls on class instances.
// Each program is compiled once; both sides must give the same result, then
// they run interleaved in blocks (bench/support/PeerPair.h), and the rows
// report the machine's time over Lua's with its spread.
// The start-up row starts a whole process per run: a program that embeds the
// script machine against the lua5.4 interpreter, each running one return.
#include "bench/support/PeerPair.h"
#include "external/squirrel/include/squirrel.h"
#include "tests/external/squirrel/ScriptMachine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>
#include <string>
#include <spawn.h>
#include <sys/wait.h>

namespace
{

struct SProgram
{
    const char* name;
    const char* sqSetup;
    const char* sqRun;
    const char* luaSetup;
    const char* luaRun;
    // Runs per side in each timed block.
    int repeats;
};

const SProgram PROGRAMS[] = {
    {"fib", "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }", "return fib(22);",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end", "return fib(22)", 2},
    {"loop", "", "local s = 0; for (local i = 0; i < 200000; i++) s += i % 7; return s;", "",
     "local s = 0 for i = 0, 199999 do s = s + i % 7 end return s", 2},
    // Values stay below 2^31, so the 32-bit and the 64-bit integers agree.
    {"integers", "",
     "local h = 0; for (local i = 0; i < 200000; i++) { h = (h * 31 + i) ^ (h >> 3);"
     " h = (h ^ (i << 2)) % 1000003; if (h > 500000) h = h - 12345; } return h;",
     "",
     "local h = 0 for i = 0, 199999 do h = (h * 31 + i) ~ (h >> 3) h = (h ~ (i << 2)) % 1000003"
     " if h > 500000 then h = h - 12345 end end return h",
     1},
    {"table", "",
     "local t = {}\n for (local i = 0; i < 10000; i++) t[i] <- i;"
     " local s = 0; for (local i = 0; i < 10000; i++) s += t[i]; return s;",
     "", "local t = {} for i = 0, 9999 do t[i] = i end local s = 0 for i = 0, 9999 do s = s + t[i] end return s", 16},
    {"array", "",
     "local a = []; for (local i = 0; i < 10000; i++) a.append(i); local s = 0; foreach (v in a) s += v; return s;", "",
     "local a = {} for i = 1, 10000 do a[#a + 1] = i - 1 end local s = 0 for _, v in ipairs(a) do s = s + v end"
     " return s",
     8},
    {"strings", "", "local s = \"\"; for (local i = 0; i < 1000; i++) s += \"ab\"; return s.len();", "",
     "local s = '' for i = 1, 1000 do s = s .. 'ab' end return #s", 30},
    {"methods", "class Acc { n = 0; function add(x) { n += x; } }",
     "local a = Acc(); for (local i = 0; i < 50000; i++) a.add(i); return a.n;",
     "Acc = {} Acc.__index = Acc function Acc.new() return setmetatable({n = 0}, Acc) end"
     " function Acc:add(x) self.n = self.n + x end",
     "local a = Acc.new() for i = 0, 49999 do a:add(i) end return a.n", 2},
};

bool SqCompile(HSQUIRRELVM vm, const char* src)
{
    return sq_compilebuffer(vm, src, static_cast<SQInteger>(std::strlen(src)), "bench", SQFalse) == 0;
}

// A program compiled once on the shared script machine, its closure kept on
// the stack; Run calls it and gives its integer result.
class CSquirrelSide
{
public:
    explicit CSquirrelSide(const SProgram& p)
        : _vm(SharedScriptMachine())
        , _top(sq_gettop(_vm))
    {
        if (*p.sqSetup)
        {
            if (!SqCompile(_vm, p.sqSetup))
                return;
            sq_pushroottable(_vm);
            const bool ran = sq_call(_vm, 1, SQFalse, SQFalse) == 0;
            sq_settop(_vm, _top);
            if (!ran)
                return;
        }
        _ready = SqCompile(_vm, p.sqRun);
    }
    ~CSquirrelSide() { sq_settop(_vm, _top); }

    bool Ready() const { return _ready; }
    bool Failed() const { return _failed; }
    long long Run()
    {
        sq_pushroottable(_vm);
        if (sq_call(_vm, 1, SQTrue, SQFalse) != 0)
        {
            _failed = true;
            return 0;
        }
        SQInteger result = 0;
        sq_getinteger(_vm, -1, &result);
        sq_poptop(_vm);
        return result;
    }

private:
    HSQUIRRELVM _vm;
    SQInteger _top;
    bool _ready = false;
    bool _failed = false;
};

// The same program on a Lua state of its own.
class CLuaSide
{
public:
    explicit CLuaSide(const SProgram& p)
        : _state(luaL_newstate())
    {
        luaL_openlibs(_state);
        if (*p.luaSetup && luaL_dostring(_state, p.luaSetup) != LUA_OK)
            return;
        _ready = luaL_loadstring(_state, p.luaRun) == LUA_OK;
    }
    ~CLuaSide() { lua_close(_state); }

    bool Ready() const { return _ready; }
    bool Failed() const { return _failed; }
    long long Run()
    {
        lua_pushvalue(_state, -1);
        if (lua_pcall(_state, 0, 1, 0) != LUA_OK)
        {
            _failed = true;
            lua_pop(_state, 1);
            return 0;
        }
        const lua_Integer result = lua_tointeger(_state, -1);
        lua_pop(_state, 1);
        return result;
    }

private:
    lua_State* _state;
    bool _ready = false;
    bool _failed = false;
};

// The script machine against Lua on one program, interleaved; both must first
// give the same result. Blocks of `repeats` runs keep the clock's grain small
// against a block.
void MachineVsLua(benchmark::State& state, const SProgram& p)
{
    CSquirrelSide squirrel(p);
    CLuaSide lua(p);
    if (!squirrel.Ready() || !lua.Ready())
        return state.SkipWithError("a side does not compile or set up");
    const long long sqResult = squirrel.Run();
    const long long luaResult = lua.Run();
    if (!PeerPair::SameResult(state, !squirrel.Failed() && !lua.Failed() && sqResult == luaResult,
                              std::string(p.name) + " gives " + std::to_string(sqResult) + " against " +
                                  std::to_string(luaResult)))
        return;
    long long sink = 0;
    PeerPair::Run(
        state, [&] { sink += squirrel.Run(); }, [&] { sink += lua.Run(); }, p.repeats);
    benchmark::DoNotOptimize(sink);
    if (squirrel.Failed() || lua.Failed())
        state.SkipWithError("a side failed while timed");
}

// Starts the program with its arguments and waits for it; false when it could
// not start or did not exit with 0.
bool RunProcess(const char* const* argv)
{
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* const EMBED_ARGV[] = {SQ_EMBED_PROGRAM, "return 0;", nullptr};
const char* const LUA_ARGV[] = {LUA_PROGRAM, "-e", "return 0", nullptr};

// A process embedding the machine against the lua5.4 interpreter, each
// started per run, interleaved in blocks of four starts.
void StartUp(benchmark::State& state)
{
    if (!PeerPair::SameResult(state, RunProcess(EMBED_ARGV) && RunProcess(LUA_ARGV), "a program did not run"))
        return;
    bool ran = true;
    PeerPair::Run(
        state, [&] { ran = RunProcess(EMBED_ARGV) && ran; }, [&] { ran = RunProcess(LUA_ARGV) && ran; }, 4);
    if (!ran)
        state.SkipWithError("a program did not run while timed");
}

int RegisterAll()
{
    for (const SProgram& p : PROGRAMS)
        benchmark::RegisterBenchmark((std::string("MachineVsLua/") + p.name).c_str(), MachineVsLua, p)
            ->Unit(benchmark::kMillisecond);
    // Timed by the clock: the processes run outside this one's CPU time.
    benchmark::RegisterBenchmark("MachineVsLua/startup", StartUp)->Unit(benchmark::kMillisecond)->UseRealTime();
    return 0;
}

const int GRegistered = RegisterAll();

} // namespace
