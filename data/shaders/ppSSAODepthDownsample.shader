// The half-size SSAO depth: the nearest of the four depths of each 2 x 2
// block of the full depth (slot 15), stored as the view-space depth
// 1 / (d x c0.z + c0.w) (negative in front of the camera). Per-draw constants: the texture rectangle's
// transform (its origin on the block's first texel), then c0 = (source
// width, source height, depth decoding).
path ppSSAODepthDownsample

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
dcl_resource_texture2d t15, DepthTex
dcl_temps 3
div r0.xy, l(1.0, 1.0, 0.0, 0.0), cb1[1].xyxx
sample r1, v1.xy, t15, s0
add r2.xy, v1.xyxx, r0.xyxx
sample r2, r2.xy, t15, s0
min r1.x, r1.x, r2.x
mul r2.xy, r0.xyxx, l(1.0, 0.0, 0.0, 0.0)
add r2.xy, v1.xyxx, r2.xyxx
sample r2, r2.xy, t15, s0
min r1.x, r1.x, r2.x
mul r2.xy, r0.xyxx, l(0.0, 1.0, 0.0, 0.0)
add r2.xy, v1.xyxx, r2.xyxx
sample r2, r2.xy, t15, s0
min r1.x, r1.x, r2.x
mad r1.x, r1.x, cb1[1].z, cb1[1].w
div r1.x, l(1.0), r1.x
mov o0.x, r1.x
mov o0.yzw, l(0.0, 0.0, 0.0, 1.0)
ret
