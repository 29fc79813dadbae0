#pragma once
// The console variables the particle emitters and their renderer read;
// globals of the game's globals unit, which every program linking the
// engine links too.

class CVar;

extern CVar VParticlesSimulate;             // "s_simulate_particles"
extern CVar VShowSimParticles;              // "r_show_sim_particles"
extern CVar VDrawParticles;                 // "r_draw_particles"
extern CVar VPhysicsParticles;              // "p_particles"
extern CVar VPhysicsParticlesCache;         // "p_particles_cache"
extern CVar VPhysicsParticlesWarmUpFPS;     // "p_particles_warmup_fps"
extern CVar VParticleGlobalSpawnMultiplier; // "r_particle_global_spawn_multiplier"
