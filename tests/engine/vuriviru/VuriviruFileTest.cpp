// The .aix file: attributes read and written by their table, curves and
// children, whole trees read back equal, the manager's cached load and the
// save beside its backup.

#include "core/files/FileDataXML.h"
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Checks both directions of the tree's file form: ReadNode turns XML text into a node whose
// members are compared, while Written, GetXML and Save show what a node puts out. Several rules
// are not symmetric, so a value may be left out or changed on its way through a file, and the
// table of all members records what a new node holds, what an empty element reads as and what
// survives a second read. The fixtures below give a test its own folder, a UTF-8 locale or a
// manager whose cache is emptied afterwards. The atlas CVar, the locale and the manager are
// global, so whoever changes one puts it back.
extern CVar VVuriviruAtlasEnabled;

namespace
{
CFileDataSimpleXMLNodePtr Parse(const std::string& xml)
{
    // The reader ends with this call, while the element it returned lives on through its pointer.
    CFileDataXML reader;
    return reader.Parse(String(xml.c_str()));
}

// The node read from the text; the read's result in read.
CVuriviruObjectPtr ReadNode(const std::string& xml, bool* read = nullptr)
{
    // Starts from a new node, so a member the element leaves alone shows its constructed value.
    CVuriviruObjectPtr node(new CVuriviruObject());
    const bool result = node->SetXML(Parse(xml), StringEmpty);
    // The node is returned after a failed read as well, so a test can look at what was attached
    // before the failure.
    if (read)
        *read = result;
    return node;
}

// The attribute's text in the node's element, or "(none)".
std::string Written(const CVuriviruObject& node, const char* attribute)
{
    // Goes through GetXML, so the rules that leave attributes out apply here just as they do in a
    // saved file.
    const CFileDataSimpleXMLNodePtr element = node.GetXML();
    // An attribute left out gives "(none)", which keeps it apart from one written with an empty
    // text.
    const auto* found = element->m_attributes.Find(String(attribute));
    return found ? std::string(found->second.c_str()) : std::string("(none)");
}

// Reads in binary, so line ends are compared as they were written. A file that can't be opened
// gives an empty text.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream closes on return, so the file is complete for the
// code under test.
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
        // The test's name becomes part of the folder, so tests in this fixture don't meet each
        // other's files.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(::testing::TempDir()) / (std::string("vuriviru_") + test->name());
        // Clears what an interrupted run may have left; an old .backup file, for one, would change
        // what Save is expected to do.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Gives the full path with the name as it stands: no extension is added, so a test can try
    // names with and without ".aix".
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
        // Copied at once, because the text setlocale returns may be overwritten by the next call.
        m_old = old ? old : "C";
        // A fatal failure in SetUp keeps the test body from running, so no text test runs under a
        // locale without UTF-8.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, m_old.c_str()); }

    std::string m_old;
};

// A tree with every setting and every curve away from its default.
CVuriviruObjectPtr MakeFullTree()
{
    // The values have to survive writing and reading unchanged, so they avoid what the file leaves
    // out, such as negative margins, and what it shortens, such as texture paths.
    CVuriviruObjectPtr root = MakeNode("root");
    CVuriviruObject& n = *root;
    n.timeline_start = 0.25f;
    n.timeline_length = 4.5f;
    // One attribute fills both members on reading, so both are set here; otherwise the tree read
    // back would differ. The length, the reversed flag and visible are paired in the same way.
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
    // Must not be negative, since such a margin is not written. The size margin below has no such
    // rule, and its -3 has to come back.
    n.inside_viewport_margin = Vec2(4.0f, 2.0f);
    n.size_margin = Vec2(-3.0f, 1.0f);
    n.size_margin_type = 1;
    n.atlas = String("hud_atlas");
    n.sprite_base_mask = String("mask_base");
    // A bare name: a folder or an extension would be cut off on writing.
    n.sprite = String("icon");
    n.sprite_keep_aspect = GVuriviruTextureKeepAspectXMask;
    n.sprite_render = false;
    n.sprite_from_parent = true;
    n.sprite_uv_from_parent = true;
    n.sprite_mask = String("mask");
    n.sprite_refr = String("refr");
    n.sprite_normal = String("normal");
    n.sprite_random_pool_type = GVuriviruTexturePoolSequence;
    // More than one, because a pool of one is not written, and neither is its repeat flag.
    n.sprite_random_pool = 3;
    n.sprite_random_repeat = true;
    n.sprite_random_diff = true;
    n.sprite_outline_enabled = true;
    n.external_vuriviru = String("vx\\hud\\other");
    n.external_vuriviru_force_start = String("start");
    n.external_vuriviru_random_pool = 2;
    n.external_vuriviru_random_repeat = true;
    // The angle brackets, the ampersand and the quotes need escaping in XML, so the round trip
    // covers that as well.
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
    // Start colours read back with alpha FF whatever was written, so only such an alpha survives.
    // The desaturation colour further down keeps its 80.
    n.colors[0] = 0xFF102030u;
    n.colors[1] = 0xFF405060u;
    n.anchor_horizontal = GVuriviruAlignRight;
    n.anchor_vertical = GVuriviruAlignTop;
    // Needed for scale_y, whose curve is written only while this is on.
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
    // Read only when its link flag is on, hence the flag set before it. The size factor below
    // follows the same rule.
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
    // Pointers to the members themselves, so that one loop can give each curve its own values.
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
    // Grows by 1/64 for each curve, which binary floats hold exactly. The first points run from
    // 0.25 for position to 0.5 for the last of the 17, so two curves that changed places would not
    // compare equal.
    float shift = 0.0f;
    for (CVuriviruCurvePtr* curve : curves)
    {
        *curve = MakeCurve({{0.0f, 0.25f + shift}, {1.0f, 0.75f}});
        n.CheckCurve(*curve);
        shift += 0.015625f;
    }
    // Curves are null in a new node, so the range can be set only now that the loop has made one.
    n.alpha->m_valueYMin = -1.0f;
    // New nodes hold -1 lines, which no file gives: the children hold the 0 they read as.
    const CVuriviruObjectPtr child = n.CreateItem(String("child"));
    child->text_max_lines = 0;
    // A third level and a second child of the root let the round trip cover nesting as well as the
    // order of siblings.
    const CVuriviruObjectPtr grandchild = child->CreateItem(String("grandchild"));
    grandchild->sprite = String("frame");
    grandchild->text_max_lines = 0;
    n.CreateItem(String("second"))->text_max_lines = 0;
    return root;
}
} // namespace

