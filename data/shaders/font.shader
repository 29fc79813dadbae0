// The font renderer's glyphs: UtilVertex quads in screen pixels taken
// through the global view-projection, x moved by FontStereoShift; the page
// texture times the vertex colour (the pages are white with coverage in
// alpha). OUTLINE darkens the glyph's surroundings: the largest coverage of
// the four neighbours FontUVOffset away (u in x, v in w) becomes a black
// border under the glyph.
path font
variant font//OUTLINE

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xy, TEXCOORD0
dcl_constantbuffer cb0[4], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[2], ObjectCB
dcl_variable cb1[0].x, FontStereoShift, float
dcl_variable cb1[1], FontUVOffset, float4
dcl_temps 1
mov r0.xyz, v0.xyzx
add r0.x, r0.x, cb1[0].x
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
mov o1, v1
mov o2.xy, v2.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb1[2], ObjectCB
dcl_variable cb1[0].x, FontStereoShift, float
dcl_variable cb1[1], FontUVOffset, float4
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 3
sample r0, v2.xy, t0, s0
mul r0, r0, v1
#ifdef OUTLINE
add r1.xy, v2.xy, cb1[1].xy
sample r2, r1.xy, t0, s0
mov r1.z, r2.w
add r1.xy, v2.xy, -cb1[1].xy
sample r2, r1.xy, t0, s0
max r1.z, r1.z, r2.w
add r1.xy, v2.xy, cb1[1].zw
sample r2, r1.xy, t0, s0
max r1.z, r1.z, r2.w
add r1.xy, v2.xy, -cb1[1].zw
sample r2, r1.xy, t0, s0
max r1.z, r1.z, r2.w
mul r1.z, r1.z, v1.w
max r0.w, r0.w, r1.z
#endif
mov o0, r0
ret
