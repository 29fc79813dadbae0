// "sqrun addmoney", a row of the cheats page: money.
::q_World.qm_User.Cheat("addmoney");
