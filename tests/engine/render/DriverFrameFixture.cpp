/*
 * Brackets each test between taking the GL context and giving it back, with the driver's state
 * reset at both ends. Programs made during the test are collected in a list, and TearDown deletes
 * them while the context is still held.
 */
#include "tests/engine/render/DriverFrameFixture.h"

#include "engine/render/GLContext.h"
#include "engine/render/GLObjects.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <GL/glew.h>

const char* const DriverFrame::PositionVertexSource =
    "#version 150\nin vec4 a_vertex;\nvoid main() { gl_Position = a_vertex; }\n";
const char* const DriverFrame::RedFragmentSource =
    "#version 150\nout vec4 FragColor;\nvoid main() { FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

void DriverFrame::SetUp()
{
    REQUIRE_GL_DEVICE();
    GGFXDriver.GetContext()->GrabContext();
    GGFXDriver.ResetState();
}

void DriverFrame::TearDown()
{
    // GoogleTest calls TearDown even when SetUp failed, so there may be no context to clean up.
    if (!GGFXDriver.GetContext())
        return;
    GGFXDriver.ResetState();
    GGFXDriver.ClearFramebufferCache();
    for (GLProgram* program : m_programs)
        GLDeleteProgram(program);
    GGFXDriver.GetContext()->ReleaseContext(false);
}

GLProgram* DriverFrame::Program(const char* vertexSource, const char* fragmentSource,
                                std::initializer_list<std::pair<unsigned, const char*>> inputs)
{
    const unsigned vertexShader = GLCompileShader(vertexSource, GL_VERTEX_SHADER);
    const unsigned fragmentShader = GLCompileShader(fragmentSource, GL_FRAGMENT_SHADER);
    GLProgram* program = GLCreateProgram();
    glAttachShader(program->m_name, vertexShader);
    glAttachShader(program->m_name, fragmentShader);
    // Input locations and the output binding take effect only at the next link, so they must be
    // set before it.
    for (const auto& [location, name] : inputs)
        glBindAttribLocation(program->m_name, location, name);
    glBindFragDataLocation(program->m_name, 0, "FragColor");
    glLinkProgram(program->m_name);
    // An attached shader is only marked here and goes away with its program.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program->m_name, GL_LINK_STATUS, &linked);
    // A failed link does not stop the test: the program is still recorded for deletion and
    // returned.
    EXPECT_EQ(linked, GL_TRUE) << "the test program did not link";
    m_programs.push_back(program);
    return program;
}

std::vector<uint32_t> DriverFrame::Texels(CRenderTargetOpenGL& target)
{
    // One 32-bit word per texel, in row order: a 4x4 target gives 16 words, filled as 64 bytes.
    std::vector<uint32_t> texels(size_t(target.GetWidth()) * target.GetHeight());
    unsigned char* bytes = reinterpret_cast<unsigned char*>(texels.data());
    target.CopyToCPU(bytes, static_cast<int>(texels.size() * 4));
    return texels;
}
