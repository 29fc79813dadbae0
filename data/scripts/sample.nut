// The first level of a new game: the sample map in its full state.
dofile(SCRIPT_PATH + "levels/sample.nut");
::q_Level.InitialState = "full";
