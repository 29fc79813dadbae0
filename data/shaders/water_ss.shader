// The open water, family "water_ss", in the two G-buffer passes: the baked
// ring grid (water vertices: position, two texture coordinate pairs, the
// edge weight, the fill value) moved by the water renderer's constants and
// displaced by its travelling waves, as the renderer answers the surface on
// the CPU.
//
// ObjectToWorld holds the water constants' rows 0 to 2: their w is the
// grid's move in whole metres (x, y) and the still level (z). A wave is
// fWaterGeomWaveN = (kx, ky, w, A): height A sin(kx x + ky y + w t) at the
// world point (x, y) and game time t (the global block's camera row, w),
// its slope term A cos(...) along the unit wave vector. Waves 0 and 1
// always act, 2 and 3 with USE_WATER_GEOM_WAVE_2 / _3. The edge weight
// scales every wave, so that the skirt pushed out to the far plane is flat.
// Sines and cosines: the phase brought into [-pi, pi) through its whole
// turns, then the Taylor series to the 11th and 12th powers.
//
// ONLY_NORMALS is the normal pass: the view-space normal, encoded
// 0.5 n + 0.5. Without it, the compose pass: the water's colour
// (fWaterFogColor) times the light accumulated at the pixel (slot 13) and
// its ambient occlusion (slot 10), plus a fifth of the colour as the sky's
// fill.
path water_ss
variant water_ss//ONLY_NORMALS
variant water_ss//USE_WATER_GEOM_WAVE_2
variant water_ss//ONLY_NORMALS//USE_WATER_GEOM_WAVE_2
variant water_ss//USE_WATER_GEOM_WAVE_2//USE_WATER_GEOM_WAVE_3
variant water_ss//ONLY_NORMALS//USE_WATER_GEOM_WAVE_2//USE_WATER_GEOM_WAVE_3

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v3.x, TEXCOORD2
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyz, NORMAL0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_variable cb0[8], View, float4[3]
dcl_constantbuffer cb1[8], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_variable cb1[3], fWaterGeomWave0, float4
dcl_variable cb1[4], fWaterGeomWave1, float4
#ifdef USE_WATER_GEOM_WAVE_2
dcl_variable cb1[5], fWaterGeomWave2, float4
#endif
#ifdef USE_WATER_GEOM_WAVE_3
dcl_variable cb1[6], fWaterGeomWave3, float4
#endif
dcl_variable cb1[7], fWaterFogColor, float4
dcl_temps 8
// r0: the world point.
add r0.x, v0.xxxx, cb1[0].wwww
add r0.y, v0.yyyy, cb1[1].wwww
add r0.z, v0.zzzz, cb1[2].wwww
mov r0.w, l(1.0)
// r1: kx, r2: ky, r3: w, r4: A of the four waves (an unused wave is still).
mov r1.x, cb1[3].xxxx
mov r2.x, cb1[3].yyyy
mov r3.x, cb1[3].zzzz
mov r4.x, cb1[3].wwww
mov r1.y, cb1[4].xxxx
mov r2.y, cb1[4].yyyy
mov r3.y, cb1[4].zzzz
mov r4.y, cb1[4].wwww
#ifdef USE_WATER_GEOM_WAVE_2
mov r1.z, cb1[5].xxxx
mov r2.z, cb1[5].yyyy
mov r3.z, cb1[5].zzzz
mov r4.z, cb1[5].wwww
#else
mov r1.z, l(0.0)
mov r2.z, l(0.0)
mov r3.z, l(0.0)
mov r4.z, l(0.0)
#endif
#ifdef USE_WATER_GEOM_WAVE_3
mov r1.w, cb1[6].xxxx
mov r2.w, cb1[6].yyyy
mov r3.w, cb1[6].zzzz
mov r4.w, cb1[6].wwww
#else
mov r1.w, l(0.0)
mov r2.w, l(0.0)
mov r3.w, l(0.0)
mov r4.w, l(0.0)
#endif
mul r4, r4, v3.xxxx
// r5: the phases, into [-pi, pi).
mul r5, r1, r0.xxxx
mad r5, r2, r0.yyyy, r5
mad r5, r3, cb0[14].wwww, r5
mad r5, r5, l(0.15915494, 0.15915494, 0.15915494, 0.15915494), l(1024.5, 1024.5, 1024.5, 1024.5)
ftou r6, r5
utof r6, r6
add r5, r5, -r6
mad r5, r5, l(6.2831853, 6.2831853, 6.2831853, 6.2831853), l(-3.14159265, -3.14159265, -3.14159265, -3.14159265)
// r6: the phases squared; r7: the sines.
mul r6, r5, r5
mad r7, r6, l(-0.00909091, -0.00909091, -0.00909091, -0.00909091), l(1.0, 1.0, 1.0, 1.0)
mul r7, r7, r6
mad r7, r7, l(-0.01388889, -0.01388889, -0.01388889, -0.01388889), l(1.0, 1.0, 1.0, 1.0)
mul r7, r7, r6
mad r7, r7, l(-0.02380952, -0.02380952, -0.02380952, -0.02380952), l(1.0, 1.0, 1.0, 1.0)
mul r7, r7, r6
mad r7, r7, l(-0.05, -0.05, -0.05, -0.05), l(1.0, 1.0, 1.0, 1.0)
mul r7, r7, r6
mad r7, r7, l(-0.16666667, -0.16666667, -0.16666667, -0.16666667), l(1.0, 1.0, 1.0, 1.0)
mul r7, r7, r5
// The height.
dp4 r0.z, r4, r7
add r0.z, r0.zzzz, cb1[2].wwww
add r0.z, r0.zzzz, v0.zzzz
// r5: the cosines.
mad r5, r6, l(-0.00757576, -0.00757576, -0.00757576, -0.00757576), l(1.0, 1.0, 1.0, 1.0)
mul r5, r5, r6
mad r5, r5, l(-0.01111111, -0.01111111, -0.01111111, -0.01111111), l(1.0, 1.0, 1.0, 1.0)
mul r5, r5, r6
mad r5, r5, l(-0.01785714, -0.01785714, -0.01785714, -0.01785714), l(1.0, 1.0, 1.0, 1.0)
mul r5, r5, r6
mad r5, r5, l(-0.03333333, -0.03333333, -0.03333333, -0.03333333), l(1.0, 1.0, 1.0, 1.0)
mul r5, r5, r6
mad r5, r5, l(-0.08333333, -0.08333333, -0.08333333, -0.08333333), l(1.0, 1.0, 1.0, 1.0)
mul r5, r5, r6
mad r5, r5, l(-0.5, -0.5, -0.5, -0.5), l(1.0, 1.0, 1.0, 1.0)
mul r5, r5, r4
// The unit wave vectors (a still wave's length kept above 0).
mul r6, r1, r1
mad r6, r2, r2, r6
max r6, r6, l(1e-14, 1e-14, 1e-14, 1e-14)
rsq r6, r6
mul r1, r1, r6
mul r2, r2, r6
// r3: the normal (-sum u.x A cos, -sum u.y A cos, 1), made unit.
dp4 r3.x, r1, r5
dp4 r3.y, r2, r5
mul r3.xy, r3.xyxx, l(-1.0, -1.0, 0.0, 0.0)
mov r3.z, l(1.0)
dp3 r3.w, r3.xyzx, r3.xyzx
rsq r3.w, r3.wwww
mul r3.xyz, r3.xyzx, r3.wwww
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
dp3 o1.x, r3.xyzx, cb0[8].xyzx
dp3 o1.y, r3.xyzx, cb0[9].xyzx
dp3 o1.z, r3.xyzx, cb0[10].xyzx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyz, NORMAL0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[38], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_variable cb0[8], View, float4[3]
dcl_constantbuffer cb1[8], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
dcl_variable cb1[3], fWaterGeomWave0, float4
dcl_variable cb1[4], fWaterGeomWave1, float4
#ifdef USE_WATER_GEOM_WAVE_2
dcl_variable cb1[5], fWaterGeomWave2, float4
#endif
#ifdef USE_WATER_GEOM_WAVE_3
dcl_variable cb1[6], fWaterGeomWave3, float4
#endif
dcl_variable cb1[7], fWaterFogColor, float4
dcl_temps 3
#ifdef ONLY_NORMALS
dp3 r0.x, v1.xyzx, v1.xyzx
rsq r0.x, r0.x
mul r0.xyz, v1.xyzx, r0.xxxx
mad o0.xyz, r0.xyzx, l(0.5), l(0.5)
mov o0.w, l(1.0)
#else
dcl_sampler s1, PointClampSmp
dcl_resource_texture2d t10, OcclusionTex
dcl_resource_texture2d t13, LightingTex
// The light and occlusion targets have the output size; cb0[16].xy is one
// output pixel.
mul r1.xy, v0.xyxx, cb0[16].xyxx
sample r2, r1.xy, t10, s1
sample r1, r1.xy, t13, s1
mul r1.xyz, r1.xyzx, r2.xxxx
add r1.xyz, r1.xyzx, l(0.2, 0.2, 0.2, 0.0)
mul o0.xyz, r1.xyzx, cb1[7].xyzx
mov o0.w, l(1.0)
#endif
ret
