// Survival arena 2: the sample map in its open state, played as survival.
return ::SurvivalArena("arena_2");
