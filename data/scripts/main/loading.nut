// Loads of a level through the loading screen, a new game's or a save's:
// "StartLevelLoad" and "StartSaveLoad" ask QMenu for them; the engine then
// calls the root's LoadMapInternal (the world's LoadSaveGameInternal for a
// save) and its continuations on the "Loading" thread, in turns with the
// main thread's waits for the streaming, and the loaded level's area object
// hears the warm-up and the start on the main thread. Each phase is printed
// with the thread it ran on ("load: LoadMapInternal sample on Loading").

// The main thread, taken when a load is asked for (this file runs on the
// start-up's own thread, whose id a later thread may be given again).
::q_Common.m_mainThread <- null;
::q_Common.m_loadingLevel <- "";
// True while the load runs the level script of the level it loads.
::q_Common.m_runningLevelScript <- false;
// Told of each stage of the area (a debug script may set it).
::q_Common.m_loadObserver <- null;
::q_Common.m_voiceOversLoaded <- false;

function LoadingPhase(name)
{
    local thread = ::Debug.GetCurrentThreadId() == ::q_Common.m_mainThread ? "main" : "Loading";
    print(format("load: %s %s on %s\n", name, ::q_Common.m_loadingLevel, thread));
}

// The level a load is asked for.
function NameLoadingLevel(name)
{
    // The mission log's voice-overs come with the first level, loaded here
    // on the main thread.
    if (!::q_Common.m_voiceOversLoaded)
        ::q_Common.m_voiceOversLoaded = ::CSoundEngine.LoadSoundBank("data/sound/vo.fev", true);
    MenuMusic(false);
    ::q_Common.m_loadingLevel = name;
    ::q_Common.m_mainThread = ::Debug.GetCurrentThreadId();
    ::QMenu.SetLoadingLevelName(name);
}

// Starts the load of the level script <name>.nut at the scripts' root;
// false while another load runs.
function StartLevelLoad(name)
{
    NameLoadingLevel(name);
    return ::QMenu.RequestLoadMap();
}

// Starts the load of a save's level through the loading screen (the
// world's LoadSaveGameInternal phases, with the short warm-up of a normal
// save).
function StartSaveLoad(name)
{
    NameLoadingLevel(name);
    ::QMenu.RequestLoadWorld(false);
}

// A survival arena's level script: "map <arena>" runs it, and it hands the
// arena to the loading screen (true: the load is asked for); the load runs
// it again, and there the arena becomes the level: the sample map without
// its ceiling, with the player's survival controller set (its template
// holds the wave reached and the score).
function SurvivalArena(name)
{
    if (!::q_Common.m_runningLevelScript)
    {
        ::StartLevelLoad(name);
        return true;
    }
    dofile(SCRIPT_PATH + "levels/sample.nut");
    ::q_Level.InitialState = "open";
    ::q_World.qm_User.m_survivalController = { arena = name, qm_Template = { CurrentWave = 0, SurvivalPoints = 0 } };
    print("level " + name + ": survival\n");
    return false;
}

// The loaded level goes.
function LoadMapInternal()
{
    LoadingPhase("LoadMapInternal");
    ::q_World.Initialize();
}

// The level script sets ::q_Level: 2 goes on to its load, 0 (no level)
// ends the phases, and the load ends with the level not found.
function LoadMapInternalCont()
{
    LoadingPhase("LoadMapInternalCont");
    ::q_Level <- null;
    ::q_Common.m_runningLevelScript = true;
    try
    {
        dofile(SCRIPT_PATH + ::q_Common.m_loadingLevel + ".nut");
    }
    catch (error)
    {
        print("load: no level script " + ::q_Common.m_loadingLevel + " (" + error + ")\n");
    }
    ::q_Common.m_runningLevelScript = false;
    ::QMenu.LoadingTickProgress(0.2, 0.5);
    return ::q_Level == null ? 0 : 2;
}

// The level loads; 1: the main thread waits for its streaming.
function LoadMapInternalCont2()
{
    LoadingPhase("LoadMapInternalCont2");
    ::q_World.m_levelName = ::q_Common.m_loadingLevel;
    ::q_Level.Load();
    ::QMenu.LoadingTickProgress(0.8, 1.0);
    return 1;
}

// The level is in: its area answers the engine from now on.
function LoadMapInternalCont3()
{
    LoadingPhase("LoadMapInternalCont3");
    ::q_World.qm_Area = CArea(::q_World.m_levelName);
}

