// Survival arena 1: the sample map in its open state, played as survival.
return ::SurvivalArena("arena_1");
