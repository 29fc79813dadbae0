// The player's profile on the script side: the lifetime statistics the
// profile screen reads, the achievements, and the profile data the engine
// hands over when a profile becomes active, and written back by the profile
// save. Each call the engine makes logs one line.

// What marks profile data as this game's.
::PROFILE_DATA_KIND <- "vexmoor_profile";

class CProfile
{
    qm_ProfileName = "";
    qm_ProfileTime = 0.0;
    qm_ProfileDeaths = 0;
    qm_ProfileSecretsCnt = 0;
    qm_ProfileTotalSecrets = 0;
    qm_ProfileKills = 0;
    qm_ProfileKillsByEnv = 0;
    qm_ProfileViolenceActions = 0;
    qm_ProfileDestructions = 0;
    qm_ProfileDamageApplied = 0.0;
    qm_ProfileDamageReceived = 0.0;
    qm_ProfileExpTotal = 0;
    m_survivalPoints = null;
    m_levelPoints = null; // index in q_levels -> the points reached there
    m_achievements = null; // name -> stars reached (0 for a plain one)
    m_videos = null; // the titled videos seen, by their full names, in the order first seen
    m_secrets = null; // the hidden places found, "<level>/<place>" -> true
    m_playthroughDeaths = 0; // deaths in the game being played
    m_playthroughTime = 0.0; // seconds of its levels played

    constructor()
    {
        Reset();
    }

    // A new profile starts from nothing: the statistics count what the
    // player does from then on (the time played, the deaths and the hidden
    // places found; the sample counts no kills or damage).
    function Reset()
    {
        qm_ProfileTime = 0.0;
        qm_ProfileDeaths = 0;
        qm_ProfileSecretsCnt = 0;
        qm_ProfileTotalSecrets = 0;
        qm_ProfileKills = 0;
        qm_ProfileKillsByEnv = 0;
        qm_ProfileViolenceActions = 0;
        qm_ProfileDestructions = 0;
        qm_ProfileDamageApplied = 0.0;
        qm_ProfileDamageReceived = 0.0;
        qm_ProfileExpTotal = 0;
        m_survivalPoints = [0, 0, 0];
        m_levelPoints = {};
        m_achievements = {};
        m_videos = [];
        m_secrets = {};
        m_playthroughDeaths = 0;
        m_playthroughTime = 0.0;
    }

    // A profile made a moment ago: everything starts afresh.
    function CreateProfile(name)
    {
        Reset();
        qm_ProfileName = name;
        print("profile created: " + name + "\n");
    }

    // True when the data is this game's profile table; its values are taken.
    function Load(data)
    {
        local ours = typeof data == "table" && "kind" in data && data.kind == PROFILE_DATA_KIND;
        print("profile load: " + (ours ? "accepted" : "rejected") + "\n");
        if (!ours)
            return false;
        Reset();
        foreach (key, value in data)
        {
            if (key in this && key != "kind")
                this[key] = value;
        }
        return true;
    }

    // The profile data: this game's kind and the statistics, as one value.
    function Save()
    {
        if (!::QSaveGameSystem.CreateProfileWriter())
            return false;
        local data = { kind = PROFILE_DATA_KIND };
        foreach (key in ["qm_ProfileName", "qm_ProfileTime", "qm_ProfileDeaths", "qm_ProfileSecretsCnt",
                         "qm_ProfileTotalSecrets", "qm_ProfileKills", "qm_ProfileKillsByEnv",
                         "qm_ProfileViolenceActions", "qm_ProfileDestructions", "qm_ProfileDamageApplied",
                         "qm_ProfileDamageReceived", "qm_ProfileExpTotal", "m_survivalPoints", "m_levelPoints",
                         "m_achievements", "m_videos", "m_secrets", "m_playthroughDeaths", "m_playthroughTime"])
            data[key] <- this[key];
        ::QSaveGameSystem.WriteBinaryMarker();
        local written = ::QSaveGameSystem.WriteObject(data);
        print("profile save: " + (written ? "written" : "failed") + "\n");
        return written;
    }

