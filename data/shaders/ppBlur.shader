// One direction of the separable post-processing blur, drawn with the
// full-screen triangle: the centre and three taps on each side, weighted
// 0.2 (centre), 0.2, 0.15 and 0.05 from the nearest tap out. Per-draw
// constants: the texture rectangle, the largest coordinate to sample (taps
// past it would read outside the blurred rectangle), the offsets of the
// far and middle taps (.xy, .zw) and of the near tap (.xy).
path ppBlur

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[4], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[4], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t12, BlurTex
dcl_temps 4
min r0.xy, v1.xyxx, cb1[1].xyxx
sample r0, r0.xy, t12, s0
mul r0.xyz, r0.xyzx, l(0.2, 0.2, 0.2, 0.0)
// The near tap.
add r1.xy, v1.xyxx, cb1[3].xyxx
min r1.xy, r1.xyxx, cb1[1].xyxx
sample r2, r1.xy, t12, s0
add r1.xy, v1.xyxx, -cb1[3].xyxx
sample r3, r1.xy, t12, s0
add r2.xyz, r2.xyzx, r3.xyzx
mad r0.xyz, r2.xyzx, l(0.2, 0.2, 0.2, 0.0), r0.xyzx
// The middle tap.
add r1.xy, v1.xyxx, cb1[2].zwzz
min r1.xy, r1.xyxx, cb1[1].xyxx
sample r2, r1.xy, t12, s0
add r1.xy, v1.xyxx, -cb1[2].zwzz
sample r3, r1.xy, t12, s0
add r2.xyz, r2.xyzx, r3.xyzx
mad r0.xyz, r2.xyzx, l(0.15, 0.15, 0.15, 0.0), r0.xyzx
// The far tap.
add r1.xy, v1.xyxx, cb1[2].xyxx
min r1.xy, r1.xyxx, cb1[1].xyxx
sample r2, r1.xy, t12, s0
add r1.xy, v1.xyxx, -cb1[2].xyxx
sample r3, r1.xy, t12, s0
add r2.xyz, r2.xyzx, r3.xyzx
mad r0.xyz, r2.xyzx, l(0.05, 0.05, 0.05, 0.0), r0.xyzx
mov o0.xyz, r0.xyzx
mov o0.w, l(1.0)
ret
