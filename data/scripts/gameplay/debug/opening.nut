// "sqrun opening" (half a second into a new game's play, as "sqrun menus"
// runs it): the level's opening as the music volume changes under it. Logs
// "opening: full music", a second and a half later sets the music volume to
// a quarter and logs "opening: quarter music", and a second and a half
// after that logs "opening: quitting" and quits.

::Console.Execute("s_sound_musicvolume 1");
print("opening: full music\n");
::q_World.AddGlobalEvent(1.5, function() {
    ::Console.Execute("s_sound_musicvolume 0.25");
    print("opening: quarter music\n");
});
::q_World.AddGlobalEvent(3.0, function() {
    print("opening: quitting\n");
    ::Console.Execute("quit");
});