// Shows the text rules side by side: colours, the two kinds of flag, and texture names. A value
// that makes no sense is replaced and does not fail the read.
TEST(VuriviruFileAttributes, ReadAsTheirKindsSay)
{
    struct SCase
    {
        const char* xml;
        // Each row lists all the members, so the ones its XML doesn't mention must show their
        // defaults, FFFFFFFF for both colours.
        uint32_t color0;
        uint32_t desaturation;
        bool visible;
        // Takes only the text "1" as true, while visible takes anything but "0". So "true"
        // switches visible on and leaves this one off.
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
        // Six digits get alpha FF: "FF0000" becomes FFFF0000, with or without the leading #. An
        // empty or unreadable text gives opaque black.
        EXPECT_EQ(node->colors[0], c.color0);
        // Here the alpha comes from the text: two blanks in place of its digits read as 00.
        EXPECT_EQ(node->desaturation_color, c.desaturation);
        EXPECT_EQ(node->visible, c.visible);
        // The second member must follow the first on reading.
        EXPECT_EQ(node->m_visibleOriginal, c.visible);
        EXPECT_EQ(node->keep_inside_viewport, c.keepInside);
        // The folder goes, after a slash of either kind, and so does the extension:
        // "textures/hud/icon.tga" leaves "icon".
        EXPECT_STREQ(node->sprite.c_str(), c.sprite);
    }
}

TEST(VuriviruFileAttributes, IntegersPastThirtyTwoBitsSaturate)
{
    // Keeping just the low 32 bits would turn 4294967296 into 0 and -4294967297 into -1; both must
    // stop at the limits instead. The row of twenty nines doesn't fit 64 bits either. In "12x" the
    // number ends at the first character that isn't a digit.
    const std::pair<const char*, int32_t> cases[] = {
        {"2147483647", INT32_MAX},  {"4294967296", INT32_MAX},  {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-4294967297", INT32_MIN}, {"12x", 12},
    };
    for (const auto& [text, value] : cases)
    {
        SCOPED_TRACE(text);
        CTreeGuard node(ReadNode((std::string(R"~(<object text_max_lines=")~") + text + "\" />").c_str()));
        EXPECT_EQ(node->text_max_lines, value);
    }
}

// Sets one member per case and looks at its attribute alone. "(none)" means the writer found
// nothing worth saying, which for several numbers includes a negative value.
TEST(VuriviruFileAttributes, WrittenOnlyWhenTheySaySomething)
{
    struct SCase
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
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
             // A pool of one offers no choice, so it counts as no pool: the repeat flag is dropped
             // although it is set.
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
        // A new node for each case, so a setting from an earlier one cannot change whether an
        // attribute is written.
        CTreeGuard node(MakeNode("n"));
        c.set(*node.Get());
        // The colour 00FF0000 has six digits left once its zeros go, and two blanks pad it to
        // eight, which gives "  FF0000".
        EXPECT_EQ(Written(*node.Get(), c.attribute), c.text);
    }
}

// The counterpart of the case before: shows what becomes of values the writer drops or the reader
// changes. The reading node is new, so a dropped value ends as the reader's default or the
// constructed one.
TEST(VuriviruFileAttributes, WrittenValuesReadBackAsTheTableSays)
{
    CTreeGuard node(MakeNode("n"));
    // Written as 80FF0000, but the reader sets the alpha of start colours to FF, so the 80 is
    // lost.
    node->colors[0] = 0x80FF0000u;
    // The zero alpha travels as two blanks and comes back as 00.
    node->desaturation_color = 0x00FF0000u;
    node->sprite_random_pool = 1;
    node->sprite_random_repeat = true;
    node->inside_viewport_margin = Vec2(-5.0f, 0.0f);
    node->timeline_loops_repeat = -2;
    node->refr_weight = -1.0f;
    // 0 differs from the constructed -1, so it must be written; left out, it would come back as
    // -1.
    node->sound1_delta = 0.0f;
    CTreeGuard back(new CVuriviruObject());
    ASSERT_TRUE(back->SetXML(node->GetXML(), StringEmpty));
    EXPECT_EQ(back->colors[0], 0xFFFF0000u);
    EXPECT_EQ(back->desaturation_color, 0x00FF0000u);
    // The 1 was not written, and a missing pool reads as 0.
    EXPECT_EQ(back->sprite_random_pool, 0);
    EXPECT_FALSE(back->sprite_random_repeat);
    // The margin was left out as a whole, so the new node's 0 stays.
    EXPECT_EQ(back->inside_viewport_margin.x, 0.0f);
    EXPECT_EQ(back->timeline_loops_repeat, 0);
    EXPECT_EQ(back->refr_weight, 0.0f);
    EXPECT_EQ(back->sound1_delta, 0.0f);
}

// Covers three situations: an element with no attributes, values in the wrong form, and a root
// element with another name.
TEST(VuriviruFileAttributes, AbsentAndMalformedValues)
{
    {
        CTreeGuard node(ReadNode("<object />"));
        // A missing length reads as 0, although a new node starts at 10. A file must therefore
        // state even the constructed length.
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
        // Values set before the read, unlike the defaults, so that keeping them can be told from
        // resetting them.
        node->base_size = Vec2(3.0f, 4.0f);
        node->link_uv_right_bottom_to_left_top_factor = Vec2(0.25f, 0.75f);
        // The read still succeeds: a pair in the wrong form is passed over and is no error.
        ASSERT_TRUE(
            node->SetXML(Parse(R"~(<object base_size="3 x 4" link_uv_right_bottom_to_left_top="1" />)~"), StringEmpty));
        CTreeGuard guard(node);
        EXPECT_EQ(node->base_size.x, 3.0f);
        EXPECT_EQ(node->base_size.y, 4.0f);
        EXPECT_EQ(node->link_uv_right_bottom_to_left_top_factor.x, 0.25f);
        EXPECT_EQ(node->link_uv_right_bottom_to_left_top_factor.y, 0.75f);
    }
    {
        // The name of the root element doesn't matter; <panel> reads as <object> does.
        CTreeGuard node(ReadNode(R"~(<panel timeline_length="10" />)~"));
        EXPECT_EQ(node->timeline_length, 10.0f);
        EXPECT_EQ(node->m_deltaLength, 10.0f);
    }
}

// --- Every member's value new, after "<object />" and by its text rule ---

