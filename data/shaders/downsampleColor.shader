// The half-size colour copy: each pixel the mean of the 2 x 2 block of the
// source (slot 0) under it. The pixel's texture coordinate lies on the
// corner its block's texels share; c0 holds half a source texel as (+x, +y)
// and (-x, +y), so plus and minus c0.xy and c0.zw reach the four texel
// centres. Per-draw constants: the texture rectangle, then c0.
path downsampleColor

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
dcl_resource_texture2d t0, SourceTex
dcl_temps 3
add r0.xy, v1.xyxx, cb1[1].xyxx
sample r1, r0.xy, t0, s0
add r0.xy, v1.xyxx, -cb1[1].xyxx
sample r2, r0.xy, t0, s0
add r1, r1, r2
add r0.xy, v1.xyxx, cb1[1].zwzz
sample r2, r0.xy, t0, s0
add r1, r1, r2
add r0.xy, v1.xyxx, -cb1[1].zwzz
sample r2, r0.xy, t0, s0
add r1, r1, r2
mul o0, r1, l(0.25, 0.25, 0.25, 0.25)
ret
