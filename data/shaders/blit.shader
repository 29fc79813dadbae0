// A textured full-screen quad drawn from utility vertices (position, colour,
// texture coordinate): the positions come in clip space, and each pixel
// takes the texture's colour as it is.
path blit

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
mov o0.xyz, v0.xyzx
mov o0.w, l(1.0)
mov o1.xy, v2.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, BlitTex
dcl_temps 1
sample r0.xyzw, v1.xyxx, t0, s0
mov o0.xyzw, r0.xyzw
ret
