// "sqrun mods [open]": logs the stored mods lists as the scripts read them
// ("mods: g_mods_active a;b", "mods: g_mods_order b;a") and the mods folder
// the scripts are given ("mods: MODS_PATH data/mods/"). With "open" it then
// opens the mods page over the menu shown.

foreach (name in ["g_mods_active", "g_mods_order"])
    print("mods: " + name + " " + ::CVar.GetVar(name).GetPChar() + "\n");
print("mods: MODS_PATH " + ::MODS_PATH + "\n");

if (::q_Common.m_params.len() > 0 && ::q_Common.m_params[0] == "open")
{
    ::QMenu.Reset(true);
    ::q_menuManager.Push("mods", 0);
}
