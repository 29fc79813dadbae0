// The second level of a new game: the sample map without its low ceiling.
dofile(SCRIPT_PATH + "levels/sample.nut");
::q_Level.InitialState = "open";
