// Particle lights: one screen-facing quad per lit particle, added into the
// light accumulation target. The quad's corners are world points taken to
// clip space by the global ViewProj (cb0[0..3], its columns).
//
// The pixel stage reads depth (slot 15) and rebuilds the surface's
// view-space position as the deferred lights do (cb0[16..18]); the light
// falls off with the surface's distance d to the particle (TEXCOORD1, view
// space) as saturate(d x w + 1 / falloff), w = -1 / (falloff x radius) from
// POSITION.w, and adds the colour (TEXCOORD0.rgb) times that. Pixels at the
// far plane hold no surface and get nothing.
path deferredParticleLight

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_input v1.xyzw, TEXCOORD0
dcl_input v2.xyz, TEXCOORD1
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, TEXCOORD0
dcl_output o2.xyzw, TEXCOORD1
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_temps 1
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
mov o1, v1
mov o2.xyz, v2.xyzx
mov o2.w, v0.w
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, TEXCOORD0
dcl_input v2.xyzw, TEXCOORD1
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t15, DepthTex
dcl_temps 4
// The targets have the output size; cb0[16].xy is one output pixel.
mul r0.xy, v0.xyxx, cb0[16].xyxx
sample r1, r0.xy, t15, s0
lt r0.w, r1.x, l(1.0)
// The view-space position of the surface.
mad r1.y, r1.x, cb0[18].x, cb0[18].z
div r2.z, l(1.0), r1.y
mad r2.x, v0.x, cb0[16].z, cb0[17].z
mul r2.x, r2.x, r2.z
mad r2.y, v0.y, cb0[16].w, cb0[17].w
mul r2.y, r2.y, r2.z
// Distance to the particle and the fall-off.
add r3.xyz, r2.xyzx, -v2.xyzx
dp3 r3.w, r3.xyzx, r3.xyzx
max r3.w, r3.w, l(0.000001)
rsq r1.z, r3.w
mul r3.w, r3.w, r1.z
mad_sat r3.w, r3.w, v2.w, v1.w
mul r3.xyz, v1.xyzx, r3.wwww
movc o0.xyz, r0.wwww, r3.xyzx, l(0.0)
mov o0.w, l(0.0)
ret
