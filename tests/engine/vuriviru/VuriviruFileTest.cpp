// The .aix file: attributes read and written by their table, curves and
// children, whole trees read back equal, the manager's cached load and the
// save beside its backup.

#include "core/files/FileDataXML.h"
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/vuriviru/VuriviruStandIn.h"
#include "game/GlobalNames.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern CVar VVuriviruAtlasEnabled;

namespace
{
CFileDataSimpleXMLNodePtr Parse(const std::string& xml)
{
    CFileDataXML reader;
    return reader.Parse(String(xml.c_str()));
}

// The node read from the text; the read's result in read.
CVuriviruObjectPtr ReadNode(const std::string& xml, bool* read = nullptr)
{
    CVuriviruObjectPtr node(new CVuriviruObject());
    const bool result = node->SetXML(Parse(xml), StringEmpty);
    if (read)
        *read = result;
    return node;
}

// The attribute's text in the node's element, or "(none)".
std::string Written(const CVuriviruObject& node, const char* attribute)
{
    const CFileDataSimpleXMLNodePtr element = node.GetXML();
    const auto* found = element->m_attributes.Find(String(attribute));
    return found ? std::string(found->second.c_str()) : std::string("(none)");
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// A folder of its own for the files a test writes, removed afterwards.
class VuriviruFileFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(::testing::TempDir()) / (std::string("vuriviru_") + test->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    String PathOf(const char* name) const { return String((m_folder / name).string().c_str()); }

    std::filesystem::path m_folder;
};

// Text attributes go through the locale's multibyte form, UTF-8 in the game.
class VuriviruUtf8Locale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::setlocale(LC_CTYPE, nullptr);
        m_old = old ? old : "C";
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, m_old.c_str()); }

    std::string m_old;
};

