// The occlusion estimate at half size from the half-size view-space depth
// (slot 15, negative in front of the camera). A planar surface has
// 1 / depth linear across the screen, so for a pair of taps on opposite
// sides of the pixel the excess s = (z / z+ + z / z-) / 2 - 1 (z the
// distance) is 0 on a plane, positive in a crease (the neighbours come
// nearer than the pixel's tangent plane) and negative on a ridge. Four
// pairs at the radius (c2.xy, in texture units) each add
// saturate((s - bias) / c3.y), where bias = constant bias + distance x the
// distance scale bias; a pair with a tap nearer than half the pixel's
// distance is something in front and adds nothing. The visibility written
// to every channel is max(1 - a x c x mean, d) for the scene's SSAO
// parameters (a, b, c, d). Per-draw constants: the texture rectangle, then
// c0..c3.
path ppSSAO

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[5], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[5], ObjectCB
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t15, HalfDepthTex
dcl_temps 6
sample r0, v1.xy, t15, s0
max r0.z, -r0.x, l(0.0001)
// r0.w = -bias, r0.y = 1 / the ramp (kept finite).
mad r0.w, r0.z, -cb1[3].w, cb1[4].x
max r0.y, cb1[4].y, l(0.0001)
div r0.y, l(1.0), r0.y
mov r5.x, l(0.0)
// Pair 1: along x.
mul r1.xy, cb1[3].xyxx, l(1.0, 0.0, 0.0, 0.0)
add r2.xy, v1.xyxx, r1.xyxx
sample r3, r2.xy, t15, s0
add r2.xy, v1.xyxx, -r1.xyxx
sample r4, r2.xy, t15, s0
max r3.x, -r3.x, l(0.0001)
max r4.x, -r4.x, l(0.0001)
div r3.x, r0.z, r3.x
div r3.y, r0.z, r4.x
add r3.z, r3.x, r3.y
mad r3.z, r3.z, l(0.5), l(-1.0)
max r3.w, r3.x, r3.y
lt r3.w, r3.w, l(2.0)
add r3.z, r3.z, r0.w
mul_sat r3.z, r3.z, r0.y
movc r3.z, r3.w, r3.z, l(0.0)
add r5.x, r5.x, r3.z
// Pair 2: along y.
mul r1.xy, cb1[3].xyxx, l(0.0, 1.0, 0.0, 0.0)
add r2.xy, v1.xyxx, r1.xyxx
sample r3, r2.xy, t15, s0
add r2.xy, v1.xyxx, -r1.xyxx
sample r4, r2.xy, t15, s0
max r3.x, -r3.x, l(0.0001)
max r4.x, -r4.x, l(0.0001)
div r3.x, r0.z, r3.x
div r3.y, r0.z, r4.x
add r3.z, r3.x, r3.y
mad r3.z, r3.z, l(0.5), l(-1.0)
max r3.w, r3.x, r3.y
lt r3.w, r3.w, l(2.0)
add r3.z, r3.z, r0.w
mul_sat r3.z, r3.z, r0.y
movc r3.z, r3.w, r3.z, l(0.0)
add r5.x, r5.x, r3.z
// Pair 3: one diagonal.
mul r1.xy, cb1[3].xyxx, l(0.7, 0.7, 0.0, 0.0)
add r2.xy, v1.xyxx, r1.xyxx
sample r3, r2.xy, t15, s0
add r2.xy, v1.xyxx, -r1.xyxx
sample r4, r2.xy, t15, s0
max r3.x, -r3.x, l(0.0001)
max r4.x, -r4.x, l(0.0001)
div r3.x, r0.z, r3.x
div r3.y, r0.z, r4.x
add r3.z, r3.x, r3.y
mad r3.z, r3.z, l(0.5), l(-1.0)
max r3.w, r3.x, r3.y
lt r3.w, r3.w, l(2.0)
add r3.z, r3.z, r0.w
mul_sat r3.z, r3.z, r0.y
movc r3.z, r3.w, r3.z, l(0.0)
add r5.x, r5.x, r3.z
// Pair 4: the other diagonal.
mul r1.xy, cb1[3].xyxx, l(0.7, -0.7, 0.0, 0.0)
add r2.xy, v1.xyxx, r1.xyxx
sample r3, r2.xy, t15, s0
add r2.xy, v1.xyxx, -r1.xyxx
sample r4, r2.xy, t15, s0
max r3.x, -r3.x, l(0.0001)
max r4.x, -r4.x, l(0.0001)
div r3.x, r0.z, r3.x
div r3.y, r0.z, r4.x
add r3.z, r3.x, r3.y
mad r3.z, r3.z, l(0.5), l(-1.0)
max r3.w, r3.x, r3.y
lt r3.w, r3.w, l(2.0)
add r3.z, r3.z, r0.w
mul_sat r3.z, r3.z, r0.y
movc r3.z, r3.w, r3.z, l(0.0)
add r5.x, r5.x, r3.z
// Visibility.
mul r5.x, r5.x, l(0.25)
mul r5.x, r5.x, cb1[4].z
mad r5.x, r5.x, cb1[3].z, l(1.0)
max_sat r5.x, r5.x, cb1[4].w
mov o0.xyz, r5.xxxx
mov o0.w, l(1.0)
ret
