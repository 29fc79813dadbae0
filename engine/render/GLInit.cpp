/*
 * Builds the program, buffers and vertex declaration for one textured quad and keeps them in
 * globals, which GLDrawQuad reads. GLInit needs a current context and has to run before the other
 * functions, since it also records the framebuffer that GLResetState returns to and picks the
 * function behind GLWriteBuffer. The projection starts as identity and is replaced by
 * GLSetFrameBuffer, so the framebuffer set last decides how the quad is scaled. GLShutdown
 * releases the objects while the context is still current.
 */
#include "engine/render/GLInit.h"

#include "engine/render/GLObjects.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>

uint32_t g_backBufferFBO = 0;
uint32_t g_clearFBO = 0;
uint32_t g_simpleVS = 0;
uint32_t g_simpleFS = 0;
GLProgram* g_simpleProgram = nullptr;
// OpenGL reports a uniform it cannot find as -1, and glUniform calls ignore that location.
int32_t g_sampleLocation = -1;
int32_t g_mvmatrixLocation = -1;
int32_t g_pmatrixLocation = -1;
float g_modelViewMatrix[16] = {};
float g_projMatrix[16] = {};
GLBuffer* g_quadBuffer = nullptr;
GLBuffer* g_flippedQuadBuffer = nullptr;
GLVertexDecl* g_quadDecl = nullptr;

namespace
{
// The three input names must match those GLLinkProgram binds to locations 0, 1 and 2.
const char* const QuadVertexShader = "#version 150\n"
                                     "uniform mat4 mv_matrix;\n"
                                     "uniform mat4 p_matrix;\n"
                                     "in vec4 a_vertex;\n"
                                     "in vec4 a_color;\n"
                                     "in vec2 a_texCoord;\n"
                                     "out vec4 v_diffuse;\n"
                                     "out vec2 v_texCoord;\n"
                                     "void main()\n"
                                     "{\n"
                                     "    v_diffuse = a_color;\n"
                                     "    v_texCoord = a_texCoord;\n"
                                     "    gl_Position = (p_matrix * mv_matrix) * a_vertex;\n"
                                     "}\n";

const char* const QuadFragmentShader = "#version 150\n"
                                       "precision highp float;\n"
                                       "uniform sampler2D g_sample;\n"
                                       "in vec4 v_diffuse;\n"
                                       "in vec2 v_texCoord;\n"
                                       "out vec4 FragColor;\n"
                                       "void main()\n"
                                       "{\n"
                                       "    FragColor = texture(g_sample, v_texCoord) * v_diffuse;\n"
                                       "}\n";

// Position takes 12 bytes, colour 16 and texture coordinate 8, which gives the offsets 0, 12 and
// 28 in QuadAttribs and the stride of 36.
struct SQuadVertex
{
    float m_position[3];
    float m_color[4];
    float m_texCoord[2];
};
static_assert(sizeof(SQuadVertex) == 36);

// The corners run around the unit square, as the triangle fan needs. Here v is 1 - y, so corner
// (0, 0) samples v = 1; in the flipped set v equals y.
const SQuadVertex QuadVertices[4] = {{{0, 0, 0}, {1, 1, 1, 1}, {0, 1}},
                                     {{1, 0, 0}, {1, 1, 1, 1}, {1, 1}},
                                     {{1, 1, 0}, {1, 1, 1, 1}, {1, 0}},
                                     {{0, 1, 0}, {1, 1, 1, 1}, {0, 0}}};
const SQuadVertex FlippedQuadVertices[4] = {{{0, 0, 0}, {1, 1, 1, 1}, {0, 0}},
                                            {{1, 0, 0}, {1, 1, 1, 1}, {1, 0}},
                                            {{1, 1, 0}, {1, 1, 1, 1}, {1, 1}},
                                            {{0, 1, 0}, {1, 1, 1, 1}, {0, 1}}};

const GLVertexAttrib QuadAttribs[3] = {
    {0, 0, 0, 0, 3, GL_FLOAT, 0, 0}, {0, 1, 0, 12, 4, GL_FLOAT, 0, 0}, {0, 2, 0, 28, 2, GL_FLOAT, 0, 0}};

// Taking the array by reference keeps its size, so sizeof gives 64 bytes and not the size of a
// pointer.
void SetIdentity(float (&matrix)[16])
{
    std::memset(matrix, 0, sizeof(matrix));
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
}

// Null text counts as not containing the part, so a vendor string that could not be read matches
// nothing. The search is case-sensitive.
bool Contains(const char* text, const char* part) { return text && std::strstr(text, part); }

// Appends to a growing text, doubling the buffer whenever it would not fit.
struct SInfoText
{
    char* m_text;
    size_t m_capacity;
    size_t m_length;

    void Append(const char* part)
    {
        const size_t length = std::strlen(part);
        // The extra 1 is for the terminator. One doubling may not be enough: at capacity 2048 and
        // length 2000, a part of 3000 needs 5001 bytes, so the buffer grows to 4096 and then 8192.
        // The capacity must start above 0 or the loop would not end.
        while (m_length + length + 1 > m_capacity)
        {
            char* grown = new char[m_capacity * 2]();
            std::memcpy(grown, m_text, m_length);
            delete[] m_text;
            m_text = grown;
            m_capacity *= 2;
        }
        std::memcpy(m_text + m_length, part, length + 1);
        m_length += length;
    }

