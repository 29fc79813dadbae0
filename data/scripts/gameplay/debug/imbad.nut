// "sqrun imbad", a row of the cheats page: the player cannot die.
::q_World.qm_User.Cheat("imbad");
