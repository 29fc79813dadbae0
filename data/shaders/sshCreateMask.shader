// The sun-shaft mask, drawn with the full-screen triangle at half size: the
// composed scene (slot 0, first texture rectangle) under the sun's disc.
// The second rectangle puts the sun texture (slot 1) on the sun, its centre
// at (0.5, 0.5); the disc fades to nothing at radius 0.5 of that texture,
// so only the scene near the sun lights the shafts. The scene's alpha is 0
// where an invisible blocker stands and lets no shaft through.
path sshCreateMask

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_output o2.xy, TEXCOORD1
dcl_constantbuffer cb1[2], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
mad o2.xy, v0.xyxx, cb1[1].xyxx, cb1[1].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_input v2.xy, TEXCOORD1
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[2], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, SceneTex
dcl_resource_texture2d t1, SunTex
dcl_temps 3
sample r0, v1.xy, t0, s0
mul r0.xyz, r0.xyzx, r0.wwww
sample r1, v2.xy, t1, s0
mul r0.xyz, r0.xyzx, r1.xyzx
// 1 - (2 d)^2 with d the distance from the disc's centre.
add r2.xy, v2.xyxx, l(-0.5, -0.5, 0.0, 0.0)
dp2 r2.x, r2.xyxx, r2.xyxx
mad_sat r2.x, r2.x, l(-4.0), l(1.0)
mul o0.xyz, r0.xyzx, r2.xxxx
mov o0.w, l(1.0)
ret
