// The half-size depth copy: the nearest (smallest) of the four depths of
// each 2 x 2 block of the full depth (slot 15) becomes the pixel's depth; no
// colour is written. A half-size pixel's texture coordinate lies on the
// corner its block's four texels share, and c0 holds half a source texel
// as (+x, +y) and (-x, +y), so plus and minus c0.xy and c0.zw reach the four
// texel centres. Per-draw constants: the texture rectangle, then c0.
path downsample

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[2], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
ret

ps_4_0
dcl_input v1.xy, TEXCOORD0
dcl_output oDepth
dcl_constantbuffer cb1[2], ObjectCB
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t15, DepthTex
dcl_temps 3
add r0.xy, v1.xyxx, cb1[1].xyxx
sample r1, r0.xy, t15, s0
add r0.xy, v1.xyxx, -cb1[1].xyxx
sample r2, r0.xy, t15, s0
min r1.x, r1.x, r2.x
add r0.xy, v1.xyxx, cb1[1].zwzz
sample r2, r0.xy, t15, s0
min r1.x, r1.x, r2.x
add r0.xy, v1.xyxx, -cb1[1].zwzz
sample r2, r0.xy, t15, s0
min r1.x, r1.x, r2.x
mov oDepth, r1.x
ret
