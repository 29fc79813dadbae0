// "sqrun addscrolls", a row of the cheats page: skill points.
::q_World.qm_User.Cheat("addscrolls");