std::string Text(float value) { return String::PrintfToString("%g", static_cast<double>(value)).c_str(); }
std::string Text(int32_t value) { return std::to_string(value); }
// Always eight digits with leading zeros, so a zero alpha shows as 00, where the file would have
// blanks.
std::string Text(uint32_t value) { return String::PrintfToString("%08X", value).c_str(); }
std::string Text(bool value) { return value ? "1" : "0"; }
// The same form as a pair in the file, so one sample serves both as attribute text and as expected
// value.
std::string Text(const Vec2& value) { return "(" + Text(value.x) + "," + Text(value.y) + ")"; }
std::string Text(const String& value) { return value.c_str(); }
// Overload for wide texts.
std::string Text(const UniString& value)
{
    // Each wide character is cut to one byte, which holds for plain ASCII only; the texts in the
    // table must stay within that.
    std::string text;
    for (const wchar_t* at = value.c_str(); *at; ++at)
        text.push_back(static_cast<char>(*at));
    return text;
}
// For curves, atlases and parents the table asks only whether the pointer is set, not what it
// points to.
template <class T, class G>
std::string Text(const Ptr<T, G>& value)
{
    return value ? "set" : "null";
}

// An object element (its attributes, or the curve it holds) and the
// member's text after reading it.
struct SAttributeCase
{
    // Goes into the start tag as it is and may hold several attributes, as the rows with a link
    // flag and its factor need.
    std::string m_attributes;
    // The member's expected value in the form its Text overload gives.
    std::string m_value;
    // Child elements, used for curves. The default lets the attribute cases leave it out.
    std::string m_inside = "";

    std::string Element() const { return "<object " + m_attributes + ">" + m_inside + "</object>"; }
};
using TAttributeCases = std::vector<SAttributeCase>;

// Nothing is escaped, so the text must hold no quote, ampersand or angle bracket.
std::string Attribute(const char* name, const char* text) { return std::string(name) + "=\"" + text + "\""; }

// True unless the text is exactly "0".
TAttributeCases Flag(const char* name)
{
    // The word "false" and even an empty text count as true; that is why all three are tried.
    return {{Attribute(name, "false"), "1"}, {Attribute(name, "0"), "0"}, {Attribute(name, ""), "1"}};
}
// True only for the text "1".
TAttributeCases StrictFlag(const char* name)
{
    // Here "true" and the empty text both read as false.
    return {{Attribute(name, "true"), "0"}, {Attribute(name, "1"), "1"}, {Attribute(name, ""), "0"}};
}
// A number: the sample, and the empty text, which reads 0.
TAttributeCases Number(const char* name, const char* sample)
{
    // The sample is the expected value too, so it must be spelled as %g prints it: "2.5", not
    // "2.50".
    return {{Attribute(name, sample), sample}, {Attribute(name, ""), "0"}};
}
// A text taken as it is.
TAttributeCases Name(const char* name) { return {{Attribute(name, "a_b"), "a_b"}}; }
// (3,4) is no pair's default, so a value that wasn't read can't pass for one that was.
TAttributeCases Pair(const char* name) { return {{Attribute(name, "(3,4)"), "(3,4)"}}; }
TAttributeCases Curve(const char* name)
{
    // A curve is a child element, so there is no attribute. The point lies off the centre because
    // a position curve holding just (0.5,0.5) is dropped.
    return {{"", "set", std::string("<curve id=\"") + name + "\"><node position=\"(0.2,0.25)\" /></curve>"}};
}

// Builds a getter without captures, which converts to the function pointer in the row; the
// member's type picks the Text overload.
#define MEMBER(member) [](const CVuriviruObject& o) { return Text(o.member); }
// Joins two members that one attribute fills, so "1.5/1.5" shows that both followed it.
#define MEMBERS(first, second) [](const CVuriviruObject& o) { return Text(o.first) + "/" + Text(o.second); }

