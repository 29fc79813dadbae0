// "sqrun killall", a row of the cheats page: every foe killed.
::q_World.qm_User.Cheat("killall");
