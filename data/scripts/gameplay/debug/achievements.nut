// "sqrun achievements": the sample table's plain achievement and the first
// two tiers of its starred one unlocked through the menus, as the game's
// scripts unlock what the player earns.
::QMenu.AchievementUnlocked("ACH_FIRST_STEPS", "", -1, false);
::QMenu.AchievementUnlocked("ACH_SURVIVOR", "", 1, false);
// The profile keeps them too, as the game's scripts record what is earned.
::q_World.qm_User.AddAchievement("ACH_FIRST_STEPS", 0);
::q_World.qm_User.AddAchievement("ACH_SURVIVOR", 1);
print("achievements: ACH_FIRST_STEPS and ACH_SURVIVOR to tier 1 unlocked\n");
