// "sqrun hud": starts the sample HUD and its desaturated corner through
// CVuriviru, and after a second of game time writes a screenshot with the
// HUD ("screenshot hud") and quits once the picture has had its frame.

local hud = ::CVuriviru.Start("sample_hud", 1.0, false);
local corner = ::CVuriviru.Start("sample_hud_corner", 1.0, false);
print(format("hud: started %d and %d\n", hud, corner));
::q_World.AddGlobalEvent(1.0, function() {
    ::Console.Execute("screenshot hud");
    print("hud: screenshot asked\n");
    ::q_World.AddGlobalEvent(0.5, function() {
        ::Console.Execute("quit");
    });
});