// A tree with every setting and every curve away from its default.
CVuriviruObjectPtr MakeFullTree()
{
    CVuriviruObjectPtr root = MakeNode("root");
    CVuriviruObject& n = *root;
    n.timeline_start = 0.25f;
    n.timeline_length = 4.5f;
    n.m_startDelta = n.timeline_start;
    n.m_deltaLength = n.timeline_length;
    n.timeline_loop = true;
    n.timeline_reversedp = true;
    n.m_reversedOriginal = true;
    n.timeline_loops_repeat = 3;
    n.timeline_loop_start_random = true;
    n.timeline_loop_start_random_every = true;
    n.timeline_loop_start_random_pos = Vec2(0.5f, 2.0f);
    n.timeline_keep_final_visible = 1;
    n.timeline_visible_before_start = true;
    n.random_child_visible = true;
    n.base_size_type = 2;
    n.base_position_type = 1;
    n.base_position_horizontal = GVuriviruAlignLeft;
    n.base_position_vertical = GVuriviruAlignBottom;
    n.base_size = Vec2(0.5f, 0.25f);
    n.depth = 1.5f;
    n.depth_border = true;
    n.inside_viewport_margin = Vec2(4.0f, 2.0f);
    n.size_margin = Vec2(-3.0f, 1.0f);
    n.size_margin_type = 1;
    n.atlas = String("hud_atlas");
    n.sprite_base_mask = String("mask_base");
    n.sprite = String("icon");
    n.sprite_keep_aspect = GVuriviruTextureKeepAspectXMask;
    n.sprite_render = false;
    n.sprite_from_parent = true;
    n.sprite_uv_from_parent = true;
    n.sprite_mask = String("mask");
    n.sprite_refr = String("refr");
    n.sprite_normal = String("normal");
    n.sprite_random_pool_type = GVuriviruTexturePoolSequence;
    n.sprite_random_pool = 3;
    n.sprite_random_repeat = true;
    n.sprite_random_diff = true;
    n.sprite_outline_enabled = true;
    n.external_vuriviru = String("vx\\hud\\other");
    n.external_vuriviru_force_start = String("start");
    n.external_vuriviru_random_pool = 2;
    n.external_vuriviru_random_repeat = true;
    n.text = UniString(L"Hello <&> \"world\"");
    n.text_font = String("vx_20");
    n.text_font_auto_scale = 0.75f;
    n.text_font_auto_scale_type = 1;
    n.text_font_auto_scale_min = 8;
    n.text_font_auto_scale_max = 30;
    n.text_max_lines = 2;
    n.text_lines_gap_mult = 1.25f;
    n.text_align = 2;
    n.text_small_br = true;
    n.text_auto_split = true;
    n.text_from_parent = true;
    n.text_border = true;
    n.video_filename = String("cs\\intro.ogv");
    n.colors[0] = 0xFF102030u;
    n.colors[1] = 0xFF405060u;
    n.anchor_horizontal = GVuriviruAlignRight;
    n.anchor_vertical = GVuriviruAlignTop;
    n.scale_two_dimensions = true;
    n.visible = false;
    n.m_visibleOriginal = false;
    n.clip_to_parent = true;
    n.clip_to_viewport = true;
    n.fit_to_parent = true;
    n.clip_children = true;
    n.alpha_absolute = true;
    n.alpha_test_enabled = true;
    n.rotation_relative_to_anchor = false;
    n.rotation_use_speed = true;
    n.keep_inside_viewport = true;
    n.link_uv_right_bottom_to_left_top = true;
    n.link_uv_right_bottom_to_left_top_factor = Vec2(0.5f, 0.5f);
    n.uv_mask = 3;
    n.link_uv_right_bottom_to_size = true;
    n.link_uv_right_bottom_to_size_factor = 0.125f;
    n.intensity_power = 2.0f;
    n.refr_scale = 0.5f;
    n.refr_weight = 0.25f;
    n.specular_intensity = 0.75f;
    n.specular_power = 20.0f;
    n.color_from_parent = true;
    n.enable_postprocess = true;
    n.distortion_amplitude = 0.5f;
    n.distortion_animation_speed = 2.0f;
    n.distortion_frequency = 3.0f;
    n.desaturation_color = 0x80AABBCCu;
    n.sound0 = String("click");
    n.sound1 = String("done");
    n.sound0_delta = 0.5f;
    n.sound1_delta = 1.5f;
    CVuriviruCurvePtr* curves[] = {
        &n.position,
        &n.speed,
        &n.rotation,
        &n.scale,
        &n.scale_y,
        &n.alpha,
        &n.alpha_test_ref,
        &n.color,
        &n.uv_left_top,
        &n.uv_right_bottom,
        &n.clipping,
        &n.intensity,
        &n.chromatc_aberration_x,
        &n.chromatc_aberration_y,
        &n.distortion_height,
        &n.distortion_position,
        &n.desaturation_strength,
    };
    float shift = 0.0f;
    for (CVuriviruCurvePtr* curve : curves)
    {
        *curve = MakeCurve({{0.0f, 0.25f + shift}, {1.0f, 0.75f}});
        n.CheckCurve(*curve);
        shift += 0.015625f;
    }
    n.alpha->m_valueYMin = -1.0f;
    // New nodes hold -1 lines, which no file gives: the children hold the 0 they read as.
    const CVuriviruObjectPtr child = n.CreateItem(String("child"));
    child->text_max_lines = 0;
    const CVuriviruObjectPtr grandchild = child->CreateItem(String("grandchild"));
    grandchild->sprite = String("frame");
    grandchild->text_max_lines = 0;
    n.CreateItem(String("second"))->text_max_lines = 0;
    return root;
}
} // namespace

