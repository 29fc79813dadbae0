// "sqrun add_katana1", a row of the cheats page: the katana's first upgrade.
::q_World.qm_User.Cheat("add_katana1");
