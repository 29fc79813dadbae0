// One direction of the separable occlusion blur: five taps weighted
// 1 4 6 4 1 / 16 at steps of c0.xy (one texel along the blur) around the
// pixel; QUALITY_LOW takes three, 1 2 1 / 4. FINAL_PASS clamps the result
// to 0..1. Per-draw constants: the texture rectangle, then c0.
path ppSSAOBlur
variant ppSSAOBlur//FINAL_PASS
variant ppSSAOBlur//QUALITY_LOW
variant ppSSAOBlur//FINAL_PASS//QUALITY_LOW

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[2], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[2], ObjectCB
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t0, OcclusionTex
dcl_temps 3
sample r0, v1.xy, t0, s0
add r1.xy, v1.xyxx, cb1[1].xyxx
sample r2, r1.xy, t0, s0
add r1.xy, v1.xyxx, -cb1[1].xyxx
sample r1, r1.xy, t0, s0
add r1.x, r1.x, r2.x
#ifdef QUALITY_LOW
mad r0.x, r0.x, l(2.0), r1.x
mul r0.x, r0.x, l(0.25)
#else
mul r1.x, r1.x, l(4.0)
mad r0.x, r0.x, l(6.0), r1.x
mad r1.xy, cb1[1].xyxx, l(2.0, 2.0, 0.0, 0.0), v1.xyxx
sample r2, r1.xy, t0, s0
add r0.x, r0.x, r2.x
mad r1.xy, cb1[1].xyxx, l(-2.0, -2.0, 0.0, 0.0), v1.xyxx
sample r2, r1.xy, t0, s0
add r0.x, r0.x, r2.x
mul r0.x, r0.x, l(0.0625)
#endif
#ifdef FINAL_PASS
mov_sat r0.x, r0.x
#endif
mov o0.xyz, r0.xxxx
mov o0.w, l(1.0)
ret
