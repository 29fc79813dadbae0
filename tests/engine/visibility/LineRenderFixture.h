#pragma once
// The line renderer on a renderer without a device: GLineRender is started
// with a small stream and the sample shader variants (in a program built
// with the sample shader cache; without it every variant is id 0), and the
// tests read the batches back from fragment list 0 of the write list and
// from the stream. Consecutive batches are not merged unless a test turns
// m_mergeBatches on, so each call is its own fragment.

#include "engine/render/RenderList.h"
#include "engine/visibility/LineRender.h"

#include <gtest/gtest.h>

#include <string>

class LineRenderFixture : public ::testing::Test
{
protected:
    // The stream's capacity in the tests: small, so filling it is cheap.
    static constexpr unsigned Capacity = 4096;

    void SetUp() override;
    void TearDown() override;

    // Fragments of list 0 written since the last NewFrame.
    unsigned FragmentCount() const;
    const SFragmentObject& Fragment(unsigned i) const;
    // The fragment's vertices in the stream.
    const UtilVertex* Vertices(const SFragmentObject& fragment) const;
    // The path of the fragment's shader variant, defines joined by "//"
    // ("lineTranslucent//WORLD_SPACE//VERTEX_COLOR"); empty for none.
    std::string ShaderPath(uint16_t shaderId) const;
    // The float constant of that name in the fragment's block (first of
    // count floats); null when the shader does not declare it.
    const float* Constant(const SFragmentObject& fragment, const char* name) const;
    // Empties the write list and the stream, as the frame's swap does.
    void NewFrame();
};