// The loaded level's area as the loads and the menus see it: its template
// with the mission's objectives and hints (the sample's, main/objectives.nut)
// and log entries (empty until the level gives it some), which entries were
// read, and the level's statistics and totals for the results.
class CArea
{
    m_name = "";
    qm_Template = null;
    m_readEntries = null; // log entry id -> true once read

    constructor(name)
    {
        m_name = name;
        qm_Template = { MissionObjectives = [], Hints = [], MissionPDA = ::SampleMissionPDA() };
        m_readEntries = {};
        qm_Template.MissionObjectives = ::SampleMissionObjectives();
        qm_Template.Hints = ::SampleHints();
    }

    function SetPDAEntryRead(id)
    {
        m_readEntries[id] <- true;
        foreach (entry in qm_Template.MissionPDA)
            if (entry.VuriviruId == id)
                entry.Read = true;
        print("pda: " + id + " read\n");
    }
    // The objective of that id, or null.
    function GetObjective(id)
    {
        return id in qm_Template.MissionObjectives ? qm_Template.MissionObjectives[id] : null;
    }

    // What the player did here, which the level results count up: the
    // sample counts only the hidden places found in this run (the level's
    // m_secretsFound) and the achievements earned in it; every other
    // figure is zero.
    function GetPlayerStatistics()
    {
        local found = LevelContent("m_secretsFound");
        local earned = ::q_World.qm_User.m_runAchievements;
        return { Money = 0.0, PowerPoints = 0.0, XP = 0.0, XPBonus = 0.0, XPBonusActions = 0.0,
                 DamageApplied = 0.0, Kills = 0, Secrets = found == null ? 0 : found.len(), DamageReceived = 0,
                 AchievementsUnlocked = earned == null ? [] : clone earned };
    }
    // The most there is to find in the running level: its secrets (the
    // level's Secrets, one entry each) and what its pickups (Pickups, each
    // a table of Money, XP, XPBonus and PowerPoints) hold in all; a level
    // without them has none to find.
    function GetSecretsTotal()
    {
        local secrets = LevelContent("Secrets");
        return secrets == null ? 0 : secrets.len();
    }
    function GetMoneyTotal() { return PickupsTotal("Money"); }
    function GetExpTotal() { return PickupsTotal("XP"); }
    function GetExpBonusTotal() { return PickupsTotal("XPBonus"); }
    function GetPowerPointsTotal() { return PickupsTotal("PowerPoints"); }
    function LevelContent(key)
    {
        local root = ::getroottable();
        if (!("q_Level" in root) || root.q_Level == null || !(key in root.q_Level))
            return null;
        return root.q_Level[key];
    }
    function PickupsTotal(key)
    {
        local total = 0.0;
        local pickups = LevelContent("Pickups");
        if (pickups != null)
            foreach (pickup in pickups)
                if (key in pickup)
                    total += pickup[key].tofloat();
        return total;
    }

    function Tell(stage)
    {
        print("area " + m_name + ": " + stage + "\n");
        if (::q_Common.m_loadObserver != null)
            ::q_Common.m_loadObserver(stage);
    }
    function LoadingWarmup() { Tell("LoadingWarmup"); }
    function LoadingWarmupEnded() { Tell("LoadingWarmupEnded"); }
    function InitTime() { Tell("InitTime"); }
    // A new game's level (not a save's) opens with its scripted moment as
    // play begins, when the key prompt is answered.
    function LoadingIsCompleted()
    {
        Tell("LoadingIsCompleted");
        if ("q_Level" in ::getroottable() && ::q_Level != null && "PlayOpening" in ::q_Level)
            ::q_World.AddGlobalEvent(0.0, function() { ::q_Level.PlayOpening(); });
    }
    function LoadingIsCompletedNormalSave() { Tell("LoadingIsCompletedNormalSave"); }
}

// The sample area's mission log: three entries, each a framed picture with
// a line of text, read out by its voice-over ("<SoundId>_menu" in the VO
// project), none read yet.
function SampleMissionPDA()
{
    local entries = [];
    foreach (n in ["01", "02", "03"])
        entries.append({ VuriviruId = "vx\\pda\\entry_" + n, SoundId = "VO/pda/entry_" + n, Read = false });
    return entries;
}
