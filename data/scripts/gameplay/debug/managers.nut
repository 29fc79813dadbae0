// "sqrun managers": tries the game's services as a script does: saves a
// table to a file and reads it back, asks for a quick save, unloads the
// level and checks that the world was left empty, then ends the run as a
// benchmark run ends, writing benchmark_results.txt.

local saved = { name = "sample", count = 3, weight = 2.5, open = true, none = null, list = [1, "two", [3.5]] };
print(format("managers: saved %s\n", ::QFileSystem.SaveTo("managers.sqbin", saved) ? "yes" : "no"));

function Same(a, b)
{
    if (typeof a != typeof b)
        return false;
    if (typeof a == "table" || typeof a == "array")
    {
        if (a.len() != b.len())
            return false;
        foreach (key, value in a)
            if (!(key in b) || !Same(value, b[key]))
                return false;
        return true;
    }
    return a == b;
}
local loaded = ::QFileSystem.LoadFrom("managers.sqbin");
print(format("managers: loaded equal %s\n", Same(saved, loaded) ? "yes" : "no"));

print(format("managers: quick save requested %s\n",
             ::QSaveGameSystem.SaveGameAndProfileRequest("debug", true, ::q_World.LevelShotOffset()) ? "yes" : "no"));

::q_World.AddGlobalEvent(1.0, function() {
    ::q_World.Initialize();
    print(format("managers: world empty %s\n", ::Debug.CheckWorldIsEmpty() ? "yes" : "no"));
    ::QSystem.ShutdownBenchmarkMode(59.5, 30, 144.25);
});
