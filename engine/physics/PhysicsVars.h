#pragma once
// The console variables the physics world, its filter, the characters and
// the ragdolls read (defined with the other variables in the game's globals); their
// current values are read each time they are needed.

#include "engine/console/CVar.h"

extern CVar VPhysicsFPS;              // "p_fps": physics steps per second, 1 to 120
extern CVar VPhysicsMaxSteps;         // "p_max_steps": most steps of one frame, 1 to 7
extern CVar VPhysicsHalfStep;         // "p_half_step_enabled": half stepping when single-threaded
extern CVar VPhysicsSloMoMultiplayer; // "p_slow_mo": multiplies the slow-motion factors
extern CVar VPhysicsPlayerVRagdoll;   // "p_enable_dead_body_collision": the player meets ragdolls

// Ragdolls: damping multipliers of their bodies, and whether sampled poses
// follow the attachment bodies.
extern CVar VPhysicsRagdollLinearDampingMultiplier;  // "p_ragdoll_linear_damping_scale"
extern CVar VPhysicsRagdollAngularDampingMultiplier; // "p_ragdoll_angular_damping_scale"
extern CVar VPhysicsRagdollAttachments;              // "p_ragdoll_attachments_enabled"

// The characters' movement and the force decay of every character.
extern CVar VMoveSpeed;                   // "g_player_speed": the player's base movement speed
extern CVar VMoveAirControl;              // "g_player_aircontrol": largest change of air velocity per second
extern CVar VPlayerGroundForceMultiplier; // "g_player_onground_force_multiplier"
extern CVar VPlayerInAirForceMultiplier;  // "g_player_inair_force_multiplier"
extern CVar VAgentForceMultiplier;        // "g_agent_force_multiplier": an NPC's reaction to an added force
extern CVar VAgentForceDamping;           // "g_agent_force_damping": decay rate of force velocities
