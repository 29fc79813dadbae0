// Line-renderer batches drawn blended: the overlay, HUD, console and
// translucent groups and the debug views. Vertices are UtilVertex: position,
// colour (BGRA bytes, seen as RGBA), texture coordinates. Without
// WORLD_SPACE the position is taken to the world by ObjectToWorld (three
// rows: world = (pos, 1) . row); the view-projection comes from the global
// constants (the screen view maps back-buffer pixels). VERTEX_COLOR draws
// the vertex colour, TEXTURE_COLOR the texture in slot 0 times it. HDR takes
// the colour to linear light (squared) for the HDR target. SOFT fades the
// batch out where it comes near the eye: alpha times
// min(1, depth^2 * SoftnessDistanceParam), the parameter being
// 1 / softness^2. BLEND_MODE_ADD premultiplies the colour by its alpha for
// additive blending.
path lineTranslucent
variant lineTranslucent//VERTEX_COLOR
variant lineTranslucent//VERTEX_COLOR//SOFT
variant lineTranslucent//VERTEX_COLOR//SOFT//BLEND_MODE_ADD
variant lineTranslucent//VERTEX_COLOR//HDR
variant lineTranslucent//VERTEX_COLOR//HDR//SOFT
variant lineTranslucent//VERTEX_COLOR//HDR//SOFT//BLEND_MODE_ADD
variant lineTranslucent//TEXTURE_COLOR
variant lineTranslucent//TEXTURE_COLOR//SOFT
variant lineTranslucent//TEXTURE_COLOR//SOFT//BLEND_MODE_ADD
variant lineTranslucent//TEXTURE_COLOR//HDR
variant lineTranslucent//TEXTURE_COLOR//HDR//SOFT
variant lineTranslucent//TEXTURE_COLOR//HDR//SOFT//BLEND_MODE_ADD
variant lineTranslucent//WORLD_SPACE//VERTEX_COLOR
variant lineTranslucent//WORLD_SPACE//VERTEX_COLOR//SOFT
variant lineTranslucent//WORLD_SPACE//VERTEX_COLOR//SOFT//BLEND_MODE_ADD
variant lineTranslucent//WORLD_SPACE//VERTEX_COLOR//HDR
variant lineTranslucent//WORLD_SPACE//VERTEX_COLOR//HDR//SOFT
variant lineTranslucent//WORLD_SPACE//VERTEX_COLOR//HDR//SOFT//BLEND_MODE_ADD
variant lineTranslucent//WORLD_SPACE//TEXTURE_COLOR
variant lineTranslucent//WORLD_SPACE//TEXTURE_COLOR//SOFT
variant lineTranslucent//WORLD_SPACE//TEXTURE_COLOR//SOFT//BLEND_MODE_ADD
variant lineTranslucent//WORLD_SPACE//TEXTURE_COLOR//HDR
variant lineTranslucent//WORLD_SPACE//TEXTURE_COLOR//HDR//SOFT
variant lineTranslucent//WORLD_SPACE//TEXTURE_COLOR//HDR//SOFT//BLEND_MODE_ADD

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xy, TEXCOORD0
dcl_constantbuffer cb0[4], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
#ifdef WORLD_SPACE
#ifdef SOFT
dcl_constantbuffer cb1[4], ObjectCB
#endif
#else
dcl_constantbuffer cb1[4], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
#endif
#ifdef SOFT
dcl_variable cb1[3].x, SoftnessDistanceParam, float
#endif
dcl_temps 3
#ifdef WORLD_SPACE
mov r0.xyz, v0.xyzx
#else
mov r1.xyz, v0.xyzx
mov r1.w, l(1.0)
dp4 r0.x, r1, cb1[0]
dp4 r0.y, r1, cb1[1]
dp4 r0.z, r1, cb1[2]
#endif
mov r0.w, l(1.0)
dp4 o0.x, r0, cb0[0]
dp4 o0.y, r0, cb0[1]
dp4 o0.z, r0, cb0[2]
dp4 r1.x, r0, cb0[3]
mov o0.w, r1.x
mov r2, v1
#ifdef HDR
mul r2.xyz, r2.xyzx, r2.xyzx
#endif
#ifdef SOFT
mul r1.x, r1.x, r1.x
mul_sat r1.x, r1.x, cb1[3].x
mul r2.w, r2.w, r1.x
#endif
mov o1, r2
mov o2.xy, v2.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
dcl_temps 1
#ifdef TEXTURE_COLOR
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
sample r0, v2.xy, t0, s0
mul r0, r0, v1
#else
mov r0, v1
#endif
#ifdef BLEND_MODE_ADD
mul r0.xyz, r0.xyzx, r0.wwww
#endif
mov o0, r0
ret