// Kept rows hold a value read before when the attribute is missing; the
// others (curves the element does not list among them) take the column read
// for "<object />".
TEST(VuriviruFileAttributes, EveryMemberNewAfterAnEmptyElementAndByItsText)
{
    // One row for each member, used in three ways: on a new node, after an empty element, and
    // after each of its cases. A new member needs a row here with its own rule.
    struct SRow
    {
        const char* member;
        std::string (*get)(const CVuriviruObject&);
        // The value in a node that has read nothing. It can differ from the next column:
        // timeline_length is 10 when new and 0 after an empty element, and text_max_lines is -1
        // and then 0.
        const char* constructed;
        const char* read;
        // Matters when a node that already holds values reads again: true means a missing
        // attribute leaves the old value, false that it goes back to the read column.
        bool kept;
        // Empty for members the file doesn't store; those are checked only when new and after an
        // empty element.
        TAttributeCases cases;
    } rows[] = {
        {"base_size", MEMBER(base_size), "(1,1)", "(1,1)", true, Pair("base_size")},
        {"size_margin", MEMBER(size_margin), "(0,0)", "(0,0)", true, Pair("size_margin")},
        {"size_margin_type", MEMBER(size_margin_type), "0", "0", false, Number("size_margin_type", "2")},
        {"base_size_type", MEMBER(base_size_type), "0", "0", false, Number("base_size_type", "3")},
        {"base_position_type", MEMBER(base_position_type), "0", "0", false, Number("base_position_type", "1")},
        {"base_position_vertical", MEMBER(base_position_vertical), "middle", "middle", false,
         Name("base_position_vertical")},
        {"base_position_horizontal", MEMBER(base_position_horizontal), "center", "center", false,
         Name("base_position_horizontal")},
        {"position", MEMBER(position), "null", "null", false, Curve("position")},
        {"keep_inside_viewport", MEMBER(keep_inside_viewport), "0", "0", false, StrictFlag("keep_inside_viewport")},
        {"inside_viewport_margin", MEMBER(inside_viewport_margin), "(0,0)", "(0,0)", true,
         Pair("inside_viewport_margin")},
        {"speed", MEMBER(speed), "null", "null", false, Curve("speed")},
        {"clipping", MEMBER(clipping), "null", "null", false, Curve("clipping")},
        {"rotation", MEMBER(rotation), "null", "null", false, Curve("rotation")},
        {"rotation_use_speed", MEMBER(rotation_use_speed), "0", "0", false, StrictFlag("rotation_use_speed")},
        {"rotation_relative_to_anchor", MEMBER(rotation_relative_to_anchor), "1", "1", false,
         Flag("rotation_relative_to_anchor")},
        {"scale_two_dimensions", MEMBER(scale_two_dimensions), "0", "0", false, Flag("scale_two_dimensions")},
        {"scale", MEMBER(scale), "null", "null", false, Curve("scale")},
        {"scale_y", MEMBER(scale_y), "null", "null", false, Curve("scale_y")},
        {"alpha", MEMBER(alpha), "null", "null", false, Curve("alpha")},
        {"alpha_test_ref", MEMBER(alpha_test_ref), "null", "null", false, Curve("alpha_test_ref")},
        {"color", MEMBER(color), "null", "null", false, Curve("color")},
        {"intensity", MEMBER(intensity), "null", "null", false, Curve("intensity")},
        {"intensity_power", MEMBER(intensity_power), "1", "1", false, Number("intensity_power", "2.5")},
        {"color[0]", MEMBER(colors[0]), "FFFFFFFF", "FFFFFFFF", true, {{Attribute("color[0]", "FF0000"), "FFFF0000"}}},
        {"color[1]", MEMBER(colors[1]), "FFFFFFFF", "FFFFFFFF", true, {{Attribute("color[1]", "00FF00"), "FF00FF00"}}},
        {"color_from_parent", MEMBER(color_from_parent), "0", "0", false, Flag("color_from_parent")},
        {"refr_scale", MEMBER(refr_scale), "0", "0", false, Number("refr_scale", "0.5")},
        {"refr_weight", MEMBER(refr_weight), "0", "0", false, Number("refr_weight", "0.5")},
        {"specular_intensity", MEMBER(specular_intensity), "0", "0", false, Number("specular_intensity", "0.5")},
        {"specular_power", MEMBER(specular_power), "10", "10", false, Number("specular_power", "4")},
        {"sprite", MEMBER(sprite), "", "", false, {{Attribute("sprite", "ui/icon.tga"), "icon"}}},
        {"sprite_mask", MEMBER(sprite_mask), "", "", false, {{Attribute("sprite_mask", "ui\\mask.tga"), "mask"}}},
        {"sprite_refr", MEMBER(sprite_refr), "", "", false, {{Attribute("sprite_refr", "refr.dds"), "refr"}}},
        {"sprite_normal", MEMBER(sprite_normal), "", "", false, {{Attribute("sprite_normal", "a/n.tga"), "n"}}},
        {"sprite_render", MEMBER(sprite_render), "1", "1", false, Flag("sprite_render")},
        {"sprite_keep_aspect", MEMBER(sprite_keep_aspect), "", "", false, Name("sprite_keep_aspect")},
        {"sprite_random_pool_type", MEMBER(sprite_random_pool_type), "", "", false, Name("sprite_random_pool_type")},
        {"sprite_random_pool", MEMBER(sprite_random_pool), "0", "0", false, Number("sprite_random_pool", "3")},
        {"sprite_random_repeat", MEMBER(sprite_random_repeat), "0", "0", false, StrictFlag("sprite_random_repeat")},
        {"sprite_random_diff", MEMBER(sprite_random_diff), "0", "0", false, StrictFlag("sprite_random_diff")},
        {"sprite_from_parent", MEMBER(sprite_from_parent), "0", "0", false, StrictFlag("sprite_from_parent")},
        {"sprite_uv_from_parent", MEMBER(sprite_uv_from_parent), "0", "0", false, StrictFlag("sprite_uv_from_parent")},
        {"sprite_outline_enabled", MEMBER(sprite_outline_enabled), "0", "0", false,
         StrictFlag("sprite_outline_enabled")},
        {"text", MEMBER(text), "", "", false, {{Attribute("text", " \t "), ""}, {Attribute("text", " a b "), " a b "}}},
        {"text_font", MEMBER(text_font), "generic", "generic", false, Name("text_font")},
        {"text_font_auto_scale", MEMBER(text_font_auto_scale), "0", "0", false, Number("text_font_auto_scale", "0.5")},
        {"text_font_auto_scale_type", MEMBER(text_font_auto_scale_type), "3", "3", false,
         Number("text_font_auto_scale_type", "1")},
        {"text_font_auto_scale_min", MEMBER(text_font_auto_scale_min), "0", "0", false,
         Number("text_font_auto_scale_min", "8")},
        {"text_font_auto_scale_max", MEMBER(text_font_auto_scale_max), "0", "0", false,
         Number("text_font_auto_scale_max", "30")},
        {"text_max_lines", MEMBER(text_max_lines), "-1", "0", false, Number("text_max_lines", "2")},
        {"text_lines_gap_mult", MEMBER(text_lines_gap_mult), "1", "1", false, Number("text_lines_gap_mult", "1.5")},
        {"text_small_br", MEMBER(text_small_br), "0", "0", false, Flag("text_small_br")},
        {"text_align", MEMBER(text_align), "0", "0", true, Number("text_align", "2")},
        {"text_auto_split", MEMBER(text_auto_split), "0", "0", false, Flag("text_auto_split")},
        {"text_from_parent", MEMBER(text_from_parent), "0", "0", false, Flag("text_from_parent")},
        {"text_border", MEMBER(text_border), "0", "0", false, Flag("text_border")},
        {"video_filename", MEMBER(video_filename), "", "", false, Name("video_filename")},
        {"external_vuriviru", MEMBER(external_vuriviru), "", "", false, Name("external_vuriviru")},
        {"external_vuriviru_force_start", MEMBER(external_vuriviru_force_start), "", "", false,
         Name("external_vuriviru_force_start")},
        {"external_vuriviru_random_pool", MEMBER(external_vuriviru_random_pool), "0", "0", false,
         Number("external_vuriviru_random_pool", "4")},
        {"external_vuriviru_random_repeat", MEMBER(external_vuriviru_random_repeat), "0", "0", false,
         Flag("external_vuriviru_random_repeat")},
        {"anchor_vertical", MEMBER(anchor_vertical), "middle", "middle", false, Name("anchor_vertical")},
        {"anchor_horizontal", MEMBER(anchor_horizontal), "center", "center", false, Name("anchor_horizontal")},
        {"atlas", MEMBER(atlas), "", "", false, Name("atlas")},
        {"sprite_base_mask", MEMBER(sprite_base_mask), "", "", false, Name("sprite_base_mask")},
        {"clip_to_viewport", MEMBER(clip_to_viewport), "0", "0", false, Flag("clip_to_viewport")},
        {"clip_to_parent", MEMBER(clip_to_parent), "0", "0", false, Flag("clip_to_parent")},
        {"fit_to_parent", MEMBER(fit_to_parent), "0", "0", false, Flag("fit_to_parent")},
        {"clip_children", MEMBER(clip_children), "0", "0", false, Flag("clip_children")},
        {"alpha_absolute", MEMBER(alpha_absolute), "0", "0", false, Flag("alpha_absolute")},
        {"alpha_test_enabled", MEMBER(alpha_test_enabled), "0", "0", false, Flag("alpha_test_enabled")},
        {"order, which the reader ignores", MEMBER(order), "-1", "-1", true, {{Attribute("order", "5"), "-1"}}},
        {"visible, both members",
         MEMBERS(visible, m_visibleOriginal),
         "1/1",
         "1/1",
         false,
         {{Attribute("visible", "false"), "1/1"}, {Attribute("visible", "0"), "0/0"}}},
        {"depth", MEMBER(depth), "0", "0", false, Number("depth", "10")},
        {"depth_border", MEMBER(depth_border), "0", "0", false, Flag("depth_border")},
        {"uv_left_top", MEMBER(uv_left_top), "null", "null", false, Curve("uv_left_top")},
        {"uv_right_bottom", MEMBER(uv_right_bottom), "null", "null", false, Curve("uv_right_bottom")},
        {"uv_mask", MEMBER(uv_mask), "0", "0", false, Number("uv_mask", "1")},
        {"link_uv_right_bottom_to_left_top", MEMBER(link_uv_right_bottom_to_left_top), "0", "0", false,
         Flag("link_uv_right_bottom_to_left_top")},
        {"link_uv_right_bottom_to_left_top_factor, read with its link on",
         MEMBER(link_uv_right_bottom_to_left_top_factor),
         "(0,0)",
         "(0,0)",
         true,
         {{"link_uv_right_bottom_to_left_top=\"1\" link_uv_right_bottom_to_left_top_factor=\"(0.5,2)\"", "(0.5,2)"},
          {Attribute("link_uv_right_bottom_to_left_top_factor", "(0.5,2)"), "(0,0)"}}},
        {"link_uv_right_bottom_to_size", MEMBER(link_uv_right_bottom_to_size), "0", "0", false,
         Flag("link_uv_right_bottom_to_size")},
        {"link_uv_right_bottom_to_size_factor, read with its link on",
         MEMBER(link_uv_right_bottom_to_size_factor),
         "1",
         "1",
         true,
         {{Attribute("link_uv_right_bottom_to_size", "1"), "0"},
          {Attribute("link_uv_right_bottom_to_size_factor", "2"), "1"},
          {"link_uv_right_bottom_to_size=\"1\" link_uv_right_bottom_to_size_factor=\"2\"", "2"}}},
        {"timeline_start, both members",
         MEMBERS(timeline_start, m_startDelta),
         "0/0",
         "0/0",
         false,
         {{Attribute("timeline_start", "1.5"), "1.5/1.5"}, {Attribute("timeline_start", ""), "0/0"}}},
        {"timeline_length, both members",
         MEMBERS(timeline_length, m_deltaLength),
         "10/10",
         "0/0",
         false,
         {{Attribute("timeline_length", "2"), "2/2"}, {Attribute("timeline_length", ""), "0/0"}}},
        {"timeline_reversedp, both members",
         MEMBERS(timeline_reversedp, m_reversedOriginal),
         "0/0",
         "0/0",
         false,
         {{Attribute("timeline_reversedp", "false"), "1/1"}, {Attribute("timeline_reversedp", "0"), "0/0"}}},
        {"timeline_loop", MEMBER(timeline_loop), "0", "0", false, Flag("timeline_loop")},
        {"timeline_loop_start_random", MEMBER(timeline_loop_start_random), "0", "0", false,
         StrictFlag("timeline_loop_start_random")},
        {"timeline_loop_start_random_every", MEMBER(timeline_loop_start_random_every), "0", "0", false,
         StrictFlag("timeline_loop_start_random_every")},
        {"timeline_loop_start_random_pos", MEMBER(timeline_loop_start_random_pos), "(0,-1)", "(0,-1)", true,
         Pair("timeline_loop_start_random_pos")},
        {"timeline_loops_repeat", MEMBER(timeline_loops_repeat), "0", "0", false, Number("timeline_loops_repeat", "3")},
        {"timeline_keep_final_visible",
         [](const CVuriviruObject& o) { return std::to_string(o.timeline_keep_final_visible); }, "0", "0", false,
         Flag("timeline_keep_final_visible")},
        {"timeline_visible_before_start", MEMBER(timeline_visible_before_start), "0", "0", false,
         Flag("timeline_visible_before_start")},
        {"random_child_visible", MEMBER(random_child_visible), "0", "0", false, Flag("random_child_visible")},
        {"enable_postprocess", MEMBER(enable_postprocess), "0", "0", false, Flag("enable_postprocess")},
        {"chromatc_aberration_x", MEMBER(chromatc_aberration_x), "null", "null", false, Curve("chromatc_aberration_x")},
        {"chromatc_aberration_y", MEMBER(chromatc_aberration_y), "null", "null", false, Curve("chromatc_aberration_y")},
        {"distortion_position", MEMBER(distortion_position), "null", "null", false, Curve("distortion_position")},
        {"distortion_height", MEMBER(distortion_height), "null", "null", false, Curve("distortion_height")},
        {"distortion_amplitude",
         MEMBER(distortion_amplitude),
         "0",
         "0",
         true,
         {{Attribute("distortion_amplitude", "0.5"), "0.5"}}},
        {"distortion_animation_speed",
         MEMBER(distortion_animation_speed),
         "1",
         "1",
         true,
         {{Attribute("distortion_animation_speed", "2"), "2"}}},
        {"distortion_frequency",
         MEMBER(distortion_frequency),
         "1",
         "1",
         true,
         {{Attribute("distortion_frequency", "3"), "3"}}},
        {"sound0", MEMBER(sound0), "", "", false, Name("sound0")},
        {"sound1", MEMBER(sound1), "", "", false, Name("sound1")},
        {"sound0_delta", MEMBER(sound0_delta), "0", "0", true, {{Attribute("sound0_delta", "0.5"), "0.5"}}},
        {"sound1_delta", MEMBER(sound1_delta), "-1", "-1", true, {{Attribute("sound1_delta", "0.5"), "0.5"}}},
        {"desaturation_strength", MEMBER(desaturation_strength), "null", "null", false, Curve("desaturation_strength")},
        {"desaturation_color",
         MEMBER(desaturation_color),
         "FFFFFFFF",
         "FFFFFFFF",
         true,
         {{Attribute("desaturation_color", "  FF0000"), "00FF0000"}}},
        {"id", MEMBER(id), "", "", false, Name("id")},
        // Not stored in the file.
        {"m_stereoDepth", MEMBER(m_stereoDepth), "0", "0", false, {}},
        {"m_atlas", MEMBER(m_atlas), "null", "null", false, {}},
        {"m_window",
         [](const CVuriviruObject& o) { return std::string(o.m_window ? "set" : "null"); },
         "null",
         "null",
         false,
         {}},
        {"m_rootInfo",
         [](const CVuriviruObject& o) { return std::string(o.m_rootInfo ? "set" : "null"); },
         "null",
         "null",
         false,
         {}},
        {"m_fileName", MEMBER(m_fileName), "", "", false, {}},
        {"m_delta, the local time", MEMBER(m_delta), "0", "0", false, {}},
        {"m_loopCount", MEMBER(m_loopCount), "0", "0", false, {}},
        {"m_paused", MEMBER(m_paused), "0", "0", false, {}},
        {"m_children",
         [](const CVuriviruObject& o) { return std::to_string(o.m_children.Count()); },
         "0",
         "0",
         false,
         {}},
        {"m_childOrder",
         [](const CVuriviruObject& o) { return std::to_string(o.m_childOrder.Count()); },
         "0",
         "0",
         false,
         {}},
        {"m_parent", MEMBER(m_parent), "null", "null", false, {}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.member);
        // This node has read no element at all, so it shows what the constructor sets.
        const CVuriviruObjectPtr fresh(new CVuriviruObject());
        EXPECT_EQ(row.get(*fresh), row.constructed) << "new";
        {
            CTreeGuard empty(ReadNode("<object />"));
            EXPECT_EQ(row.get(*empty.Get()), row.read) << "<object />";
        }
        // Each case gets its own node, so a value read for one can't help the next.
        for (const SAttributeCase& c : row.cases)
        {
            SCOPED_TRACE(c.Element());
            bool read = false;
            CTreeGuard node(ReadNode(c.Element(), &read));
            // Holds for the odd texts too: none of the values in the table makes a read fail.
            EXPECT_TRUE(read);
            EXPECT_EQ(row.get(*node.Get()), c.m_value);
        }
        // With no case there is no value to put in first, so the second read would show nothing.
        if (row.cases.empty())
            continue;
        // The first case's value, then an element without the attribute.
        CTreeGuard node(ReadNode(row.cases[0].Element()));
        // Reads into the same node on purpose, since only a node that already holds a value can
        // show whether it is kept.
        ASSERT_TRUE(node->SetXML(Parse("<object />"), StringEmpty));
        // base_size keeps its (3,4), while intensity_power goes from 2.5 back to 1 and a curve
        // back to null.
        EXPECT_EQ(row.get(*node.Get()), row.kept ? row.cases[0].m_value : row.read) << "read again without it";
    }
    const CVuriviruObjectPtr fresh(new CVuriviruObject());
    EXPECT_STREQ(fresh->GetClassName(), "CVuriviruObject");
    // The reader sets the stereo depth, which the file does not hold.
    fresh->m_stereoDepth = 2.0f;
    // The member was set to 2 just above, so the 0 after this read must come from the reader.
    ASSERT_TRUE(fresh->SetXML(Parse("<object />"), StringEmpty));
    EXPECT_EQ(fresh->m_stereoDepth, 0.0f);
}

