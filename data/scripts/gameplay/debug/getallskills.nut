// "sqrun getallskills", a row of the cheats page: every skill.
::q_World.qm_User.Cheat("getallskills");
