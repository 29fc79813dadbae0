// The same small programs run through the script machine and through Lua 5.4,
// side by side: recursive calls, a numeric loop, an integer loop of multiply,
// add, exclusive or, shifts, remainder and a comparison, filling and reading a
// table and an array, building a string, and method calls on class instances.
// Each program is compiled once; an iteration runs it to its result.
// The start-up row starts a whole process per iteration: a program that embeds
// the script machine against the lua5.4 interpreter, each running one return.
#include "external/squirrel/include/squirrel.h"
#include "tests/external/squirrel/ScriptMachine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstring>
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
};

const SProgram PROGRAMS[] = {
    {"fib", "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }", "return fib(22);",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end", "return fib(22)"},
    {"loop", "", "local s = 0; for (local i = 0; i < 200000; i++) s += i % 7; return s;", "",
     "local s = 0 for i = 0, 199999 do s = s + i % 7 end return s"},
    // Values stay below 2^31, so the 32-bit and the 64-bit integers agree.
    {"integers", "",
     "local h = 0; for (local i = 0; i < 200000; i++) { h = (h * 31 + i) ^ (h >> 3);"
     " h = (h ^ (i << 2)) % 1000003; if (h > 500000) h = h - 12345; } return h;",
     "",
     "local h = 0 for i = 0, 199999 do h = (h * 31 + i) ~ (h >> 3) h = (h ~ (i << 2)) % 1000003"
     " if h > 500000 then h = h - 12345 end end return h"},
    {"table", "",
     "local t = {}\n for (local i = 0; i < 10000; i++) t[i] <- i;"
     " local s = 0; for (local i = 0; i < 10000; i++) s += t[i]; return s;",
     "", "local t = {} for i = 0, 9999 do t[i] = i end local s = 0 for i = 0, 9999 do s = s + t[i] end return s"},
    {"array", "",
     "local a = []; for (local i = 0; i < 10000; i++) a.append(i); local s = 0; foreach (v in a) s += v; return s;", "",
     "local a = {} for i = 1, 10000 do a[#a + 1] = i - 1 end local s = 0 for _, v in ipairs(a) do s = s + v end"
     " return s"},
    {"strings", "", "local s = \"\"; for (local i = 0; i < 1000; i++) s += \"ab\"; return s.len();", "",
     "local s = '' for i = 1, 1000 do s = s .. 'ab' end return #s"},
    {"methods", "class Acc { n = 0; function add(x) { n += x; } }",
     "local a = Acc(); for (local i = 0; i < 50000; i++) a.add(i); return a.n;",
     "Acc = {} Acc.__index = Acc function Acc.new() return setmetatable({n = 0}, Acc) end"
     " function Acc:add(x) self.n = self.n + x end",
     "local a = Acc.new() for i = 0, 49999 do a:add(i) end return a.n"},
};

bool SqCompile(HSQUIRRELVM vm, const char* src)
{
    return sq_compilebuffer(vm, src, static_cast<SQInteger>(std::strlen(src)), "bench", SQFalse) == 0;
}

void Squirrel(benchmark::State& state, const SProgram& p)
{
    HSQUIRRELVM vm = SharedScriptMachine();
    const SQInteger top = sq_gettop(vm);
    if (*p.sqSetup)
    {
        if (!SqCompile(vm, p.sqSetup))
            return state.SkipWithError("setup does not compile");
        sq_pushroottable(vm);
        sq_call(vm, 1, SQFalse, SQFalse);
        sq_settop(vm, top);
    }
    if (!SqCompile(vm, p.sqRun))
        return state.SkipWithError("program does not compile");
    SQInteger result = 0;
    for (auto _ : state)
    {
        sq_pushroottable(vm);
        if (sq_call(vm, 1, SQTrue, SQFalse) != 0)
            return state.SkipWithError("program failed");
        sq_getinteger(vm, -1, &result);
        sq_poptop(vm);
    }
    benchmark::DoNotOptimize(result);
    sq_settop(vm, top);
}

void Lua(benchmark::State& state, const SProgram& p)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (*p.luaSetup && luaL_dostring(L, p.luaSetup) != LUA_OK)
        return state.SkipWithError("setup failed");
    if (luaL_loadstring(L, p.luaRun) != LUA_OK)
        return state.SkipWithError("program does not compile");
    lua_Integer result = 0;
    for (auto _ : state)
    {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK)
            return state.SkipWithError("program failed");
        result = lua_tointeger(L, -1);
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(result);
    lua_close(L);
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

void StartUp(benchmark::State& state, const char* const* argv)
{
    for (auto _ : state)
        if (!RunProcess(argv))
            return state.SkipWithError("the program did not run");
}

const char* const EMBED_ARGV[] = {SQ_EMBED_PROGRAM, "return 0;", nullptr};
const char* const LUA_ARGV[] = {LUA_PROGRAM, "-e", "return 0", nullptr};

int RegisterAll()
{
    for (const SProgram& p : PROGRAMS)
    {
        benchmark::RegisterBenchmark((std::string("Squirrel/") + p.name).c_str(), Squirrel, p);
        benchmark::RegisterBenchmark((std::string("Lua/") + p.name).c_str(), Lua, p);
    }
    benchmark::RegisterBenchmark("Squirrel/startup", StartUp, EMBED_ARGV)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Lua/startup", StartUp, LUA_ARGV)->Unit(benchmark::kMillisecond);
    return 0;
}

const int GRegistered = RegisterAll();

} // namespace
