// "sqrun survivalend": ends the survival run of the loaded arena with a few
// waves and a score: the survival results come up for the player. Logs
// "survival: ended" (or "survival: no arena" outside one).

local controller = ::q_World.qm_User.GetSurvivalController();
local id = ::q_World.qm_User.GetPlayerId();
if (controller == null || id == null)
{
    print("survival: no arena\n");
    return;
}
::CSoundEngine.LoadSoundBank("data/sound/gui.fev", true);
controller.qm_Template.CurrentWave = 4;
controller.qm_Template.SurvivalPoints = 1250;
print("survival: ended\n");
::QMenu.LevelCompleted(id);
