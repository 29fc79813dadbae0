// STUB: skeleton
#include "tests/engine/visibility/LineRenderFixture.h"

void LineRenderFixture::SetUp() {}
void LineRenderFixture::TearDown() {}
unsigned LineRenderFixture::FragmentCount() const { return 0; }
const SFragmentObject& LineRenderFixture::Fragment(unsigned) const
{
    static SFragmentObject none{};
    return none;
}
const UtilVertex* LineRenderFixture::Vertices(const SFragmentObject&) const { return nullptr; }
std::string LineRenderFixture::ShaderPath(uint16_t) const { return {}; }
const float* LineRenderFixture::Constant(const SFragmentObject&, const char*) const { return nullptr; }
void LineRenderFixture::NewFrame() {}
