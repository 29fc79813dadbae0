// The combining pass of post-processing, drawn with the full-screen
// triangle over the render size. Texture rectangles (slot 1, cb1[0..5]):
// the scene, the quarter-size glow, coordinates centred on the screen, the
// noise (one texel per pixel at a random offset), the half-size sun shafts
// and the half-size blur. Constants c0..c6 (cb1[6..12]): c0 the largest
// coordinates of the glow (.xy) and of the half-size inputs (.zw); c1 the
// glow tint and the sharpness (.w); c2 the vignette ramp (.xy) and half a
// scene texel (.zw); c3 the noise strength and scale, the exposure and the
// white point; c4 one half to the power of the gamma exponent, the colour
// grading strength, a flag and the blur amount; c5 the far and near
// depth-of-field ramps; c6 the image colour.
//
// The picture: the scene (sharpened by SHARPEN against a tent blur of half
// texel taps), mixed towards the soft blur (BLUR, slot 8) by the blur
// amount, plus the glow (GLOW, slot 13) times its tint and the sun shafts
// (SUN_SHAFTS, slot 11); times the image colour and the exposure, then the
// curve e (1 + e / w^2) / (1 + e) with the white point w (the identity up
// to 1 for w = 1, and w maps to 1), then the gamma exponent p through the
// rational bias y / ((1 / b - 2)(1 - y) + 1) with b = 0.5^p, which meets
// y^p at 0, 0.5 and 1. COLOR_GRADING mixes in the colour-grading LUT (slot
// 10) by its strength: the LUT is a strip of per-channel curves, read
// across its width at the colour's value (red from the red channel at the
// red value, and so on) along its middle row. NOISE adds film grain (slot
// 14, red channel, centred on 0.5) times strength and scale. VIGNETTE keeps
// saturate(r c2.x + c2.y) of the picture at the distance r from the centre;
// a ramp of no length (c2.xy zero) keeps all of it. DOF writes the blur
// amount into alpha, the larger of the far and near ramps at the pixel's
// view depth (slot 15, decoded with the global position rows); alpha is 1
// otherwise. POST_PROCESS_OFF (post-processing off) is the scene through
// the image colour, exposure and gamma alone.
path ppToneMapping
variant ppToneMapping//POST_PROCESS_OFF
variant ppToneMapping//VIGNETTE
variant ppToneMapping//NOISE
variant ppToneMapping//VIGNETTE//NOISE
variant ppToneMapping//DOF
variant ppToneMapping//VIGNETTE//DOF
variant ppToneMapping//NOISE//DOF
variant ppToneMapping//VIGNETTE//NOISE//DOF
variant ppToneMapping//SUN_SHAFTS
variant ppToneMapping//VIGNETTE//SUN_SHAFTS
variant ppToneMapping//NOISE//SUN_SHAFTS
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS
variant ppToneMapping//DOF//SUN_SHAFTS
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS
variant ppToneMapping//SHARPEN
variant ppToneMapping//VIGNETTE//SHARPEN
variant ppToneMapping//NOISE//SHARPEN
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN
variant ppToneMapping//DOF//SHARPEN
variant ppToneMapping//VIGNETTE//DOF//SHARPEN
variant ppToneMapping//NOISE//DOF//SHARPEN
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN
variant ppToneMapping//SUN_SHAFTS//SHARPEN
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN
variant ppToneMapping//GLOW
variant ppToneMapping//VIGNETTE//GLOW
variant ppToneMapping//NOISE//GLOW
variant ppToneMapping//VIGNETTE//NOISE//GLOW
variant ppToneMapping//DOF//GLOW
variant ppToneMapping//VIGNETTE//DOF//GLOW
variant ppToneMapping//NOISE//DOF//GLOW
variant ppToneMapping//VIGNETTE//NOISE//DOF//GLOW
variant ppToneMapping//SUN_SHAFTS//GLOW
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//GLOW
variant ppToneMapping//NOISE//SUN_SHAFTS//GLOW
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//GLOW
variant ppToneMapping//DOF//SUN_SHAFTS//GLOW
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//GLOW
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//GLOW
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//GLOW
variant ppToneMapping//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//SHARPEN//GLOW
variant ppToneMapping//NOISE//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN//GLOW
variant ppToneMapping//DOF//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//DOF//SHARPEN//GLOW
variant ppToneMapping//NOISE//DOF//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN//GLOW
variant ppToneMapping//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW
variant ppToneMapping//COLOR_GRADING
variant ppToneMapping//VIGNETTE//COLOR_GRADING
variant ppToneMapping//NOISE//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//COLOR_GRADING
variant ppToneMapping//DOF//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//COLOR_GRADING
variant ppToneMapping//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//NOISE//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//DOF//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//COLOR_GRADING
variant ppToneMapping//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//SHARPEN//COLOR_GRADING
variant ppToneMapping//NOISE//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN//COLOR_GRADING
variant ppToneMapping//DOF//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//SHARPEN//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN//COLOR_GRADING
variant ppToneMapping//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING
variant ppToneMapping//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//GLOW//COLOR_GRADING
variant ppToneMapping//DOF//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//GLOW//COLOR_GRADING
variant ppToneMapping//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING
variant ppToneMapping//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//DOF//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING
variant ppToneMapping//BLUR
variant ppToneMapping//VIGNETTE//BLUR
variant ppToneMapping//NOISE//BLUR
variant ppToneMapping//VIGNETTE//NOISE//BLUR
variant ppToneMapping//DOF//BLUR
variant ppToneMapping//VIGNETTE//DOF//BLUR
variant ppToneMapping//NOISE//DOF//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//BLUR
variant ppToneMapping//SUN_SHAFTS//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//BLUR
variant ppToneMapping//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//SHARPEN//BLUR
variant ppToneMapping//NOISE//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN//BLUR
variant ppToneMapping//DOF//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//DOF//SHARPEN//BLUR
variant ppToneMapping//NOISE//DOF//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN//BLUR
variant ppToneMapping//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN//BLUR
variant ppToneMapping//GLOW//BLUR
variant ppToneMapping//VIGNETTE//GLOW//BLUR
variant ppToneMapping//NOISE//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//GLOW//BLUR
variant ppToneMapping//DOF//GLOW//BLUR
variant ppToneMapping//VIGNETTE//DOF//GLOW//BLUR
variant ppToneMapping//NOISE//DOF//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//GLOW//BLUR
variant ppToneMapping//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//GLOW//BLUR
variant ppToneMapping//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//SHARPEN//GLOW//BLUR
variant ppToneMapping//NOISE//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN//GLOW//BLUR
variant ppToneMapping//DOF//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//DOF//SHARPEN//GLOW//BLUR
variant ppToneMapping//NOISE//DOF//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN//GLOW//BLUR
variant ppToneMapping//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW//BLUR
variant ppToneMapping//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//COLOR_GRADING//BLUR
variant ppToneMapping//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//COLOR_GRADING//BLUR
variant ppToneMapping//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN//COLOR_GRADING//BLUR
variant ppToneMapping//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR
variant ppToneMapping//VIGNETTE//NOISE//DOF//SUN_SHAFTS//SHARPEN//GLOW//COLOR_GRADING//BLUR

