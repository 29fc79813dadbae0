// The gameplay commands (abstract buttons and calls on the player's script
// object) and the client's "bind" command.
#include "engine/console/Commands.h"
#include "engine/console/ingame/Console.h"
#include "engine/shell/System.h"
#include "tests/engine/input/InputScriptFixture.h"
#include "tests/support/WarningLog.h"

namespace
{
using GameplayCommands = InputScriptTest;

// Runs one console line. A caller that wants the answer text passes its own result object, which
// is handed on by reference; otherwise a local one receives the answer and is dropped.
bool Exec(const char* line, CCommands::CCommandCallReturn* result = nullptr)
{
    CCommands::CCommandCallReturn local;
    return GCommands.Execute(String(line), result ? *result : local);
}

TEST_F(GameplayCommands, CommandsCallThePlayerWithTheirArguments)
{
    struct SCase
    {
        const char* line;
        const char* calls;
    };
    // Where a command has both an abstract button and a call, the button is reported first. "abc"
    // is not a number and selects weapon 0. The trailing 0 of "special_attack_select 2" is the
    // script function's default step.
    const SCase cases[] = {
        {"+attack2", "ButtonDown 13;PCFire 2;"},
        {"-attack2", "ButtonUp 13;PCFireStop 2;"},
        {"+attack3", "ButtonDown 14;PCSpecialPowerOn;"},
        {"+weapon_reload", "PCReloadWeapon true;"},
        {"-zoom", "PCZoom false;"},
        {"zoom_toggle", "PCZoomToggle;"},
        {"+use", "PCUse true;"},
        {"flashlight_toggle", "PCFlashlight;"},
        {"fast_attack", "PCFastAttack;"},
        {"special_attack_select 2", "PCSelectSpecialPower 2 0;"},
        {"special_attack_prev", "PCSelectSpecialPower 0 -1;"},
        {"select_weapon 3", "PCSelectWeapon 3;"},
        {"select_weapon abc", "PCSelectWeapon 0;"},
        {"weapon_prev", "PCWeaponNext -1;"},
        {"weapon_last", "PCWeaponLast;"},
        {"+weapon_circle", "PCWeaponCircle true;"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(Exec(c.line)) << c.line;
        // Taking the log also empties it, so each row is compared with its own calls only.
        EXPECT_EQ(TakeLog(), c.calls) << c.line;
    }
}

TEST_F(GameplayCommands, SelectWithoutArgumentFailsWithItsUsage)
{
    CCommands::CCommandCallReturn result;
    EXPECT_FALSE(Exec("select_weapon", &result));
    EXPECT_STREQ(result.m_text.c_str(), "Usage: select_weapon <weapon>");
    EXPECT_FALSE(Exec("special_attack_select", &result));
    EXPECT_STREQ(result.m_text.c_str(), "Usage: special_attack_select <mode>");
    // The missing argument is noticed before the script is called, so the player sees nothing of
    // the failed commands.
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(GameplayCommands, ScriptTakingTheButtonLeavesTheFlagAndSkipsTheCall)
{
    // Makes the script's ButtonDown return true, which means that the script has dealt with the
    // press itself. The client then neither sets its flag nor calls PCFire.
    Set("take", true);
    Exec("+attack");
    EXPECT_EQ(TakeLog(), "ButtonDown 12;");
    EXPECT_FALSE(GClient.m_buttons[eButtonAttack]);
}

TEST_F(GameplayCommands, JumpNeedsAllowJumpAndSprintClearsIt)
{
    Set("allowJump", false);
    // The script is asked at the time of the press, so the same command works as soon as the
    // answer changes.
    Exec("+jump");
    EXPECT_FALSE(GClient.m_buttons[eButtonJump]);
    Set("allowJump", true);
    Exec("+jump");
    EXPECT_TRUE(GClient.m_buttons[eButtonJump]);
    Exec("+sprint");
    EXPECT_TRUE(GClient.m_buttons[eButtonSprint]);
    // Starting to sprint ends the jump that is still held, without a "-jump" command.
    EXPECT_FALSE(GClient.m_buttons[eButtonJump]);
}

TEST_F(GameplayCommands, CrouchToggleSetsThenClears)
{
    Exec("crouch_toggle");
    EXPECT_TRUE(GClient.m_buttons[eButtonCrouch]);
    Exec("crouch_toggle");
    EXPECT_FALSE(GClient.m_buttons[eButtonCrouch]);
    // The flag is clear at this point, so the toggle would set it; the script's refusal keeps it
    // clear.
    Set("allowCrouch", false);
    Exec("crouch_toggle");
    EXPECT_FALSE(GClient.m_buttons[eButtonCrouch]);
}

TEST_F(GameplayCommands, PressesAreDroppedWhilePausedButNotForPauseBitTwo)
{
    // A pause word of 1 stops the press before the script hears of it, so even ButtonDown is
    // missing from the log. With 2 the same command goes through.
    GSystem.m_pauseWord = 1;
    Exec("+attack");
    EXPECT_FALSE(GClient.m_buttons[eButtonAttack]);
    EXPECT_EQ(TakeLog(), "");
    GSystem.m_pauseWord = 2;
    Exec("+attack");
    EXPECT_TRUE(GClient.m_buttons[eButtonAttack]);
    // A blocked player drops presses for a reason of its own, although the pause word is still 2.
    // The second attack button is used because the first is already set.
    GClient.m_playerBlocked = true;
    Exec("+attack2");
    EXPECT_FALSE(GClient.m_buttons[eButtonAttack2]);
}

TEST_F(GameplayCommands, WeaponCircleReleaseModeWorksForBlockedPlayer)
{
    CCommands::CCommandCallReturn result;
    TDynArray<String> args;
    // Argument 0 is the command's name, which the handler uses to tell its commands apart.
    args.PushBack(String("-weapon_circle"));
    GClient.m_playerBlocked = true;
    // The release mode gets through to a blocked player for the weapon circle, so a circle opened
    // before the block can still be closed.
    EXPECT_TRUE(GCommands.Execute(CCommands::eCommandCallRelease, args, result));
    EXPECT_EQ(TakeLog(), "PCWeaponCircle false;");
    args[0] = String("-attack");
    // The handler is called directly, to show that it refuses the same mode for another command.
    EXPECT_FALSE(CClient::GameplayCommandsFunction(CCommands::eCommandCallRelease, args, result));
}

TEST_F(GameplayCommands, BindCommandFillsSlotsAndRejectsUnknownKeys)
{
    EXPECT_TRUE(Exec("bind +ctrl+f5 \"probe x\""));
    // The slot is chosen by key, direction and modifier, and the quotes around the command are not
    // stored.
    EXPECT_STREQ(GClient.m_binds[Code("f5")].m_press[CClient::eModifierCtrl].c_str(), "probe x");
    EXPECT_TRUE(Exec("bind g \"probe y\" 0"));
    // The third argument 0 binds the key as secondary.
    EXPECT_FALSE(GClient.m_binds[Code("g")].m_primary);
    CCommands::CCommandCallReturn result;
    EXPECT_FALSE(Exec("bind nokey probe", &result));
    EXPECT_STREQ(result.m_text.c_str(), "Unknown key code: nokey");
    EXPECT_TRUE(Exec("bind")) << "the listing goes to the console";
    EXPECT_TRUE(Exec("achievements"));
    // Collects errors from here on. The command must fail by its return value without reporting an
    // error under this name.
    CWarningLog report(LOG_ERROR);
    EXPECT_FALSE(Exec("tex_report"));
    EXPECT_FALSE(report.Has("CreateTexturesReport")) << "no report without a folder";
}

bool ConsoleHasLine(const char* text)
{
    for (const CConsole::SConsoleLine& line : GConsole.m_lines)
        if (line.m_text && std::string(line.m_text) == text)
            return true;
    return false;
}

TEST_F(GameplayCommands, BindAloneListsEveryBoundSlotOnTheConsole)
{
    // The three bindings cover a press, a release with several modifiers, and a plain key. The
    // listing must write each one back as a complete bind line, with its sign, its modifiers and
    // the command in quotes.
    GClient.Bind(String("+mouse_left"), String("+attack"), true);
    GClient.Bind(String("-shift+ctrl+alt+k"), String("probe up"), true);
    GClient.Bind(String("f1"), String("probe plain"), true);
    EXPECT_TRUE(Exec("bind"));
    EXPECT_TRUE(ConsoleHasLine("bind +mouse_left \"+attack\""));
    EXPECT_TRUE(ConsoleHasLine("bind -shift+ctrl+alt+k \"probe up\""));
    EXPECT_TRUE(ConsoleHasLine("bind f1 \"probe plain\""));
}
} // namespace