TEST(VuriviruFileAttributes, ReadAsTheirKindsSay)
{
    struct SCase
    {
        const char* xml;
        uint32_t color0;
        uint32_t desaturation;
        bool visible;
        bool keepInside;
        const char* sprite;
    } cases[] = {
        {R"~(<object color[0]="FF0000" />)~", 0xFFFF0000u, 0xFFFFFFFFu, true, false, ""},
        {R"~(<object color[0]="#FF0000" />)~", 0xFFFF0000u, 0xFFFFFFFFu, true, false, ""},
        {R"~(<object color[0]="" />)~", 0xFF000000u, 0xFFFFFFFFu, true, false, ""},
        {R"~(<object color[0]="nothex" />)~", 0xFF000000u, 0xFFFFFFFFu, true, false, ""},
        {R"~(<object desaturation_color="  FF0000" />)~", 0xFFFFFFFFu, 0x00FF0000u, true, false, ""},
        {R"~(<object visible="true" keep_inside_viewport="true" />)~", 0xFFFFFFFFu, 0xFFFFFFFFu, true, false, ""},
        {R"~(<object visible="1" keep_inside_viewport="1" />)~", 0xFFFFFFFFu, 0xFFFFFFFFu, true, true, ""},
        {R"~(<object visible="0" />)~", 0xFFFFFFFFu, 0xFFFFFFFFu, false, false, ""},
        {R"~(<object sprite="textures/hud/icon.tga" />)~", 0xFFFFFFFFu, 0xFFFFFFFFu, true, false, "icon"},
        {R"~(<object sprite="ui\frame" />)~", 0xFFFFFFFFu, 0xFFFFFFFFu, true, false, "frame"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.xml);
        bool read = false;
        CTreeGuard node(ReadNode(c.xml, &read));
        EXPECT_TRUE(read);
        EXPECT_EQ(node->colors[0], c.color0);
        EXPECT_EQ(node->desaturation_color, c.desaturation);
        EXPECT_EQ(node->visible, c.visible);
        EXPECT_EQ(node->m_visibleOriginal, c.visible);
        EXPECT_EQ(node->keep_inside_viewport, c.keepInside);
        EXPECT_STREQ(node->sprite.c_str(), c.sprite);
    }
}

TEST(VuriviruFileAttributes, WrittenOnlyWhenTheySaySomething)
{
    struct SCase
    {
        const char* name;
        void (*set)(CVuriviruObject&);
        const char* attribute;
        const char* text;
    } cases[] = {
        {"start colour keeps its alpha", [](CVuriviruObject& n) { n.colors[0] = 0x80FF0000u; }, "color[0]", "80FF0000"},
        {"small alpha pads with blanks", [](CVuriviruObject& n) { n.desaturation_color = 0x00FF0000u; },
         "desaturation_color", "  FF0000"},
        {"blank text", [](CVuriviruObject& n) { n.text = UniString(L" \t \t"); }, "text", "(none)"},
        {"pool of one",
         [](CVuriviruObject& n)
         {
             n.sprite_random_pool = 1;
             n.sprite_random_repeat = true;
         },
         "sprite_random_repeat", "(none)"},
        {"pool of one itself", [](CVuriviruObject& n) { n.sprite_random_pool = 1; }, "sprite_random_pool", "(none)"},
        {"negative loops", [](CVuriviruObject& n) { n.timeline_loops_repeat = -2; }, "timeline_loops_repeat", "(none)"},
        {"negative align", [](CVuriviruObject& n) { n.text_align = -1; }, "text_align", "(none)"},
        {"negative refraction", [](CVuriviruObject& n) { n.refr_scale = -0.5f; }, "refr_scale", "(none)"},
        {"negative auto scale", [](CVuriviruObject& n) { n.text_font_auto_scale = -1.0f; }, "text_font_auto_scale",
         "(none)"},
        {"margin below zero", [](CVuriviruObject& n) { n.inside_viewport_margin = Vec2(-5.0f, 0.0f); },
         "inside_viewport_margin", "(none)"},
        {"texture name reduced", [](CVuriviruObject& n) { n.sprite = String("textures/hud/icon.tga"); }, "sprite",
         "icon"},
        {"pair without blanks", [](CVuriviruObject& n) { n.base_size = Vec2(0.5f, 2.0f); }, "base_size", "(0.5,2)"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTreeGuard node(MakeNode("n"));
        c.set(*node.Get());
        EXPECT_EQ(Written(*node.Get(), c.attribute), c.text);
    }
}

TEST(VuriviruFileAttributes, WrittenValuesReadBackAsTheTableSays)
{
    CTreeGuard node(MakeNode("n"));
    node->colors[0] = 0x80FF0000u;
    node->desaturation_color = 0x00FF0000u;
    node->sprite_random_pool = 1;
    node->sprite_random_repeat = true;
    node->inside_viewport_margin = Vec2(-5.0f, 0.0f);
    node->timeline_loops_repeat = -2;
    node->refr_weight = -1.0f;
    node->sound1_delta = 0.0f;
    CTreeGuard back(new CVuriviruObject());
    ASSERT_TRUE(back->SetXML(node->GetXML(), StringEmpty));
    EXPECT_EQ(back->colors[0], 0xFFFF0000u);
    EXPECT_EQ(back->desaturation_color, 0x00FF0000u);
    EXPECT_EQ(back->sprite_random_pool, 0);
    EXPECT_FALSE(back->sprite_random_repeat);
    EXPECT_EQ(back->inside_viewport_margin.x, 0.0f);
    EXPECT_EQ(back->timeline_loops_repeat, 0);
    EXPECT_EQ(back->refr_weight, 0.0f);
    EXPECT_EQ(back->sound1_delta, 0.0f);
}

TEST(VuriviruFileAttributes, AbsentAndMalformedValues)
{
    {
        CTreeGuard node(ReadNode("<object />"));
        EXPECT_EQ(node->timeline_length, 0.0f);
        EXPECT_EQ(node->m_deltaLength, 0.0f);
        EXPECT_EQ(node->text_max_lines, 0);
        EXPECT_EQ(node->base_position_horizontal, GVuriviruAlignCenter);
        EXPECT_EQ(node->text_font, StringGeneric);
    }
    {
        // A pair not of the "(x,y)" form keeps what the node holds; a factor
        // whose flag reads true but which is absent keeps its value too.
        CVuriviruObjectPtr node(new CVuriviruObject());
        node->base_size = Vec2(3.0f, 4.0f);
        node->link_uv_right_bottom_to_left_top_factor = Vec2(0.25f, 0.75f);
        ASSERT_TRUE(
            node->SetXML(Parse(R"~(<object base_size="3 x 4" link_uv_right_bottom_to_left_top="1" />)~"), StringEmpty));
        CTreeGuard guard(node);
        EXPECT_EQ(node->base_size.x, 3.0f);
        EXPECT_EQ(node->base_size.y, 4.0f);
        EXPECT_EQ(node->link_uv_right_bottom_to_left_top_factor.x, 0.25f);
        EXPECT_EQ(node->link_uv_right_bottom_to_left_top_factor.y, 0.75f);
    }
    {
        CTreeGuard node(ReadNode(R"~(<panel timeline_length="10" />)~"));
        EXPECT_EQ(node->timeline_length, 10.0f);
        EXPECT_EQ(node->m_deltaLength, 10.0f);
    }
}

TEST(VuriviruFileAttributes, AtlasIsNotReadWhileAtlasesAreOff)
{
    VVuriviruAtlasEnabled.ForceSet(0);
    CTreeGuard node(ReadNode(R"~(<object atlas="hud" />)~"));
    VVuriviruAtlasEnabled.ForceSet(1);
    EXPECT_TRUE(node->atlas.IsEmpty());
    EXPECT_EQ(Written(*node.Get(), "atlas"), "(none)");
    CTreeGuard on(ReadNode(R"~(<object atlas="hud" />)~"));
    EXPECT_STREQ(on->atlas.c_str(), "hud");
}

TEST(VuriviruFileStructure, ElementsOtherThanCurvesAndObjectsFailTheRead)
{
    struct SCase
    {
        const char* xml;
        bool read;
    } cases[] = {
        {R"~(<panel id="p"><object id="c" /></panel>)~", true},
        {R"~(<object id="p"><sprite /></object>)~", false},
        {R"~(<object id="p"><curve id="alphas"><node position="(0,1)" /></curve></object>)~", false},
        {R"~(<object id="p"><curve><node position="(0,1)" /></curve></object>)~", false},
        {R"~(<object id="p"><object><bad /></object></object>)~", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.xml);
        bool read = !c.read;
        CTreeGuard node(ReadNode(c.xml, &read));
        EXPECT_EQ(read, c.read);
    }
}

TEST(VuriviruFileStructure, CurvesDroppedWrittenAndKept)
{
    bool read = false;
    CTreeGuard empty(ReadNode(R"~(<object><curve id="alpha" /><object id="after" /></object>)~", &read));
    EXPECT_TRUE(read);
    EXPECT_FALSE(empty->alpha);
    EXPECT_EQ(empty->m_childOrder.Count(), 1u);

    CTreeGuard centred(ReadNode(R"~(<object><curve id="position"><node position="(0.5,0.5)" /></curve></object>)~"));
    EXPECT_FALSE(centred->position);

    CTreeGuard moved(ReadNode(R"~(<object><curve id="position"><node position="(0.5,0.5)" />)~"
                              R"~(<node position="(0.2,0.5)" /></curve></object>)~"));
    ASSERT_TRUE(moved->position);
    const CFileDataSimpleXMLNodePtr element = moved->GetXML();
    ASSERT_EQ(element->m_children.Count(), 1u);
    EXPECT_EQ(element->m_children[0]->GetProperty(GVuriviruId, StringEmpty), GVuriviruPosition);
    EXPECT_EQ(element->m_children[0]->m_children.Count(), 2u);

    CTreeGuard scaleY(ReadNode(R"~(<object><curve id="scale_y"><node position="(0,1)" /></curve></object>)~"));
    ASSERT_TRUE(scaleY->scale_y);
    EXPECT_EQ(scaleY->GetXML()->m_children.Count(), 0u);
    scaleY->scale_two_dimensions = true;
    EXPECT_EQ(scaleY->GetXML()->m_children.Count(), 1u);
}

TEST(VuriviruFileStructure, ChildrenInDocumentOrder)
{
    CTreeGuard root(ReadNode(R"~(<object id="r"><object id="a" order="7" /><object order="3" />)~"
                             R"~(<object id="c" order="0" /></object>)~"));
    ASSERT_EQ(root->m_childOrder.Count(), 3u);
    const CFileDataSimpleXMLNodePtr element = root->GetXML();
    ASSERT_EQ(element->m_children.Count(), 3u);
    const std::string second = "#" + std::to_string(root->m_childOrder[1]);
    const std::string ids[] = {"a", second, "c"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(element->m_children[i]->GetProperty(GVuriviruId, StringEmpty).c_str(), ids[i]);
        EXPECT_EQ(element->m_children[i]->GetProperty(GVuriviruOrder, StringEmpty).c_str(), std::to_string(i));
    }
}

TEST(VuriviruFileStructure, AFailingChildLeavesTheEarlierOnesAttached)
{
    bool read = true;
    CTreeGuard root(
        ReadNode(R"~(<object><object id="a" /><object id="b"><bad /></object><object id="c" /></object>)~", &read));
    EXPECT_FALSE(read);
    ASSERT_EQ(root->m_childOrder.Count(), 1u);
    EXPECT_TRUE(root->FindItem(String("a"), false));
    EXPECT_FALSE(root->FindItem(String("c"), false));
}

TEST(VuriviruFileStructure, NestingIsBounded)
{
    const auto nested = [](int levels)
    {
        std::string xml;
        for (int i = 0; i < levels; ++i)
            xml += "<object>";
        for (int i = 0; i < levels; ++i)
            xml += "</object>";
        return xml;
    };
    bool read = false;
    CTreeGuard deepest(ReadNode(nested(CVuriviruObject::MaxFileDepth), &read));
    EXPECT_TRUE(read);
    CTreeGuard deeper(ReadNode(nested(CVuriviruObject::MaxFileDepth + 1), &read));
    EXPECT_FALSE(read);
}

TEST_F(VuriviruFileFolder, AFreshNodeIsWrittenWithSixAttributes)
{
    CTreeGuard node(MakeNode("panel"));
    const String path = PathOf("panel.aix");
    ASSERT_TRUE(node->Save(path));
    EXPECT_EQ(FileText(path.c_str()), "<object id=\"panel\" timeline_length=\"10\" order=\"-1\" "
                                      "text_font_auto_scale=\"0\" uv_mask=\"0\" sound1_delta=\"-1\" />\n");
}

TEST_F(VuriviruUtf8Locale, AFullTreeReadsBackEqualAndWritesTheSameBytes)
{
    CTreeGuard tree(MakeFullTree());
    const CFileDataSimpleXMLNodePtr first = tree->GetXML();
    CTreeGuard back(new CVuriviruObject());
    ASSERT_TRUE(back->SetXML(Parse(first->AsString().c_str()), StringEmpty));
    EXPECT_TRUE(*back.Get() == *tree.Get());
    EXPECT_STREQ(back->GetXML()->AsString().c_str(), first->AsString().c_str());
}

TEST_F(VuriviruUtf8Locale, TextKeepsItsUtf8)
{
    const std::string xml = "<object text=\"Gr\xC3\xB6\xC3\x9F"
                            "e\" />";
    CTreeGuard node(ReadNode(xml));
    EXPECT_EQ(node->text.Length(), 5);
    EXPECT_EQ(node->text, UniString(L"Gr\u00F6\u00DFe"));
    EXPECT_EQ(Written(*node.Get(), "text"), "Gr\xC3\xB6\xC3\x9F"
                                            "e");
}

TEST_F(VuriviruFileFolder, SaveKeepsTheFirstBackup)
{
    const std::filesystem::path file = m_folder / "hud.aix";
    const std::filesystem::path backup = m_folder / "hud.aix.backup";
    WriteText(file, "old");
    CTreeGuard first(MakeNode("first"));
    ASSERT_TRUE(first->Save(PathOf("hud.aix")));
    EXPECT_EQ(FileText(backup), "old");
    CTreeGuard second(MakeNode("second"));
    ASSERT_TRUE(second->Save(PathOf("hud.aix")));
    EXPECT_EQ(FileText(backup), "old");
    EXPECT_NE(FileText(file).find("id=\"second\""), std::string::npos);

    ASSERT_TRUE(second->Save(PathOf("new.aix")));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "new.aix.backup"));
}

