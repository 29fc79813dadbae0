// A video picture from its three planes (Y in slot 0, V in slot 1, U in
// slot 2, one channel each, U and V at half size), drawn with the screen
// quad. Per-draw constants: the position transform, the texture
// rectangle's transform, the colour multiplier and the texture rectangle
// (u0, v0, u1, v1) the reads stay within. The conversion is full-range
// BT.601; the colour is written premultiplied by its alpha, which the
// translucent blend expects and the opaque one ignores. ALPHA_PLANE draws
// the same: the planes carry no alpha.
path video
variant video//ALPHA_PLANE

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[4], ObjectCB
mad o0.xy, v0.xy, cb1[0].xy, cb1[0].zw
mov o0.zw, v0
mad o1.xy, v0.xy, cb1[1].xy, cb1[1].zw
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[4], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, VideoYTex
dcl_resource_texture2d t1, VideoVTex
dcl_resource_texture2d t2, VideoUTex
dcl_temps 3
max r0.xy, v1.xy, cb1[3].xy
min r0.xy, r0.xy, cb1[3].zw
sample r1, r0.xy, t0, s0
sample r2, r0.xy, t1, s0
mov r1.y, r2.x
sample r2, r0.xy, t2, s0
mov r1.z, r2.x
// r1 = (Y, V, U); the chroma around 0.
add r1.yz, r1.yyzy, l(0, -0.5, -0.5, 0)
mad r2.x, r1.y, l(1.402), r1.x
mad r2.y, r1.z, l(-0.344136), r1.x
mad r2.y, r1.y, l(-0.714136), r2.y
mad r2.z, r1.z, l(1.772), r1.x
mov_sat r2.xyz, r2.xyzx
mul r2.xyz, r2.xyzx, cb1[2].xyzx
mul o0.xyz, r2.xyzx, cb1[2].wwww
mov o0.w, cb1[2].w
ret