#undef MEMBER
#undef MEMBERS

TEST(VuriviruFileAttributes, AtlasIsNotReadWhileAtlasesAreOff)
{
    // The switch counts while the element is being read, so it is off for this one read.
    VVuriviruAtlasEnabled.ForceSet(0);
    CTreeGuard node(ReadNode(R"~(<object atlas="hud" />)~"));
    // Back on before the checks, both for the later tests and so that the writer runs with atlases
    // allowed.
    VVuriviruAtlasEnabled.ForceSet(1);
    EXPECT_TRUE(node->atlas.IsEmpty());
    // The writer would give the name now, so "(none)" shows that the node never took it.
    EXPECT_EQ(Written(*node.Get(), "atlas"), "(none)");
    CTreeGuard on(ReadNode(R"~(<object atlas="hud" />)~"));
    EXPECT_STREQ(on->atlas.c_str(), "hud");
}

// An element the reader doesn't know fails the whole read, and a failure deep in the tree reaches
// the root's result. The root's own name is free, as the first case shows.
TEST(VuriviruFileStructure, ElementsOtherThanCurvesAndObjectsFailTheRead)
{
    // The curve cases show that the id must match exactly: "alphas" is not "alpha", and a curve
    // without an id is refused as well.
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
        // Starts as the opposite of what is expected, so a result that was never set can't pass.
        bool read = !c.read;
        CTreeGuard node(ReadNode(c.xml, &read));
        EXPECT_EQ(read, c.read);
    }
}