TEST_F(VuriviruFileFolder, AFailedSaveLeavesTheOldFiles)
{
    const std::filesystem::path file = m_folder / "hud.aix";
    WriteText(file, "old");
    WriteText(m_folder / "hud.aix.backup", "older");

    // A tree deeper than a file may hold builds no element.
    CTreeGuard deep(MakeNode("deep"));
    CVuriviruObjectPtr at = deep.Get();
    for (int i = 0; i < CVuriviruObject::MaxFileDepth; ++i)
        at = at->CreateItem(String("level"));
    EXPECT_FALSE(deep->GetXML());
    EXPECT_FALSE(deep->Save(PathOf("hud.aix")));

    // The temporary file beside the target cannot be made.
    std::filesystem::create_directories(m_folder / "hud.aix.tmp");
    CTreeGuard node(MakeNode("n"));
    EXPECT_FALSE(node->Save(PathOf("hud.aix")));

    EXPECT_EQ(FileText(file), "old");
    EXPECT_EQ(FileText(m_folder / "hud.aix.backup"), "older");
}

class VuriviruManagerLoad : public VuriviruFileFolder
{
protected:
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        VuriviruFileFolder::TearDown();
    }
};

TEST_F(VuriviruManagerLoad, CachesTheTreeAndCopiesItForEachLoad)
{
    WriteText(m_folder / "hud.aix", R"~(<object id="hud"><object id="bar" /></object>)~");
    CWarningLog log(LOG_INFO | LOG_ERROR);
    const String name = PathOf("hud");
    const CVuriviruObjectPtr cached = GVuriviruManager.Load(name);
    ASSERT_TRUE(cached);
    EXPECT_EQ(GVuriviruManager.Load(PathOf("hud.aix")), cached);
    ASSERT_EQ(log.m_lines.size(), 1u);
    EXPECT_EQ(log.m_lines[0], "CVuriviruManager::Load(): load from disk: " + std::string(name.c_str()) + ".aix\n");

    CTreeGuard copy(new CVuriviruObject());
    ASSERT_TRUE(copy->Load(name));
    EXPECT_NE(copy.Get(), cached);
    EXPECT_TRUE(*copy.Get() == *cached);
    copy->FindItem(String("bar"), false)->sprite = String("changed");
    EXPECT_TRUE(cached->FindItem(String("bar"), false)->sprite.IsEmpty());
}

