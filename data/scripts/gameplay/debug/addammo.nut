// "sqrun addammo", a row of the cheats page: ammunition.
::q_World.qm_User.Cheat("addammo");
