// Lens-flare parts, drawn additively in screen space. Vertices are
// LensFlareVertex: normalised device position, then atlas coordinates (xy)
// and the place in the blurred glow image (zw), then the colour.
//
// The part is its texture (slot 0) times the colour. GLOW shows the
// blurred glow (slot 1) through the texture. SATURATION applies the image
// block's colour and saturation (ObjectCB t: colour t.xyz, saturation t.w,
// 1 keeping it, 0 grey).
path lensFlare
variant lensFlare//GLOW
variant lensFlare//SATURATION
variant lensFlare//GLOW//SATURATION

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, TEXCOORD0
dcl_input v2.xyzw, TEXCOORD1
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, TEXCOORD0
dcl_output o2.xyzw, TEXCOORD1
mov o0.xy, v0.xyxx
mov o0.zw, l(0.0, 0.0, 0.0, 1.0)
mov o1, v1
mov o2, v2
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, TEXCOORD0
dcl_input v2.xyzw, TEXCOORD1
dcl_output o0.xyzw, SV_Target0
#ifdef SATURATION
dcl_constantbuffer cb1[1], ObjectCB
#endif
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
#ifdef GLOW
dcl_resource_texture2d t1, GlowTex
#endif
dcl_temps 2
sample r0, v1.xy, t0, s0
mul r0.xyz, r0.xyzx, v2.xyzx
#ifdef GLOW
sample r1, v1.zw, t1, s0
mul r0.xyz, r0.xyzx, r1.xyzx
#endif
#ifdef SATURATION
mul r0.xyz, r0.xyzx, cb1[0].xyzx
dp3 r1.x, r0.xyzx, l(0.299, 0.587, 0.114, 0.0)
add r0.xyz, r0.xyzx, -r1.xxxx
mad r0.xyz, r0.xyzx, cb1[0].wwww, r1.xxxx
#endif
mov o0.xyz, r0.xyzx
mov o0.w, l(1.0)
ret
