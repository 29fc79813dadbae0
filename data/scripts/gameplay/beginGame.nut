// Runs once the engine has built its world: the game starts with no level
// loaded, so the main menu comes up first.
::q_World.Initialize();
print("begin game: " + ::q_levels.len() + " levels, first " + ::q_levels[0] + "\n");
