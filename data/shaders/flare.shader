// Flares: the occlusion quad (OCCLUSION), the textured flare quad of the
// flare table and the flares' volumetric quads. Vertices are FlareVertex:
// world position, colour (BGRA bytes, seen as RGBA), texture coordinates and
// the flare's intensity.
//
// OCCLUSION draws the quad in one flat colour: it counts samples, and shows
// where they are tested when colour writes are on.
// A quad is its texture (slot 0) times the vertex colour, its colour times
// the intensity. BLEND_MODE_ADD weights the colour by its alpha for additive
// blending; BLEND_MODE_MUL fades the colour towards white by its alpha, for
// multiplying blends.
// SOFT fades the quad out where it comes near the scene behind it: by the
// view-depth distance between the two divided by SoftnessDistanceParam,
// the scene's depth read from slot 15 (bound while translucents draw).
// OCCLUSION_FLARE marks the screen-aligned flares that have an occlusion
// test; they are drawn alike.
// NOISE and NOISE2 scroll a noise texture (slots 1 and 2) over the quad: the
// first and second rows of FlareNoiseUVMulAdd scale (xy) and offset (zw) the
// quad's texture coordinates for each. A layer multiplies the colour, or
// with NOISE_ADD (NOISE2_ADD) adds its colour tinted by the vertex colour
// within the texture's alpha.
path flare//OCCLUSION
variant flare//BLEND_MODE_BLEND
variant flare//BLEND_MODE_BLEND//OCCLUSION_FLARE
variant flare//BLEND_MODE_BLEND//SOFT
variant flare//BLEND_MODE_BLEND//SOFT//OCCLUSION_FLARE
variant flare//BLEND_MODE_ADD
variant flare//BLEND_MODE_ADD//OCCLUSION_FLARE
variant flare//BLEND_MODE_ADD//SOFT
variant flare//BLEND_MODE_ADD//SOFT//OCCLUSION_FLARE
variant flare//BLEND_MODE_BLEND//NOISE
variant flare//BLEND_MODE_BLEND//NOISE_ADD
variant flare//BLEND_MODE_BLEND//NOISE//NOISE_ADD
variant flare//BLEND_MODE_BLEND//NOISE2
variant flare//BLEND_MODE_BLEND//NOISE//NOISE2
variant flare//BLEND_MODE_BLEND//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_BLEND//NOISE//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_BLEND//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//NOISE//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//NOISE//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//NOISE//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//NOISE//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE
variant flare//BLEND_MODE_BLEND//SOFT//NOISE_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE//NOISE_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE2
variant flare//BLEND_MODE_BLEND//SOFT//NOISE//NOISE2
variant flare//BLEND_MODE_BLEND//SOFT//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_BLEND//SOFT//NOISE//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_BLEND//SOFT//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_BLEND//SOFT//NOISE//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE
variant flare//BLEND_MODE_ADD//NOISE_ADD
variant flare//BLEND_MODE_ADD//NOISE//NOISE_ADD
variant flare//BLEND_MODE_ADD//NOISE2
variant flare//BLEND_MODE_ADD//NOISE//NOISE2
variant flare//BLEND_MODE_ADD//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_ADD//NOISE//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//NOISE//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE
variant flare//BLEND_MODE_ADD//SOFT//NOISE_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE//NOISE_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE2
variant flare//BLEND_MODE_ADD//SOFT//NOISE//NOISE2
variant flare//BLEND_MODE_ADD//SOFT//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_ADD//SOFT//NOISE//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_ADD//SOFT//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_ADD//SOFT//NOISE//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL
variant flare//BLEND_MODE_MUL//NOISE
variant flare//BLEND_MODE_MUL//NOISE_ADD
variant flare//BLEND_MODE_MUL//NOISE//NOISE_ADD
variant flare//BLEND_MODE_MUL//NOISE2
variant flare//BLEND_MODE_MUL//NOISE//NOISE2
variant flare//BLEND_MODE_MUL//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_MUL//NOISE//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_MUL//NOISE2_ADD
variant flare//BLEND_MODE_MUL//NOISE//NOISE2_ADD
variant flare//BLEND_MODE_MUL//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_MUL//NOISE//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_MUL//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL//NOISE//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL//NOISE//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT
variant flare//BLEND_MODE_MUL//SOFT//NOISE
variant flare//BLEND_MODE_MUL//SOFT//NOISE_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE//NOISE_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE2
variant flare//BLEND_MODE_MUL//SOFT//NOISE//NOISE2
variant flare//BLEND_MODE_MUL//SOFT//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_MUL//SOFT//NOISE//NOISE_ADD//NOISE2
variant flare//BLEND_MODE_MUL//SOFT//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE//NOISE_ADD//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE_ADD//NOISE2//NOISE2_ADD
variant flare//BLEND_MODE_MUL//SOFT//NOISE//NOISE_ADD//NOISE2//NOISE2_ADD