// Follows curves that say nothing, which are dropped on reading, and one that is held in memory
// but written only under a condition.
TEST(VuriviruFileStructure, CurvesDroppedWrittenAndKept)
{
    bool read = false;
    // A known curve without points is no error: it is dropped, and reading goes on to the child
    // after it.
    CTreeGuard empty(ReadNode(R"~(<object><curve id="alpha" /><object id="after" /></object>)~", &read));
    EXPECT_TRUE(read);
    EXPECT_FALSE(empty->alpha);
    EXPECT_EQ(empty->m_childOrder.Count(), 1u);

    // A single point at the centre says the same as having no position curve, so none is kept.
    CTreeGuard centred(ReadNode(R"~(<object><curve id="position"><node position="(0.5,0.5)" /></curve></object>)~"));
    EXPECT_FALSE(centred->position);

    // The second point leaves the centre, so the curve stays with both its points, the centred one
    // included.
    CTreeGuard moved(ReadNode(R"~(<object><curve id="position"><node position="(0.5,0.5)" />)~"
                              R"~(<node position="(0.2,0.5)" /></curve></object>)~"));
    ASSERT_TRUE(moved->position);
    const CFileDataSimpleXMLNodePtr element = moved->GetXML();
    // The checks below index the first child, so a wrong count has to end the test here.
    ASSERT_EQ(element->m_children.Count(), 1u);
    EXPECT_EQ(element->m_children[0]->GetProperty(GVuriviruId, StringEmpty), GVuriviruPosition);
    EXPECT_EQ(element->m_children[0]->m_children.Count(), 2u);

    // scale_y is the odd one out: it is read and kept in any case, but only the flag set further
    // down gets it written.
    CTreeGuard scaleY(ReadNode(R"~(<object><curve id="scale_y"><node position="(0,1)" /></curve></object>)~"));
    ASSERT_TRUE(scaleY->scale_y);
    EXPECT_EQ(scaleY->GetXML()->m_children.Count(), 0u);
    scaleY->scale_two_dimensions = true;
    EXPECT_EQ(scaleY->GetXML()->m_children.Count(), 1u);
}