vs_4_0
dcl_input v0.xyzw, POSITION0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xy, TEXCOORD0
dcl_output o2.xy, TEXCOORD1
dcl_output o3.xy, TEXCOORD2
dcl_output o4.xy, TEXCOORD3
dcl_output o5.xy, TEXCOORD4
dcl_output o6.xy, TEXCOORD5
dcl_constantbuffer cb1[13], ObjectCB
mov o0, v0
mad o1.xy, v0.xyxx, cb1[0].xyxx, cb1[0].zwzz
mad o2.xy, v0.xyxx, cb1[1].xyxx, cb1[1].zwzz
mad o3.xy, v0.xyxx, cb1[2].xyxx, cb1[2].zwzz
mad o4.xy, v0.xyxx, cb1[3].xyxx, cb1[3].zwzz
mad o5.xy, v0.xyxx, cb1[4].xyxx, cb1[4].zwzz
mad o6.xy, v0.xyxx, cb1[5].xyxx, cb1[5].zwzz
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xy, TEXCOORD0
dcl_input v2.xy, TEXCOORD1
dcl_input v3.xy, TEXCOORD2
dcl_input v4.xy, TEXCOORD3
dcl_input v5.xy, TEXCOORD4
dcl_input v6.xy, TEXCOORD5
dcl_output o0.xyzw, SV_Target0
dcl_constantbuffer cb0[19], GlobalCB
dcl_constantbuffer cb1[13], ObjectCB
dcl_sampler s0, LinearClampSmp
dcl_sampler s1, PointClampSmp
dcl_sampler s2, PointWrapSmp
dcl_resource_texture2d t8, BlurTex
dcl_resource_texture2d t10, ColorGradingTex
dcl_resource_texture2d t11, SunShaftsTex
dcl_resource_texture2d t12, SceneTex
dcl_resource_texture2d t13, GlowTex
dcl_resource_texture2d t14, NoiseTex
dcl_resource_texture2d t15, DepthTex
dcl_temps 5
sample r0, v1.xy, t12, s0
#ifdef POST_PROCESS_OFF
mul r0.xyz, r0.xyzx, cb1[12].xyzx
mul_sat r0.xyz, r0.xyzx, cb1[9].zzzz
#else
#ifdef SHARPEN
// Tent blur of the four half-texel diagonals; the scene pushed away from it.
add r1.xy, v1.xyxx, cb1[8].zwzz
sample r2, r1.xy, t12, s0
add r1.xy, v1.xyxx, -cb1[8].zwzz
sample r3, r1.xy, t12, s0
add r2.xyz, r2.xyzx, r3.xyzx
mad r1.xy, cb1[8].zwzz, l(1.0, -1.0, 0.0, 0.0), v1.xyxx
sample r3, r1.xy, t12, s0
add r2.xyz, r2.xyzx, r3.xyzx
mad r1.xy, cb1[8].zwzz, l(-1.0, 1.0, 0.0, 0.0), v1.xyxx
sample r3, r1.xy, t12, s0
add r2.xyz, r2.xyzx, r3.xyzx
mad r2.xyz, r2.xyzx, l(-0.25, -0.25, -0.25, 0.0), r0.xyzx
add r1.x, cb1[7].w, l(-1.0)
mad r0.xyz, r2.xyzx, r1.xxxx, r0.xyzx
max r0.xyz, r0.xyzx, l(0.0, 0.0, 0.0, 0.0)
#endif
#ifdef BLUR
min r1.xy, v6.xyxx, cb1[6].zwzz
sample r2, r1.xy, t8, s0
add r2.xyz, r2.xyzx, -r0.xyzx
mad r0.xyz, r2.xyzx, cb1[10].wwww, r0.xyzx
#endif
#ifdef GLOW
min r1.xy, v2.xyxx, cb1[6].xyxx
sample r2, r1.xy, t13, s0
mad r0.xyz, r2.xyzx, cb1[7].xyzx, r0.xyzx
#endif
#ifdef SUN_SHAFTS
min r1.xy, v5.xyxx, cb1[6].zwzz
sample r2, r1.xy, t11, s0
add r0.xyz, r0.xyzx, r2.xyzx
#endif
// Image colour and exposure, then the curve to the white point.
mul r0.xyz, r0.xyzx, cb1[12].xyzx
mul r0.xyz, r0.xyzx, cb1[9].zzzz
max r0.xyz, r0.xyzx, l(0.0, 0.0, 0.0, 0.0)
mul r1.x, cb1[9].w, cb1[9].w
max r1.x, r1.x, l(0.00000001)
div r2.xyz, r0.xyzx, r1.xxxx
add r2.xyz, r2.xyzx, l(1.0, 1.0, 1.0, 0.0)
mul r2.xyz, r2.xyzx, r0.xyzx
add r3.xyz, r0.xyzx, l(1.0, 1.0, 1.0, 0.0)
div_sat r0.xyz, r2.xyzx, r3.xyzx
#endif
// Gamma.
max r1.x, cb1[10].x, l(0.000001)
min r1.x, r1.x, l(0.999)
div r1.x, l(1.0), r1.x
add r1.x, r1.x, l(-2.0)
add r2.xyz, -r0.xyzx, l(1.0, 1.0, 1.0, 0.0)
mad r2.xyz, r2.xyzx, r1.xxxx, l(1.0, 1.0, 1.0, 0.0)
div_sat r0.xyz, r0.xyzx, r2.xyzx
#ifdef COLOR_GRADING
mov r1.y, l(0.5)
mov r1.x, r0.x
sample r2, r1.xy, t10, s0
mov r3.x, r2.x
mov r1.x, r0.y
sample r2, r1.xy, t10, s0
mov r3.y, r2.y
mov r1.x, r0.z
sample r2, r1.xy, t10, s0
mov r3.z, r2.z
add r3.xyz, r3.xyzx, -r0.xyzx
mad_sat r0.xyz, r3.xyzx, cb1[10].yyyy, r0.xyzx
#endif
#ifdef NOISE
sample r1, v4.xy, t14, s2
add r1.x, r1.x, l(-0.5)
mul r1.x, r1.x, cb1[9].x
mul r1.x, r1.x, cb1[9].y
add_sat r0.xyz, r0.xyzx, r1.xxxx
#endif
#ifdef VIGNETTE
dp2 r1.x, v3.xyxx, v3.xyxx
max r1.x, r1.x, l(0.000000000001)
rsq r1.y, r1.x
mul r1.x, r1.x, r1.y
mad_sat r1.x, r1.x, cb1[8].x, cb1[8].y
// A ramp of no length keeps the picture.
dp2 r1.z, cb1[8].xyxx, cb1[8].xyxx
lt r1.w, l(0.0), r1.z
movc r1.x, r1.w, r1.x, l(1.0)
mul r0.xyz, r0.xyzx, r1.xxxx
#endif
mov o0.xyz, r0.xyzx
#ifdef DOF
// View depth z = 1 / (depth x + z) of the position rows; far and near
// ramps saturate(start a - z a).
sample r1, v1.xy, t15, s1
mad r1.x, r1.x, cb0[18].x, cb0[18].z
div r1.x, l(1.0), r1.x
min r1.x, r1.x, l(1000000000.0)
max r1.x, r1.x, l(-1000000000.0)
mad_sat r1.y, -r1.x, cb1[11].x, cb1[11].y
mad_sat r1.z, -r1.x, cb1[11].z, cb1[11].w
max o0.w, r1.y, r1.z
#else
mov o0.w, l(1.0)
#endif
ret
