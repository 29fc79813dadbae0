// "sqrun mods": logs the stored mods lists as the scripts read them
// ("mods: g_mods_active a;b", "mods: g_mods_order b;a") and the mods folder
// the scripts are given ("mods: MODS_PATH data/mods/").

foreach (name in ["g_mods_active", "g_mods_order"])
    print("mods: " + name + " " + ::CVar.GetVar(name).GetPChar() + "\n");
print("mods: MODS_PATH " + ::MODS_PATH + "\n");

