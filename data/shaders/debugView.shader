// Shows a target on the screen, drawn with the screen quad: its colour as
// it is, or with ALPHA its alpha as grey. Texels are read as they are, not
// filtered. Per-draw constants: the position transform and the texture
// rectangle's transform.
path debugView
variant debugView//ALPHA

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
dcl_constantbuffer cb1[2], ObjectCB
dcl_sampler s0, PointClampSmp
dcl_resource_texture2d t0, ViewTex
dcl_temps 1
sample r0, v1.xy, t0, s0
#ifdef ALPHA
mov o0.xyz, r0.wwww
mov o0.w, l(1.0)
#else
mov o0, r0
#endif
ret
