// "sqrun soundtone": starts the sample project's looping 3D tone five units
// to the left of the player of the loaded level, stops every sound two
// seconds later and quits a second after that.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("soundtone: no player\n");
    return;
}
local position = { X = 0.0, Y = 0.0, Z = 0.0 };
::CAgent.GetPositionFast(id, position);
local tone = ::CSoundEngine.PlayAndForget("global/sample/tone3d", position.X, position.Y + 5.0, position.Z);
print(format("soundtone: started %s at %.1f %.1f %.1f\n", tone == null ? "nothing" : "the tone", position.X,
             position.Y + 5.0, position.Z));
::q_World.AddGlobalEvent(2.0, function() {
    ::CSoundEngine.StopAllSounds(true);
    print("soundtone: stopped every sound\n");
});
::q_World.AddGlobalEvent(3.0, function() {
    print("soundtone: quitting\n");
    ::Console.Execute("quit");
});