    void AppendLine(const char* format, const GLubyte* value)
    {
        if (!value)
            return;
        char line[1024];
        // A longer line is cut to 1023 characters. The extension names go straight to Append and
        // have no such limit.
        std::snprintf(line, sizeof(line), format, reinterpret_cast<const char*>(value));
        Append(line);
    }
};
} // namespace

void GLInit()
{
    SetIdentity(g_modelViewMatrix);
    SetIdentity(g_projMatrix);
    g_simpleVS = GLCompileShader(QuadVertexShader, GL_VERTEX_SHADER);
    g_simpleFS = GLCompileShader(QuadFragmentShader, GL_FRAGMENT_SHADER);
    g_simpleProgram = GLLinkProgram(g_simpleVS, g_simpleFS);
    // GLLinkProgram returns null on failure, which becomes program name 0 here.
    const GLuint program = g_simpleProgram ? g_simpleProgram->m_name : 0;
    g_sampleLocation = glGetUniformLocation(program, "g_sample");
    g_mvmatrixLocation = glGetUniformLocation(program, "mv_matrix");
    g_pmatrixLocation = glGetUniformLocation(program, "p_matrix");

    g_quadBuffer = GLCreateStaticVBuffer(QuadVertices, sizeof(QuadVertices));
    g_flippedQuadBuffer = GLCreateStaticVBuffer(FlippedQuadVertices, sizeof(FlippedQuadVertices));
    g_quadDecl = GLCreateVertexDecl(QuadAttribs, 3);

    glGenFramebuffers(1, &g_clearFBO);
    GLint bound = 0;
    // Generating a name binds nothing, so this still reads the framebuffer that was bound on
    // entry.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    g_backBufferFBO = static_cast<uint32_t>(bound);

    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    // Intel is ruled out before the AMD and ATI names are tried. "ATI Technologies Inc." selects
    // sub-data writes, while a null vendor selects the default.
    const bool forceSubData = Contains(vendor, "NVIDIA") ||
                              (!Contains(vendor, "Intel") && (Contains(vendor, "AMD") || Contains(vendor, "ATI")));
    GLWriteBuffer = forceSubData ? GLWriteBufferForceSubData : GLWriteBufferDefault;
}

char* GLGetInfo()
{
    SInfoText info{new char[2048](), 2048, 0};
    info.AppendLine("OGL: Vendor - %s\n", glGetString(GL_VENDOR));
    info.AppendLine("OGL: Renderer - %s\n", glGetString(GL_RENDERER));
    info.AppendLine("OGL: Version - %s\n", glGetString(GL_VERSION));
    info.Append("OGL: Extensions - ");
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, i);
        if (!name)
            continue;
        info.Append(reinterpret_cast<const char*>(name));
        if (i + 1 < count)
            info.Append(",");
    }
    info.Append("\n");
    // SInfoText has no destructor, so the buffer outlives it and passes to the caller.
    return info.m_text;
}

void GLShutdown()
{
    glDeleteFramebuffers(1, &g_clearFBO);
    g_clearFBO = 0;
    GLDeleteVertexDecl(g_quadDecl);
    GLDeleteBuffer(g_quadBuffer);
    GLDeleteBuffer(g_flippedQuadBuffer);
    // The program goes before its shaders, because OpenGL only marks a shader for deletion while
    // it is attached. The deletes accept null or 0, so this also works after a failed link.
    GLDeleteProgram(g_simpleProgram);
    glDeleteShader(g_simpleVS);
    glDeleteShader(g_simpleFS);
    g_quadDecl = nullptr;
    g_quadBuffer = g_flippedQuadBuffer = nullptr;
    g_simpleProgram = nullptr;
    g_simpleVS = g_simpleFS = 0;
}

void GLResetState()
{
    if (g_boundProgram)
        GLUseProgram(nullptr);
    if (g_bufferCache[2])
        GLBindBuffer(nullptr, GL_UNIFORM_BUFFER);
    // While an unpack buffer is bound, OpenGL reads the data pointer of a texture upload as an
    // offset into that buffer.
    if (g_bufferCache[3])
        GLBindBuffer(nullptr, GL_PIXEL_UNPACK_BUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, g_backBufferFBO);
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_BLEND);
}

void GLDrawQuad(float, float, float, float, bool flipped)
{
    GLUseProgram(g_simpleProgram);
    glUniform1i(g_sampleLocation, 0);
    glUniformMatrix4fv(g_mvmatrixLocation, 1, GL_FALSE, g_modelViewMatrix);
    glUniformMatrix4fv(g_pmatrixLocation, 1, GL_FALSE, g_projMatrix);
    // glVertexAttribPointer records the array buffer bound at the time of the call, so the bind
    // has to come first.
    GLBindBuffer(flipped ? g_flippedQuadBuffer : g_quadBuffer, GL_ARRAY_BUFFER);
    for (int i = 0; i < g_quadDecl->m_count; ++i)
    {
        const GLVertexAttrib& attrib = g_quadDecl->m_attribs[i];
        glVertexAttribPointer(attrib.m_location, attrib.m_components, attrib.m_type, attrib.m_normalized,
                              sizeof(SQuadVertex),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(attrib.m_offset)));
        glEnableVertexAttribArray(attrib.m_location);
    }
    // Four corners in a fan make the triangles 0, 1, 2 and 0, 2, 3.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    for (int i = 0; i < g_quadDecl->m_count; ++i)
        glDisableVertexAttribArray(g_quadDecl->m_attribs[i].m_location);
    GLUseProgram(nullptr);
}
