// Lightning: the beam, background and arm quads of the lightning bolts.
// Vertices are LightningVertex: world position, colour bytes (in element
// order b0, b1, b2, seen by the shader as z, y, x), two texture coordinate
// pairs (TEXCOORD0) and the band colour (TEXCOORD1).
//
// The beam's quads cross-fade two tiles: the first pair's tile weighted by
// b0, the second's by b1 (b0 + b1 stays below 1). Background and arm quads
// have b0 at 1 and draw the first pair alone, faded by b2.
// The result is tinted by the band colour. BLEND_MODE_ADD weights the colour
// by its alpha for additive blending. SOFT fades the quad out where it comes
// near the scene behind it: the squared view-depth distance between the two
// times SoftnessDistanceParam (one over the squared start distance), the
// scene's depth read from slot 15 (bound while translucents draw).
path lightning
variant lightning//SOFT
variant lightning//BLEND_MODE_ADD
variant lightning//SOFT//BLEND_MODE_ADD

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyzw, TEXCOORD0
dcl_input v3.xyzw, TEXCOORD1
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xyzw, TEXCOORD0
dcl_output o3.xyzw, TEXCOORD1
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
#else
dcl_constantbuffer cb0[4], GlobalCB
#endif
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
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
dcl_constantbuffer cb1[1], ObjectCB
dcl_variable cb1[0].x, SoftnessDistanceParam, float
dcl_sampler s1, PointClampSmp
dcl_resource_texture2d t15, DepthTex
#endif
dcl_sampler s0, LinearWrapSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 4
sample r0, v2.xy, t0, s0
sample r1, v2.zw, t0, s0
// A beam quad when b0 + b1 is below 1: the weights b0 and b1; otherwise
// the first tile alone, weighted by b2.
add r2.x, v1.z, v1.y
lt r2.y, r2.x, l(0.999)
movc r2.z, r2.y, v1.z, v1.x
movc r2.w, r2.y, v1.y, l(0.0)
mul r0, r0, r2.zzzz
mad r0, r1, r2.wwww, r0
mul r0, r0, v3
#ifdef SOFT
// The view depths of the scene and of the quad, as distances.
mul r3.xy, v0.xyxx, cb0[16].xyxx
sample r3, r3.xy, t15, s1
mad r3.y, r3.x, cb0[18].x, cb0[18].z
div r3.y, l(1.0), r3.y
max r3.y, r3.y, -r3.y
mad r3.z, v0.z, cb0[18].x, cb0[18].z
div r3.z, l(1.0), r3.z
max r3.z, r3.z, -r3.z
add r3.y, r3.y, -r3.z
mul r3.y, r3.y, r3.y
mul_sat r3.y, r3.y, cb1[0].x
mul r0.w, r0.w, r3.y
#endif
#ifdef BLEND_MODE_ADD
mul r0.xyz, r0.xyzx, r0.wwww
#endif
mov o0, r0
ret
