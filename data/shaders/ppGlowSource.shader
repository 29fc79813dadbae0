// The glow source: the bright part of the scene at quarter size. Each pixel
// covers a 4 x 4 block of the scene; four bilinear taps one texel from the
// block's centre along the diagonals (c0 = (1 / W, 1 / H, -1 / W, 1 / H))
// each average a quarter of it. A tap gives max(scene / 4 - c1.x, 0), the
// excess over the threshold (c1.x = threshold / 4) at a quarter of its
// size, which the glow tint of tone mapping scales back; with the flag
// (c1.y = 1) the scene's alpha weighs it. Per-draw constants: the texture
// rectangle, then c0 and c1.
path ppGlowSource

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[3], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[3], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t12, SceneTex
dcl_temps 5
// r3 the sum; r4.x the flag's alpha weight of a tap.
mov r3.xyz, l(0.0, 0.0, 0.0, 0.0)
add r4.y, l(1.0), -cb1[2].y
add r0.xy, v1.xyxx, cb1[1].xyxx
sample r1, r0.xy, t12, s0
mad r2.xyz, r1.xyzx, l(0.25, 0.25, 0.25, 0.0), -cb1[2].xxxx
max r2.xyz, r2.xyzx, l(0.0, 0.0, 0.0, 0.0)
mad r4.x, r1.w, cb1[2].y, r4.y
mad r3.xyz, r2.xyzx, r4.xxxx, r3.xyzx
add r0.xy, v1.xyxx, -cb1[1].xyxx
sample r1, r0.xy, t12, s0
mad r2.xyz, r1.xyzx, l(0.25, 0.25, 0.25, 0.0), -cb1[2].xxxx
max r2.xyz, r2.xyzx, l(0.0, 0.0, 0.0, 0.0)
mad r4.x, r1.w, cb1[2].y, r4.y
mad r3.xyz, r2.xyzx, r4.xxxx, r3.xyzx
add r0.xy, v1.xyxx, cb1[1].zwzz
sample r1, r0.xy, t12, s0
mad r2.xyz, r1.xyzx, l(0.25, 0.25, 0.25, 0.0), -cb1[2].xxxx
max r2.xyz, r2.xyzx, l(0.0, 0.0, 0.0, 0.0)
mad r4.x, r1.w, cb1[2].y, r4.y
mad r3.xyz, r2.xyzx, r4.xxxx, r3.xyzx
add r0.xy, v1.xyxx, -cb1[1].zwzz
sample r1, r0.xy, t12, s0
mad r2.xyz, r1.xyzx, l(0.25, 0.25, 0.25, 0.0), -cb1[2].xxxx
max r2.xyz, r2.xyzx, l(0.0, 0.0, 0.0, 0.0)
mad r4.x, r1.w, cb1[2].y, r4.y
mad r3.xyz, r2.xyzx, r4.xxxx, r3.xyzx
mul o0.xyz, r3.xyzx, l(0.25, 0.25, 0.25, 0.0)
mov o0.w, l(1.0)
ret
