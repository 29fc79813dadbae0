// "sqrun getallweapons", a row of the cheats page: every weapon.
::q_World.qm_User.Cheat("getallweapons");
