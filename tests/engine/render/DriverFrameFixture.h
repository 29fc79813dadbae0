#pragma once
// The driver's state, draw and target tests run inside a frame of the
// started device: the test owns the context and begins with the driver's
// state reset and its framebuffer cache empty, and the fixture leaves both
// so (targets are made per test, and the cache keys by their addresses).
// Helpers make small targets, link tiny GLSL programs and read pixels back.

#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderTargetOpenGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

struct GLProgram;

class DriverFrame : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Shaders of the tests: the position passed through, and solid red.
    static const char* const PositionVertexSource; // input "a_vertex"
    static const char* const RedFragmentSource;

    // A program of a vertex and a fragment shader (GLSL 150) with the named
    // vertex inputs at the given locations; fails the test when it does not
    // link. Deleted by TearDown.
    GLProgram* Program(const char* vertexSource, const char* fragmentSource,
                       std::initializer_list<std::pair<unsigned, const char*>> inputs);
    // The position shader with the red one.
    GLProgram* RedProgram() { return Program(PositionVertexSource, RedFragmentSource, {{0, "a_vertex"}}); }
    // Every texel of an RGBA8 target, read through CopyToCPU.
    static std::vector<uint32_t> Texels(CRenderTargetOpenGL& target);
    static uint32_t RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }

private:
    std::vector<GLProgram*> m_programs;
};
