// "sqrun addpoints", a row of the cheats page: power points.
::q_World.qm_User.Cheat("addpoints");
