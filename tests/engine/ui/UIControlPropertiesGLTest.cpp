// The property grid on the device: the reflected test object's rows, with
// its arrays opened, drawn in a frame and read back; every caption, value
// control and array button lit where its cell was laid out. The frame is
// written to property_grid.png in the working folder to be looked at.
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/ui/PropertyGridTestSupport.h"
#include "tests/engine/ui/UIDeviceTestSupport.h"
#include "tests/engine/visibility/LineRenderGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace LineRenderGL;

class UIControlPropertiesGL : public PropertyGridFixture
{
protected:
    static void SetUpTestSuite() { StartLineRender(); }
    static void TearDownTestSuite() { StopLineRender(); }

    void SetUp() override
    {
        PropertyGridFixture::SetUp();
        REQUIRE_RENDERER();
        GLineRender.m_alphaScale = 1.0f;
        DefaultSkin().m_transparency = 1.0f;
        ASSERT_TRUE(m_fontPage.Take());
        // A screenful of rows: one of each kind of control and button.
        m_properties.Clear();
        Add("Bool", "bool", &CGridProbe::m_bool);
        Add("Int", "int", &CGridProbe::m_int);
        Add("Float", "ranged", &CGridProbe::m_rangedFloat, 0, CProperty::Ranges(0.0f, 0.0f, 5.0f));
        Add("String", "file", &CGridProbe::m_file, PROPERTY_FILE);
        Add("Vec2", "vec2", &CGridProbe::m_vec2, 0, CProperty::Ranges(Vec2(), -1.5f, -1.5f, 1.5f, 1.5f));
        Add("Vec4", "color4", &CGridProbe::m_color4, PROPERTY_COLOR);
        Add("*Int", "intPointer", &CGridProbe::m_intPointer);
        Add("@Float", "floats", &CGridProbe::m_floats);
        Add("@Float", "readOnlyFloats", &CGridProbe::m_readOnlyFloats, PROPERTY_READ_ONLY);
        Add("@Double", "doubles", &CGridProbe::m_doubles);
        AddEnum(m_enum8, "enum8", &CGridProbe::m_enum8);
    }
    void TearDown() override
    {
        GLineRender.SetScissorTest(nullptr);
        m_fontPage.Restore();
        PropertyGridFixture::TearDown();
    }

    // Whether any pixel of the item's last drawn rectangle is not black.
    static bool Lit(const std::vector<SPixel>& pixels, const CUIItem& item)
    {
        if (item.m_renderPosition.x < 0 || item.m_renderPosition.y < 0)
            return false;
        const unsigned left = unsigned(item.m_renderPosition.x);
        const unsigned right = std::min(Width, unsigned(left + item.m_renderSize.x));
        const unsigned top = unsigned(item.m_renderPosition.y);
        const unsigned bottom = std::min(Height, unsigned(top + item.m_renderSize.y));
        for (unsigned y = top; y < bottom; ++y)
            for (unsigned x = left; x < right; ++x)
                if (!(PixelAt(pixels, x, Height - 1 - y) == Black))
                    return true;
        return false;
    }

    CWhiteFontPage m_fontPage;
};

TEST_F(UIControlPropertiesGL, EveryRowsCaptionControlAndButtonIsDrawnInItsCell)
{
    Ptr<CUIControlProperties> grid(new CUIControlProperties());
    grid->SetObject(&m_probe);
    CUIContainerTree& tree = *grid->m_tree;
    for (int32_t row : tree.m_topRows)
        if (!tree.GetItemChildren(row).Empty())
            tree.SetItemOpened(row, true);
    const Vec2 at(20, 10), size(1240, 700);
    for (int round = 0; round < 4; ++round)
    {
        grid->PrecalculateSize();
        grid->Precalculate(size);
    }
    grid->Render(at, size, nullptr);
    GLineRender.SetScissorTest(nullptr);
    DrawFrame();
    const std::vector<SPixel> pixels = ReadBackBuffer();
    EXPECT_TRUE(WritePicture(pixels, "property_grid.png"));

    unsigned shown = 0;
    for (CUIContainerTree::TRowMap::const_iterator it(tree.m_treeRows); !it.IsEnd(); ++it)
    {
        const CUIContainerTree::CRow& entry = it->second;
        SCOPED_TRACE(entry.m_caption.ToString().c_str());
        if (entry.m_labelControl && entry.m_labelControl->m_renderSize.y > 0)
        {
            ++shown;
            EXPECT_TRUE(Lit(pixels, *entry.m_labelControl)) << "the caption";
        }
        for (auto cell = entry.m_items.begin(); !cell.IsEnd(); ++cell)
        {
            SCOPED_TRACE(cell->first);
            const CUIItem& item = *cell->second.m_item;
            // The colour swatch keeps no record of where it was drawn.
            if (std::string(item.GetClassName()) == "CUIControlColor")
                continue;
            EXPECT_GT(item.m_renderSize.y, 0.0f);
            EXPECT_TRUE(Lit(pixels, item)) << item.GetClassName();
        }
    }
    EXPECT_EQ(shown, tree.m_treeRows.Count()) << "every row on the screen";
    grid->Destroy();
}
} // namespace
