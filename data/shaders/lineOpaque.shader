// Line-renderer batches drawn opaque in the G-buffer passes (the compose
// groups and, with ONLY_NORMALS, their copies in the normal pass). Vertices
// are UtilVertex: position, colour (BGRA bytes, seen as RGBA), texture
// coordinates. Without WORLD_SPACE the position is taken to the world by
// ObjectToWorld (three rows: world = (pos, 1) . row); the view-projection
// comes from the global constants. VERTEX_COLOR draws the vertex colour,
// TEXTURE_COLOR the texture in slot 0 times it; ONLY_NORMALS writes the
// normal target only, with a normal facing the viewer (lines have none).
path lineOpaque
variant lineOpaque//VERTEX_COLOR//ONLY_NORMALS
variant lineOpaque//VERTEX_COLOR
variant lineOpaque//TEXTURE_COLOR//ONLY_NORMALS
variant lineOpaque//TEXTURE_COLOR
variant lineOpaque//WORLD_SPACE//VERTEX_COLOR//ONLY_NORMALS
variant lineOpaque//WORLD_SPACE//VERTEX_COLOR
variant lineOpaque//WORLD_SPACE//TEXTURE_COLOR//ONLY_NORMALS
variant lineOpaque//WORLD_SPACE//TEXTURE_COLOR

vs_4_0
dcl_input v0.xyz, POSITION0
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Position
dcl_output o1.xyzw, COLOR0
dcl_output o2.xy, TEXCOORD0
dcl_constantbuffer cb0[4], GlobalCB
dcl_variable cb0[0], ViewProj, float4[4]
#ifndef WORLD_SPACE
dcl_constantbuffer cb1[3], ObjectCB
dcl_variable cb1[0], ObjectToWorld, float4[3]
#endif
dcl_temps 2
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
mov o1, v1
mov o2.xy, v2.xyxx
ret

ps_4_0
dcl_input v0.xyzw, SV_Position
dcl_input v1.xyzw, COLOR0
dcl_input v2.xy, TEXCOORD0
dcl_output o0.xyzw, SV_Target0
#ifdef ONLY_NORMALS
mov o0, l(0.5, 0.5, 1.0, 1.0)
#else
#ifdef TEXTURE_COLOR
dcl_sampler s0, LinearClampSmp
dcl_resource_texture2d t0, DiffuseTex
dcl_temps 1
sample r0, v2.xy, t0, s0
mul o0, r0, v1
#else
mov o0, v1
#endif
#endif
ret
