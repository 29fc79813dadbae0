// "sqrun add_slash", a row of the cheats page: the katana's third upgrade.
::q_World.qm_User.Cheat("add_slash");