// The order attributes say 7, 3 and 0, yet the children stay as they stand in the text and are
// numbered anew as 0, 1 and 2 on writing.
TEST(VuriviruFileStructure, ChildrenInDocumentOrder)
{
    CTreeGuard root(ReadNode(R"~(<object id="r"><object id="a" order="7" /><object order="3" />)~"
                             R"~(<object id="c" order="0" /></object>)~"));
    ASSERT_EQ(root->m_childOrder.Count(), 3u);
    const CFileDataSimpleXMLNodePtr element = root->GetXML();
    ASSERT_EQ(element->m_children.Count(), 3u);
    // A child without an id is written under "#" and its number in the parent's order list, so the
    // expected text has to be built from that list.
    const std::string second = "#" + std::to_string(root->m_childOrder[1]);
    const std::string ids[] = {"a", second, "c"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(element->m_children[i]->GetProperty(GVuriviruId, StringEmpty).c_str(), ids[i]);
        EXPECT_EQ(element->m_children[i]->GetProperty(GVuriviruOrder, StringEmpty).c_str(), std::to_string(i));
    }
}

// The read ends at the first bad child. What was attached before it stays, so a caller that gets
// false still holds a partly filled tree.
TEST(VuriviruFileStructure, AFailingChildLeavesTheEarlierOnesAttached)
{
    bool read = true;
    CTreeGuard root(
        ReadNode(R"~(<object><object id="a" /><object id="b"><bad /></object><object id="c" /></object>)~", &read));
    EXPECT_FALSE(read);
    // Only "a" is there: "b" failed and was not attached, and "c" was never reached.
    ASSERT_EQ(root->m_childOrder.Count(), 1u);
    EXPECT_TRUE(root->FindItem(String("a"), false));
    EXPECT_FALSE(root->FindItem(String("c"), false));
}

// Checks both sides of the depth limit, since a reader off by one level would pass either check
// alone.
TEST(VuriviruFileStructure, NestingIsBounded)
{
    // The count includes the root, so nested(1) is a single element without children.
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
    // Exactly MaxFileDepth levels may still be read; the next tree has one level more.
    CTreeGuard deepest(ReadNode(nested(CVuriviruObject::MaxFileDepth), &read));
    EXPECT_TRUE(read);
    CTreeGuard deeper(ReadNode(nested(CVuriviruObject::MaxFileDepth + 1), &read));
    EXPECT_FALSE(read);
}

// Pins the exact bytes of the smallest file: attribute names, their order, the number format and
// the final line end.
TEST_F(VuriviruFileFolder, AFreshNodeIsWrittenWithSixAttributes)
{
    CTreeGuard node(MakeNode("panel"));
    const String path = PathOf("panel.aix");
    ASSERT_TRUE(node->Save(path));
    // Some defaults are written all the same. The length needs it: an absent timeline_length reads
    // as 0, not as the node's 10.
    EXPECT_EQ(FileText(path.c_str()), "<object id=\"panel\" timeline_length=\"10\" order=\"-1\" "
                                      "text_font_auto_scale=\"0\" uv_mask=\"0\" sound1_delta=\"-1\" />\n");
}

// The widest check of the format: a tree with its settings away from their defaults goes to text
// and back, then must equal the first tree and write the same text again.
TEST_F(VuriviruUtf8Locale, AFullTreeReadsBackEqualAndWritesTheSameBytes)
{
    CTreeGuard tree(MakeFullTree());
    const CFileDataSimpleXMLNodePtr first = tree->GetXML();
    CTreeGuard back(new CVuriviruObject());
    // Passes through text instead of handing the element over, so escaping and parsing are part of
    // the trip.
    ASSERT_TRUE(back->SetXML(Parse(first->AsString().c_str()), StringEmpty));
    EXPECT_TRUE(*back.Get() == *tree.Get());
    // Catches a difference in what is written even if the comparison of the trees overlooks it.
    EXPECT_STREQ(back->GetXML()->AsString().c_str(), first->AsString().c_str());
}

TEST_F(VuriviruUtf8Locale, TextKeepsItsUtf8)
{
    // The literal is split before the e because e is a hex digit: joined, it would be taken into
    // the escape before it.
    const std::string xml = "<object text=\"Gr\xC3\xB6\xC3\x9F"
                            "e\" />";
    CTreeGuard node(ReadNode(xml));
    // Counts characters, not bytes: the two letters outside ASCII take two bytes each, so 7 bytes
    // become 5 characters.
    EXPECT_EQ(node->text.Length(), 5);
    EXPECT_EQ(node->text, UniString(L"Gr\u00F6\u00DFe"));
    EXPECT_EQ(Written(*node.Get(), "text"), "Gr\xC3\xB6\xC3\x9F"
                                            "e");
}

// The backup must keep the file from before the first save. Later saves leave it alone, so
// repeated saving can't push the earliest text out.
TEST_F(VuriviruFileFolder, SaveKeepsTheFirstBackup)
{
    const std::filesystem::path file = m_folder / "hud.aix";
    const std::filesystem::path backup = m_folder / "hud.aix.backup";
    WriteText(file, "old");
    CTreeGuard first(MakeNode("first"));
    ASSERT_TRUE(first->Save(PathOf("hud.aix")));
    EXPECT_EQ(FileText(backup), "old");
    CTreeGuard second(MakeNode("second"));
    // The file now holds the first tree; were the backup renewed on each save, it would hold that
    // tree after this call.
    ASSERT_TRUE(second->Save(PathOf("hud.aix")));
    EXPECT_EQ(FileText(backup), "old");
    EXPECT_NE(FileText(file).find("id=\"second\""), std::string::npos);

    // There was no such file before, so there is nothing to back up and no .backup may appear.
    ASSERT_TRUE(second->Save(PathOf("new.aix")));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "new.aix.backup"));
}