vs_4_0
dcl_input v0.xyz, POSITION0
#ifndef OCCLUSION
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyz, TEXCOORD0
#endif
dcl_output o0.xyzw, SV_Position
#ifndef OCCLUSION
dcl_output o1.xyzw, COLOR0
dcl_output o2.xyz, TEXCOORD0
#endif
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
#else
dcl_constantbuffer cb0[4], GlobalCB
#endif
dcl_variable cb0[0], ViewProj, float4[4]
#ifdef NOISE
dcl_output o3.xyzw, TEXCOORD1
dcl_constantbuffer cb1[3], ObjectCB
dcl_variable cb1[0].x, SoftnessDistanceParam, float
dcl_variable cb1[1], FlareNoiseUVMulAdd, float4[2]
#else
#ifdef NOISE2
dcl_output o3.xyzw, TEXCOORD1
dcl_constantbuffer cb1[3], ObjectCB
dcl_variable cb1[0].x, SoftnessDistanceParam, float
dcl_variable cb1[1], FlareNoiseUVMulAdd, float4[2]
#endif
#endif
dcl_temps 1
mov r0.xyz, v0.xyzx
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 o0.w, r0, cb0[3]
#ifndef OCCLUSION
mov o1, v1
mov o2.xyz, v2.xyzx
#endif
#ifdef NOISE
mov o3, l(0.0, 0.0, 0.0, 0.0)
#else
#ifdef NOISE2
mov o3, l(0.0, 0.0, 0.0, 0.0)
#endif
#endif
#ifdef NOISE
mad o3.xy, v2.xyxx, cb1[1].xyxx, cb1[1].zwzz
#endif
#ifdef NOISE2
mad o3.zw, v2.xxxy, cb1[2].xxxy, cb1[2].zzzw
#endif
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
#ifndef OCCLUSION
dcl_input v1.xyzw, COLOR0
dcl_input v2.xyz, TEXCOORD0
#endif
#ifdef NOISE
dcl_input v3.xyzw, TEXCOORD1
#else
#ifdef NOISE2
dcl_input v3.xyzw, TEXCOORD1
#endif
#endif
dcl_output o0.xyzw, SV_Target0
#ifdef OCCLUSION
mov o0, l(1.0, 0.0, 1.0, 1.0)
#else
#ifdef SOFT
dcl_constantbuffer cb0[19], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
#endif
#ifdef NOISE
dcl_constantbuffer cb1[3], ObjectCB
dcl_variable cb1[0].x, SoftnessDistanceParam, float
dcl_variable cb1[1], FlareNoiseUVMulAdd, float4[2]
#else
#ifdef NOISE2
dcl_constantbuffer cb1[3], ObjectCB
dcl_variable cb1[0].x, SoftnessDistanceParam, float
dcl_variable cb1[1], FlareNoiseUVMulAdd, float4[2]
#else
#ifdef SOFT
dcl_constantbuffer cb1[1], ObjectCB
dcl_variable cb1[0].x, SoftnessDistanceParam, float
#endif
#endif
#endif
#ifdef SOFT
dcl_sampler s1, PointClampSmp
dcl_resource_texture2d t15, DepthTex
#endif
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
#ifdef NOISE
dcl_sampler s2, LinearWrapSmp
dcl_resource_texture2d t1, NoiseTex
#else
#ifdef NOISE2
dcl_sampler s2, LinearWrapSmp
#endif
#endif
#ifdef NOISE2
dcl_resource_texture2d t2, Noise2Tex
#endif
dcl_temps 3
sample r0, v2.xy, t0, s0
mul r0, r0, v1
mul r0.xyz, r0.xyzx, v2.zzzz
#ifdef NOISE
sample r2, v3.xy, t1, s2
#ifdef NOISE_ADD
mul r2.xyz, r2.xyzx, v1.xyzx
mad r0.xyz, r2.xyzx, r0.wwww, r0.xyzx
#else
mul r0, r0, r2
#endif
#endif
#ifdef NOISE2
sample r2, v3.zw, t2, s2
#ifdef NOISE2_ADD
mul r2.xyz, r2.xyzx, v1.xyzx
mad r0.xyz, r2.xyzx, r0.wwww, r0.xyzx
#else
mul r0, r0, r2
#endif
#endif
#ifdef SOFT
// The view depths of the scene and of the quad, as distances.
mul r1.xy, v0.xyxx, cb0[16].xyxx
sample r1, r1.xy, t15, s1
mad r1.y, r1.x, cb0[18].x, cb0[18].z
div r1.y, l(1.0), r1.y
max r1.y, r1.y, -r1.y
mad r1.z, v0.z, cb0[18].x, cb0[18].z
div r1.z, l(1.0), r1.z
max r1.z, r1.z, -r1.z
add r1.y, r1.y, -r1.z
div_sat r1.y, r1.y, cb1[0].x
mul r0.w, r0.w, r1.y
#endif
#ifdef BLEND_MODE_ADD
mul r0.xyz, r0.xyzx, r0.wwww
#endif
#ifdef BLEND_MODE_MUL
add r0.xyz, r0.xyzx, l(-1.0, -1.0, -1.0, 0.0)
mad r0.xyz, r0.xyzx, r0.wwww, l(1.0, 1.0, 1.0, 0.0)
#endif
mov o0, r0
#endif
ret
