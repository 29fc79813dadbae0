#pragma once
// The console variables the particle emitters and their renderer read;
// globals of the game's globals unit, which every program linking the
// engine links too.

class CVar;

extern CVar VParticlesSimulate;             // "s_simulate_particles"
extern CVar VShowSimParticles;              // "r_show_sim_particles"
extern CVar VDrawParticles;                 // "r_draw_particles"
extern CVar VDrawMeshParticles;             // "r_draw_mesh_particles"
extern CVar VShowParticles;                 // "r_show_particles"
extern CVar VDrawFogVolumes;                // "r_draw_fog_volumes"
extern CVar VOffscreenEnable;               // "r_offscreen_enable"
extern CVar VOffscreenForceOn;              // "r_offscreen_force_on"
extern CVar VOffscreenMinDistance;          // "r_offscreen_min_distance"
extern CVar VPhysicsParticles;              // "p_particles"
extern CVar VPhysicsParticlesCache;         // "p_particles_cache"
extern CVar VPhysicsParticlesWarmUpFPS;     // "p_particles_warmup_fps"
extern CVar VParticleGlobalSpawnMultiplier; // "r_particle_global_spawn_multiplier"
