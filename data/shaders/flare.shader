// Flares: the occlusion quad (OCCLUSION) and the textured flare quad of the
// flare table. Vertices are FlareVertex: world position, colour (BGRA
// bytes, seen as RGBA), texture coordinates and the flare's parameter.
//
// OCCLUSION draws the quad in one flat colour: it counts samples, and shows
// where they are tested when colour writes are on.
// The flare quad is its texture (slot 0) times the vertex colour.
// BLEND_MODE_ADD weights the colour by its alpha for additive blending.
// SOFT fades the quad out where it comes near the scene behind it: by the
// view-depth distance between the two divided by SoftnessDistanceParam,
// the scene's depth read from slot 15 (bound while translucents draw).
// OCCLUSION_FLARE marks the screen-aligned flares that have an occlusion
// test; they are drawn alike.
path flare//OCCLUSION
variant flare//BLEND_MODE_BLEND
variant flare//BLEND_MODE_BLEND//OCCLUSION_FLARE
variant flare//BLEND_MODE_BLEND//SOFT
variant flare//BLEND_MODE_BLEND//SOFT//OCCLUSION_FLARE
variant flare//BLEND_MODE_ADD
variant flare//BLEND_MODE_ADD//OCCLUSION_FLARE
variant flare//BLEND_MODE_ADD//SOFT
variant flare//BLEND_MODE_ADD//SOFT//OCCLUSION_FLARE

vs_4_0
dcl_input v0.xyz, POSITION0
#ifndef OCCLUSION
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyz, TEXCOORD0
#endif
dcl_output o0.xyzw, SV_Position
#ifndef OCCLUSION
dcl_output o1.xyzw, COLOR0
dcl_output o2.xyz, TEXCOORD0
#endif
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
#else
dcl_constantbuffer cb0[4], GlobalCB
#endif
dcl_variable cb0[0], ViewProj, float4[4]
dcl_temps 1
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
#ifndef OCCLUSION
mov o1, v1
mov o2.xyz, v2.xyzx
#endif
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
#ifndef OCCLUSION
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyz, TEXCOORD0
#endif
dcl_output o0.xyzw, SV_Target0
#ifdef OCCLUSION
mov o0, l(1.0, 0.0, 1.0, 1.0)
#else
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[1], ObjectCB
dcl_variable cb1[0].x, SoftnessDistanceParam, float
dcl_sampler s1, PointClampSmp
dcl_resource_texture2d t15, DepthTex
#endif
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 2
sample r0, v2.xy, t0, s0
mul r0, r0, v1
#ifdef SOFT
// The view depths of the scene and of the quad, as distances.
mul r1.xy, v0.xyxx, cb0[16].xyxx
sample r1, r1.xy, t15, s1
mad r1.y, r1.x, cb0[18].x, cb0[18].z
div r1.y, l(1.0), r1.y
max r1.y, r1.y, -r1.y
mad r1.z, v0.z, cb0[18].x, cb0[18].z
div r1.z, l(1.0), r1.z
max r1.z, r1.z, -r1.z
add r1.y, r1.y, -r1.z
div_sat r1.y, r1.y, cb1[0].x
mul r0.w, r0.w, r1.y
#endif
#ifdef BLEND_MODE_ADD
mul r0.xyz, r0.xyzx, r0.wwww
#endif
mov o0, r0
#endif
ret