// Makes a save fail in two ways, first while building the XML and then while opening the temporary
// file. Neither may touch the target or its backup.
TEST_F(VuriviruFileFolder, AFailedSaveLeavesTheOldFiles)
{
    const std::filesystem::path file = m_folder / "hud.aix";
    // Short texts that no save would produce, so any write to either file shows in the comparison
    // at the end.
    WriteText(file, "old");
    WriteText(m_folder / "hud.aix.backup", "older");

    // A tree deeper than a file may hold builds no element.
    CTreeGuard deep(MakeNode("deep"));
    // Walks down as each level is added. The root and MaxFileDepth children below it make one
    // level more than a file may hold.
    CVuriviruObjectPtr at = deep.Get();
    for (int i = 0; i < CVuriviruObject::MaxFileDepth; ++i)
        at = at->CreateItem(String("level"));
    EXPECT_FALSE(deep->GetXML());
    // Save has no element to write, so it must give up before it touches a file.
    EXPECT_FALSE(deep->Save(PathOf("hud.aix")));

    // The temporary file beside the target cannot be made.
    std::filesystem::create_directories(m_folder / "hud.aix.tmp");
    // An ordinary node that could be written, so the folder standing in the temporary file's place
    // is the one reason left for this save to fail.
    CTreeGuard node(MakeNode("n"));
    EXPECT_FALSE(node->Save(PathOf("hud.aix")));

    // Compared once after both failures, which is enough since either would have left its mark.
    EXPECT_EQ(FileText(file), "old");
    EXPECT_EQ(FileText(m_folder / "hud.aix.backup"), "older");
}

// For tests that load through the global manager, whose cache would otherwise outlive the files in
// this folder.
class VuriviruManagerLoad : public VuriviruFileFolder
{
protected:
    void TearDown() override
    {
        // Empties the manager first, so no tree loaded from this folder stays cached for the next
        // test.
        GVuriviruManager.Shutdown();
        VuriviruFileFolder::TearDown();
    }
};

// The manager keeps one shared tree for each file, while a node's own Load makes a copy. Changing
// the cached tree would change what later loads copy, so the test also edits a copy and looks at
// the original.
TEST_F(VuriviruManagerLoad, CachesTheTreeAndCopiesItForEachLoad)
{
    WriteText(m_folder / "hud.aix", R"~(<object id="hud"><object id="bar" /></object>)~");
    CWarningLog log(LOG_INFO | LOG_ERROR);
    // Without the extension on purpose: the manager adds ".aix", as the logged path below shows.
    const String name = PathOf("hud");
    const CVuriviruObjectPtr cached = GVuriviruManager.Load(name);
    ASSERT_TRUE(cached);
    // The same pointer: both spellings of the name must lead to one cache entry.
    EXPECT_EQ(GVuriviruManager.Load(PathOf("hud.aix")), cached);
    // Two loads but a single line, so the second came from the cache. The count must be right
    // before the line is indexed.
    ASSERT_EQ(log.m_lines.size(), 1u);
    EXPECT_EQ(log.m_lines[0], "CVuriviruManager::Load(): load from disk: " + std::string(name.c_str()) + ".aix\n");

    CTreeGuard copy(new CVuriviruObject());
    ASSERT_TRUE(copy->Load(name));
    // Equal in content yet another object, as the next check confirms.
    EXPECT_NE(copy.Get(), cached);
    EXPECT_TRUE(*copy.Get() == *cached);
    // Changes a child, not the root, because a copy that shared its children would give itself
    // away only there.
    copy->FindItem(String("bar"), false)->sprite = String("changed");
    EXPECT_TRUE(cached->FindItem(String("bar"), false)->sprite.IsEmpty());
}

// Each damaged file gives two log lines, the reason and then one general error, whether the fault
// lies in the XML, in the tree or in a missing file.
TEST_F(VuriviruManagerLoad, ADamagedFileLogsWhyAndOneErrorAndLoadsNothing)
{
    WriteText(m_folder / "bad.aix", R"~(<object id="p"><object id="c"><sprite /></object></object>)~");
    // Unlike a known curve without points, which is merely dropped, an unknown id fails the read
    // even when the curve is empty.
    WriteText(m_folder / "curve.aix", R"~(<object id="p"><curve id="alphas" /></object>)~");
    WriteText(m_folder / "broken.aix", R"~(<object id="x")~");
    const std::pair<const char*, const char*> cases[] = {
        {"bad.aix", "object \"c\" holds an element <sprite>, neither a curve nor an object"},
        {"curve.aix", "object \"p\" has an unknown curve \"alphas\""},
        {"broken.aix", "the file is empty or not well-formed XML"},
        {"missing.aix", "the file does not exist"},
    };
    for (const auto& [name, why] : cases)
    {
        SCOPED_TRACE(name);
        CWarningLog log(LOG_WARNING | LOG_ERROR);
        // Called once for each name while the log listens, so the lines compared below come from
        // this load alone.
        EXPECT_FALSE(GVuriviruManager.Load(PathOf(name)));
        const std::string path = PathOf(name).c_str();
        // Compares the whole list, so an extra line, a missing one or the reverse order fails the
        // test.
        EXPECT_EQ(log.m_lines,
                  (std::vector<std::string>{path + ": " + why + "\n", "Error while loading vuriviru: " + path + "\n"}));
        // The node has an id of its own, which shows that a failed load leaves its old contents in
        // place.
        CTreeGuard node(MakeNode("kept"));
        EXPECT_FALSE(node->Load(PathOf(name)));
        EXPECT_STREQ(node->id.c_str(), "kept");
    }
}

// StartFile plays names under the data folder's "vuriviru" only: a full
// path elsewhere is refused, though Load reads it.
TEST_F(VuriviruManagerLoad, StartFileRefusesAFullPath)
{
    // The file exists and is well formed, so the refusal below can only be due to its path.
    WriteText(m_folder / "hud.aix", R"~(<object id="hud" />)~");
    CWarningLog log(LOG_ERROR);
    // The same -1 a start without a tree gives, so a caller needs to test for just one value.
    EXPECT_EQ(GVuriviruManager.StartFile(PathOf("hud"), 0.2f, 0.0f, true, true), -1);
    EXPECT_EQ(log.m_lines,
              std::vector<std::string>{"Vuriviru name refused: " + std::string(PathOf("hud").c_str()) + "\n"});
    // The name is refused before any tree is registered with the manager.
    EXPECT_EQ(GVuriviruManager.m_byId.Count(), 0u);
    // The same name loads directly, so the limit belongs to StartFile and not to reading files.
    EXPECT_TRUE(GVuriviruManager.Load(PathOf("hud")));
}
