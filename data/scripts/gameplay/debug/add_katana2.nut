// "sqrun add_katana2", a row of the cheats page: the katana's second upgrade.
::q_World.qm_User.Cheat("add_katana2");
