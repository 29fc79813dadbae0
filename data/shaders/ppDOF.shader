// Depth of field: a disc blur of the tone-mapped picture (slot 12) whose
// radius is the pixel's blur amount (its alpha, written by tone mapping)
// times c0.xy. The centre and 4 x DOF_SAMPLE_COUNT taps on rings, averaged
// alike: 4 on the rim (1), 8 on the rim (2), 8 on the rim and 8 at half the
// radius (4), 16 on the rim and 8 each at two and one thirds of it (8).
// Per-draw constants: the texture rectangle, then c0.
path ppDOF//DOF_SAMPLE_COUNT=1
variant ppDOF//DOF_SAMPLE_COUNT=2
variant ppDOF//DOF_SAMPLE_COUNT=4
variant ppDOF//DOF_SAMPLE_COUNT=8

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
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t12, SceneTex
dcl_temps 5
sample r0, v1.xy, t12, s0
mul r1.xy, r0.wwww, cb1[1].xyxx
mov r2.xyz, r0.xyzx
#ifdef DOF_SAMPLE_COUNT=1
mad r3.xy, r1.xyxx, l(1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.000000, 1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.000000, -1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mul o0.xyz, r2.xyzx, l(0.20000000, 0.20000000, 0.20000000, 0.0)
#endif
#ifdef DOF_SAMPLE_COUNT=2
mad r3.xy, r1.xyxx, l(1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.707107, 0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.000000, 1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.707107, 0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.707107, -0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.000000, -1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.707107, -0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mul o0.xyz, r2.xyzx, l(0.11111111, 0.11111111, 0.11111111, 0.0)
#endif
#ifdef DOF_SAMPLE_COUNT=4
mad r3.xy, r1.xyxx, l(1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.707107, 0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.000000, 1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.707107, 0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.707107, -0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.000000, -1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.707107, -0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.461940, 0.191342, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.191342, 0.461940, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.191342, 0.461940, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.461940, 0.191342, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.461940, -0.191342, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.191342, -0.461940, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.191342, -0.461940, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.461940, -0.191342, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mul o0.xyz, r2.xyzx, l(0.05882353, 0.05882353, 0.05882353, 0.0)
#endif
#ifdef DOF_SAMPLE_COUNT=8
mad r3.xy, r1.xyxx, l(1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.923880, 0.382683, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.707107, 0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.382683, 0.923880, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.000000, 1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.382683, 0.923880, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.707107, 0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.923880, 0.382683, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-1.000000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.923880, -0.382683, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.707107, -0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.382683, -0.923880, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.000000, -1.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.382683, -0.923880, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.707107, -0.707107, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.923880, -0.382683, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.616228, 0.255250, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.255250, 0.616228, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.255250, 0.616228, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.616228, 0.255250, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.616228, -0.255250, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.255250, -0.616228, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.255250, -0.616228, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.616228, -0.255250, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.333000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.235467, 0.235467, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.000000, 0.333000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.235467, 0.235467, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.333000, 0.000000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.235467, -0.235467, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(-0.000000, -0.333000, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mad r3.xy, r1.xyxx, l(0.235467, -0.235467, 0.0, 0.0), v1.xyxx
sample r4, r3.xy, t12, s0
add r2.xyz, r2.xyzx, r4.xyzx
mul o0.xyz, r2.xyzx, l(0.03030303, 0.03030303, 0.03030303, 0.0)
#endif
mov o0.w, r0.w
ret
