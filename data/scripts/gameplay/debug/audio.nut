// "sqrun audio": prints the sound settings the options' audio page edits, one
// line "audio: <name> <value>" each, as the profile's configuration left them.

foreach (name in ["s_sound_volume", "s_sound_musicvolume", "s_sound_VOvolume", "s_sound_forcestereo"])
{
    local variable = ::CVar.GetVar(name);
    print("audio: " + name + " " + (variable == null ? "missing" : variable.GetPChar()) + "\n");
}
