// Resolves a frame into a screenshot target, drawn with the screen quad (the
// constants as in blit.shader): opaque, the plain one with point sampling,
// ANTIALIASED with bilinear sampling, which smooths a frame scaled down, and
// the average of the 16 jittered samples added up in the source.
path screenshot
variant screenshot//ANTIALIASED

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[2], ObjectCB
mad o0.xy, v0.xy, cb1[0].xy, cb1[0].zw
mov o0.zw, v0
mad o1.xy, v0.xy, cb1[1].xy, cb1[1].zw
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
#ifdef ANTIALIASED
dcl_sampler s0, LinearClampSmp
#else
dcl_sampler s0, PointClampSmp
#endif
dcl_resource_texture2d t0, FrameTex
dcl_temps 1
sample r0, v1.xy, t0, s0
#ifdef ANTIALIASED
mul o0.xyz, r0.xyz, l(0.0625, 0.0625, 0.0625, 0.0625)
#else
mov o0.xyz, r0.xyz
#endif
mov o0.w, l(1.0)
ret
