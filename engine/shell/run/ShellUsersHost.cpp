/*
 * Lets the user service query the engine and exchange data with the scripts' user object. Simple
 * questions go to the system, the save system or the menu font; achievements and profile figures
 * are read from script tables, partly as stored fields and partly by calling script methods. The
 * script object is looked up anew for each request, so nothing here holds on to a user that the
 * scripts have replaced.
 */
#include "engine/shell/run/ShellUsersHost.h"

#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/visibility/FontRender.h"
#include "platform/steam/Users.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"

namespace
{
// Walks from the root table to q_World and on to qm_User at each call, without testing the steps
// between.
CScriptObject ScriptUser() { return GSquirrel.m_rootTable.GetSubElement("q_World").GetSubElement("qm_User"); }

class CShellUsersHost : public IUsersHost
{
public:
    bool IsLanguageAvailable(const String& code) const override
    {
        // A linear search for an exact match; an empty language list gives false.
        for (uint32_t i = 0; i < GSystem.m_languages.Count(); ++i)
        {
            if (GSystem.m_languages[i] == code)
                return true;
        }
        return false;
    }
    bool IsBenchmarkMode() const override { return GSystem.m_benchmarkMode; }
    bool IsActiveProfileExternal() const override { return GSaveSystem.m_activeProfileIsExternal; }
    bool MenuFontHasChar(unsigned code) const override
    {
        return GFontRender.FontHasChar(GGameMenuManager.GetSkinFont(), code);
    }

    bool ReadAchievementTable(std::vector<SUsersAchievement>& table) override
    {
        const CScriptObject achievements = ScriptUser().GetSubElement("qm_Achievements");
        // Only a missing or wrongly typed table is a failure. An empty array returns true and adds
        // nothing.
        if (!achievements.IsArray())
            return false;
        for (int i = 0; i < achievements.GetSize(); ++i)
        {
            const CScriptObject entry = achievements.GetSubElement(i);
            SUsersAchievement achievement;
            // An entry without a text id is still added, with the flag false, so that the rows
            // keep the positions they have in the script array. Rows are appended to whatever the
            // table already holds.
            achievement.m_hasId = entry.GetSubElement("qm_Id").IsString();
            if (achievement.m_hasId)
                achievement.m_id = entry.GetText("qm_Id");
            achievement.m_useStars = entry.GetBool("qm_UseStars");
            table.push_back(achievement);
        }
        return true;
    }

    void ResetScriptProfile() override
    {
        CScriptCallObject user(ScriptUser());
        // The argument false goes to the script's own method. The achievements are cleared first,
        // then the profile object is reset.
        user.CallMethod("ClearAchievements").Argument(false).ReturnValue();
        CScriptCallObject(user.GetSubElement("qm_Profile")).CallMethod("Reset").ReturnValue();
    }

    bool ReadScriptProfile(SUsersScriptProfile& out) override
    {
        CScriptCallObject profile(ScriptUser().GetSubElement("qm_Profile"));
        // Tested before anything is written, so on false the caller's structure is unchanged.
        if (profile.IsNull())
            return false;
        // Some totals are computed by the script and not stored as fields; this calls such a
        // method without arguments and takes its result as an integer.
        const auto method = [&](const char* name) { return profile.CallMethod(name).ReturnValue().GetInt(); };
        out.m_time = profile.GetFloat("qm_ProfileTime");
        out.m_deaths = profile.GetInt("qm_ProfileDeaths");
        out.m_secrets = profile.GetInt("qm_ProfileSecretsCnt");
        out.m_achievementsUnlocked = method("AchievementsUnlocked");
        out.m_achievementsPoints = method("AchievementsPoints");
        out.m_kills = profile.GetInt("qm_ProfileKills");
        out.m_violenceActions = profile.GetInt("qm_ProfileViolenceActions");
        out.m_destructions = profile.GetInt("qm_ProfileDestructions");
        out.m_damageApplied = profile.GetFloat("qm_ProfileDamageApplied");
        out.m_damageReceived = profile.GetFloat("qm_ProfileDamageReceived");
        out.m_totalPoints = method("TotalPoints");
        for (int arena = 0; arena < 3; ++arena)
            out.m_survivalPoints[arena] =
                profile.CallMethod("GetSurvivalPoints").Argument(arena).ReturnValue().GetInt();
        // One LevelPoints call for each entry of q_levels: 3 levels ask for 0, 1 and 2. The
        // results are appended, so index and level agree only if the list came in empty.
        const int levels = GSquirrel.m_rootTable.GetSubElement("q_levels").GetSize();
        for (int level = 0; level < levels; ++level)
            out.m_levelPoints.push_back(profile.CallMethod("LevelPoints").Argument(level).ReturnValue().GetInt());
        return true;
    }
};
} // namespace

IUsersHost& ShellUsersHost()
{
    static CShellUsersHost host;
    return host;
}
