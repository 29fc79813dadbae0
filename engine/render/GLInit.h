#pragma once
// Start-up of the OpenGL layer: the textured-quad program and its two quad
// buffers, the window's framebuffer name, the choice of buffer-write strategy
// and the driver information text for the log; also the neutral-state reset
// and the quad drawing the frame is presented with.
//
// Thread-safety: only the thread that owns the shared context calls these.

#include <cstdint>

struct GLBuffer;
struct GLProgram;
struct GLVertexDecl;

extern uint32_t g_backBufferFBO; // the framebuffer bound when the context was made
extern uint32_t g_clearFBO;
extern uint32_t g_simpleVS;
extern uint32_t g_simpleFS;
extern GLProgram* g_simpleProgram;
extern int32_t g_sampleLocation;
extern int32_t g_mvmatrixLocation;
extern int32_t g_pmatrixLocation;
extern float g_modelViewMatrix[16]; // column-major
extern float g_projMatrix[16];      // column-major
extern GLBuffer* g_quadBuffer;
extern GLBuffer* g_flippedQuadBuffer;
extern GLVertexDecl* g_quadDecl;

void GLInit();
// The vendor, renderer, version and extension lines; allocated with new[],
// deleted by the caller.
char* GLGetInfo();
void GLShutdown();
void GLResetState();
// Draws the unit quad with the quad program and texture unit 0; the four
// floats are not used.
void GLDrawQuad(float, float, float, float, bool flipped);
