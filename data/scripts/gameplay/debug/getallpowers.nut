// "sqrun getallpowers", a row of the cheats page: every power.
::q_World.qm_User.Cheat("getallpowers");