TEST_F(VuriviruManagerLoad, ADamagedFileLogsOneErrorAndLoadsNothing)
{
    WriteText(m_folder / "bad.aix", R"~(<object><sprite /></object>)~");
    WriteText(m_folder / "broken.aix", R"~(<object id="x")~");
    for (const char* name : {"bad.aix", "broken.aix", "missing.aix"})
    {
        SCOPED_TRACE(name);
        CWarningLog log(LOG_WARNING | LOG_ERROR);
        EXPECT_FALSE(GVuriviruManager.Load(PathOf(name)));
        ASSERT_EQ(log.m_lines.size(), 1u);
        EXPECT_EQ(log.m_lines[0], "Error while loading vuriviru: " + std::string(PathOf(name).c_str()) + "\n");
        CTreeGuard node(MakeNode("kept"));
        EXPECT_FALSE(node->Load(PathOf(name)));
        EXPECT_STREQ(node->id.c_str(), "kept");
    }
}

TEST_F(VuriviruManagerLoad, StartFileGivesNewIdsAndStopEndsThem)
{
    WriteText(m_folder / "hud.aix", R"~(<object id="hud" />)~");
    const int first = GVuriviruManager.StartFile(PathOf("hud"), 0.2f, 0.0f, true, true);
    const int second = GVuriviruManager.StartFile(PathOf("hud"), 0.2f, 0.0f, true, true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(GVuriviruManager.GetById(first));
    EXPECT_NE(GVuriviruManager.GetById(first), GVuriviruManager.GetById(second));
    GVuriviruManager.Stop(first, 0.0f);
    EXPECT_FALSE(GVuriviruManager.GetById(first));
    EXPECT_GT(GVuriviruManager.StartFile(PathOf("hud"), 0.2f, 0.0f, true, true), second);
    EXPECT_EQ(GVuriviruManager.StartFile(PathOf("missing"), 0.2f, 0.0f, true, true), -1);
}
