// "sqrun getallupgrades", a row of the cheats page: every weapon with its upgrades.
::q_World.qm_User.Cheat("getallupgrades");