    function AchievementsUnlocked()
    {
        local count = 0;
        foreach (name, stars in m_achievements)
            count++;
        return count;
    }
    function AchievementsPoints()
    {
        local points = 0;
        foreach (name, stars in m_achievements)
            points += 10 * (stars > 0 ? stars : 1);
        return points;
    }
    function TotalPoints() { return AchievementsPoints() + GetSurvivalPoints(0) + GetSurvivalPoints(1) + GetSurvivalPoints(2); }
    function GetSurvivalPoints(arena) { return arena >= 0 && arena < m_survivalPoints.len() ? m_survivalPoints[arena] : 0; }
    function SetSurvivalPoints(arena, points)
    {
        if (arena >= 0 && arena < m_survivalPoints.len())
            m_survivalPoints[arena] = points;
    }
    function LevelPoints(level) { return level in m_levelPoints ? m_levelPoints[level] : 0; }
    function SetLevelPoints(level, points) { m_levelPoints[level] <- points; }
    function ClearLevelPoints() { m_levelPoints = {}; }
    // The videos seen, as a table keyed by their names (the movies page
    // reads the keys); one seen again keeps its place in m_videos.
    function GetVideos()
    {
        local seen = {};
        foreach (name in m_videos)
            seen[name] <- true;
        return seen;
    }
    function SetVideo(name)
    {
        foreach (seen in m_videos)
            if (seen == name)
                return;
        m_videos.append(name);
        print("video seen: " + name + "\n");
    }
    // A hidden place found: the secrets row counts each place once.
    function FoundSecret(place)
    {
        if (place in m_secrets)
            return;
        m_secrets[place] <- true;
        qm_ProfileSecretsCnt = m_secrets.len();
        print(format("profile: secret %s, %d found\n", place, qm_ProfileSecretsCnt));
    }
    function GetPlaythroughtDeaths() { return m_playthroughDeaths; }
    function GetPlaythroughtLevelTotalTime() { return m_playthroughTime; }

    // The most the profile screen counts against.
    function AchievementsMax() { return ::qm_Achievements.len(); }
    // The hidden places of the sample's levels (two in the sample level).
    function SecretsMax() { return 2; }
    function AchievementsPointsMax()
    {
        local points = 0;
        foreach (achievement in ::qm_Achievements)
            points += 10 * (achievement.qm_UseStars ? 4 : 1);
        return points;
    }
}

// The achievements, by their platform names, in the order the achievements
// page lists them: one with stars, whose four tiers are platform
// achievements of their own (ACH_SURVIVOR_tier0 to ACH_SURVIVOR_tier3),
// and three plain ones: one that counts its progress, one hidden until it
// is unlocked, and one that shows its details while locked. Each names its
// localised texts and its picture in the UI atlas, and answers the page's
// GetParameter (the text for "%1" in its description) and
// GetProgressDetails ([current, total] as its progress function gives it,
// or null for none).
function Achievement(id, key, details, parameter = null, progress = null)
{
    return { qm_Id = id, qm_UseStars = id == "ACH_SURVIVOR", qm_Name = key + "_name", qm_Description = key + "_desc",
             qm_Texture = "ach_" + key.slice(4), qm_ShowUnlockedDetails = details, m_parameter = parameter,
             m_progress = progress,
             function GetParameter(index) { return index == 1 ? m_parameter : null; }
             function GetProgressDetails() { return m_progress == null ? null : m_progress(); } };
}
// The explorer counts the hidden places the profile has found, as the
// profile screen's secrets row does; finding them all earns it.
function SecretsFound()
{
    local root = ::getroottable();
    local profile = "q_World" in root && root.q_World != null ? root.q_World.qm_User.qm_Profile : null;
    return profile == null ? null : [profile.qm_ProfileSecretsCnt, profile.SecretsMax()];
}
::qm_Achievements <- [
    Achievement("ACH_SURVIVOR", "ach_survivor", true),
    Achievement("ACH_EXPLORER", "ach_explorer", true, "LOC:ach_explorer_places", SecretsFound),
    Achievement("ACH_SECRET", "ach_secret", false),
    Achievement("ACH_FIRST_STEPS", "ach_first_steps", true),
];
