// Copies a texture rectangle onto a screen rectangle, drawn with the screen
// quad (four vertices x, y in -1..1, z 0, w 1). Per-draw constants: the
// position transform, the texture rectangle's transform (a corner (vx, vy)
// lands at (vx, vy) * .xy + .zw for both) and, with CLAMP_UV, the clamp
// rectangle (u0, v0, u1, v1) that keeps bilinear reads off the texels
// outside the source rectangle. GRAYSCALE writes the colour's luminance.
path blit
variant blit//CLAMP_UV
variant blit//GRAYSCALE

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_constantbuffer cb1[3], ObjectCB
mad o0.xy, v0.xy, cb1[0].xy, cb1[0].zw
mov o0.zw, v0
mad o1.xy, v0.xy, cb1[1].xy, cb1[1].zw
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[3], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, BlitTex
dcl_temps 1
#ifdef CLAMP_UV
max r0.xy, v1.xy, cb1[2].xy
min r0.xy, r0.xy, cb1[2].zw
sample r0, r0.xy, t0, s0
#else
sample r0, v1.xy, t0, s0
#endif
#ifdef GRAYSCALE
dp3 r0.x, r0.xyz, l(0.2126, 0.7152, 0.0722, 0)
mov o0.xyz, r0.xxx
mov o0.w, r0.w
#else
mov o0, r0
#endif
ret
