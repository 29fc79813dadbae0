// Rain boxes: a box's side faces with its fall texture (FALL) and its floor
// with its splash texture (SPLASH), alpha-blended. Vertices are
// LightningVertex: world position, colour (white), TEXCOORD0 the texture
// coordinates (xy, the fall already scrolled) and the intensity (z),
// TEXCOORD1 the point's two in-face coordinates (xy) and the face's two half
// extents (zw), both over the falloff size.
// The texel's alpha is weighted by the intensity and by the fade towards
// the face's edges: clamp(zw - |xy|, 0, 1), the two multiplied.
path rainBox
variant rainBox//FALL
variant rainBox//SPLASH

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyzw, TEXCOORD0
dcl_input v3.xyzw, TEXCOORD1
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xyzw, TEXCOORD0
dcl_output o3.xyzw, TEXCOORD1
dcl_constantbuffer cb0[4], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_temps 1
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
mov o1, v1
mov o2, v2
mov o3, v3
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyzw, TEXCOORD0
dcl_input v3.xyzw, TEXCOORD1
dcl_output o0.xyzw, SV_Target0
dcl_sampler s0, LinearWrapSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 2
sample r0, v2.xy, t0, s0
// The fade towards the edges of the face.
max r1.xy, v3.xyxx, -v3.xyxx
add_sat r1.xy, v3.zwzz, -r1.xyxx
mul r1.x, r1.x, r1.y
mul r1.x, r1.x, v2.z
mul r0, r0, v1
mul r0.w, r0.w, r1.x
mov o0, r0
ret
