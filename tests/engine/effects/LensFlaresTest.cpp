// The lens-flare definitions: loading the definitions file (and its faults),
// the graphs' property tables and stored form, references and textures,
// gathering instances and parts, texture names, labels, Reload and SaveAll.
#include "engine/effects/flares/LensFlares.h"

#include "engine/reflection/ClassManager.h"
#include "engine/reflection/ObjectSerializerScript.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// One glow source, one glow user and one plain element: a ring at the atlas,
// a streak with its own texture, a static dot.
const char* const kSample = R"(return {
    sample = {
        texture = "textures/atlas.dds", layoutWidth = 2, layoutHeight = 0, length = 1.5,
        Blocks = [
            { className = "CLensFlareElement", glowSource = true, useGlow = true, glowStrength = 3.0, imageIndex = 1 },
            { className = "CLensFlareElement", customTexture = "fx/streak.dds", useGlow = true, glowStrength = 2.0,
              color = Vector(0.5, 0.25, 1.0), position = -0.5, rotate = true },
            { className = "CLensFlareElementStatic", position = Vector(0.25, -0.5, 0.0), flareDistance = 2.0,
              useFlarePositionModifier = true, refFlarePosition = Vector(1.0, 0.5, 0.0) },
        ]
    }
};
)";

// Each test runs the real path: definitions text goes into a script file, the global manager
// reloads it through a live script host, and the checks read the graphs, the current render list
// and the logged errors. The manager, texture registry, class manager, script host and render list
// are process-wide, so SetUp builds them and TearDown takes them down again for the next test.
// Textures are set only once a graph is referenced, so tests that look at them call AddRef first
// and RemoveRef at the end.
class LensFlares : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        // The trailing slash matters, because file names are appended to m_folder directly.
        m_folder = "lensflares_" + std::to_string(getpid()) + "/";
        fs::create_directories(m_folder + "gameplay/const");
        // Both script directories point at the test's folder, so the file written by a test is the
        // one a reload runs. TearDown puts the defaults back.
        VScriptsCompiledDir.ForceSet(m_folder.c_str());
        VScriptsSourceDir.ForceSet(m_folder.c_str());
        // The returned allocator has to be kept, since TearDown hands it back when the script host
        // closes.
        m_previousAllocator = OpenScriptHostWithRootTable();
        GClassManager.Init();
        // Registration must come before the first Reload: a definition names its blocks by
        // className, and an unregistered name is skipped with an error.
        CLensFlareManager::RegisterClasses();
        // The game's script form of stored objects: Vector and the text writer.
        ASSERT_TRUE(GSquirrel.RunCode("::q_Common <- {};"));
        ASSERT_TRUE(GSquirrel.RunScript(IRONVALE_TEXT_SCRIPT, true));
        // The sample asks for "textures/atlas.dds" and "fx/streak.dds", while both are registered
        // under data/textures. The tests expect these very resources, so the folder in a
        // definition does not decide which texture is found.
        AddTexture("atlas", "data/textures/atlas.dds");
        AddTexture("streak", "data/textures/streak.dds");
        // Tests compare whole list counts and instance indices, such as 0 for the first gather, so
        // the shared list has to start empty.
        GRender.GetCurrentRenderList().Reset();
    }

    void TearDown() override
    {
        // The manager goes first, while the textures its graphs may still reference, the element
        // classes and the script host all exist.
        GLensFlareManager.Shutdown();
        GRender.GetCurrentRenderList().Reset();
        GTexRes.Shutdown();
        GClassManager.Shutdown();
        // These statics outlive the class manager's shutdown. Clearing them leaves no description
        // from this test in place when the next SetUp registers the classes again.
        CLensFlareElementBase::s_classDesc = nullptr;
        CLensFlareElement::s_classDesc = nullptr;
        CLensFlareElementStatic::s_classDesc = nullptr;
        CLensFlareGraph::s_classDesc = nullptr;
        CloseScriptHostWithRootTable(m_previousAllocator);
        VScriptsCompiledDir.ForceSet(VScriptsCompiledDir.GetDefault());
        VScriptsSourceDir.ForceSet(VScriptsSourceDir.GetDefault());
        std::error_code error;
        // The error_code overload reports a failed removal without throwing, so the base TearDown
        // below still runs.
        fs::remove_all(m_folder, error);
        CResourceTest::TearDown();
    }

    void WriteDefinitions(const std::string& text)
    {
        // The stream is a temporary, closed at the end of this statement, so the text is fully on
        // disk before a reload opens the file.
        std::ofstream(m_folder + CLensFlareManager::DEFINITIONS_FILENAME, std::ios::binary) << text;
    }

    // The definitions file holding text, reloaded; the errors it logged.
    std::vector<std::string> Reload(const std::string& text)
    {
        WriteDefinitions(text);
        return ReloadFile();
    }

    std::vector<std::string> ReloadFile()
    {
        // Clearing first limits the returned errors to this reload. The file is taken as it
        // stands, which lets a test load what SaveAll wrote.
        m_recorder.m_messages.clear();
        GLensFlareManager.Reload();
        return Logged(LOG_ERROR);
    }

    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const String& name : GLensFlareManager.GetNames())
            names.emplace_back(name.c_str());
        return names;
    }

    static CLensFlareElementBase& Element(CLensFlareGraph& graph, unsigned index)
    {
        // The cast is unchecked. It holds for loaded graphs because blocks that are not lens-flare
        // elements are skipped on loading, and for the others because the tests push only
        // elements.
        return *static_cast<CLensFlareElementBase*>(graph.m_blocks[index]);
    }

    // The lookup adds no reference of its own: the tests read exact counts of 0 and 1 from the
    // resource it returns.
    static CTextureRes* Registered(const char* name) { return GTexRes.FindRes(CProbeRes::MakePath(name)); }
    static CRenderList& List() { return GRender.GetCurrentRenderList(); }

    std::string m_folder;
    CSquirrelAllocator* m_previousAllocator = nullptr;
};

TEST_F(LensFlares, TheDefinitionsFileLoadsEveryTableAndReportsTheRest)
{
    const struct
    {
        const char* m_text;
        std::vector<std::string> m_names;
        std::vector<std::string> m_errors;
    } cases[] = {
        {"return {};", {}, {}},
        {"return 5;", {}, {"LensFlareDefinitions error: definitions not a table\n"}},
        {"return { broken = 3, good = { length = 2.0, Blocks = [] } };",
         {"good"},
         {"CLensFlareManager: flare broken definition is not a table\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        // The reload must run before Names() is read. The cases share one manager, and the last
        // one has to stay last, because the checks after the loop use its "good" flare.
        EXPECT_EQ(Reload(c.m_text), c.m_errors);
        EXPECT_EQ(Names(), c.m_names);
    }
    ASSERT_NE(GLensFlareManager.GetFlare(String("good")), nullptr);
    EXPECT_EQ(GLensFlareManager.GetFlare(String("good"))->m_length, 2.0f);

    // A missing file leaves no definitions (the script host reports it).
    fs::remove(m_folder + CLensFlareManager::DEFINITIONS_FILENAME);
    // Called directly instead of through ReloadFile, as the errors of a missing file are not
    // compared here, only the empty result.
    GLensFlareManager.Reload();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(GLensFlareManager.GetFlare(String("good")), nullptr);
}

TEST_F(LensFlares, ADefinitionKeepsOnlyLensFlareElements)
{
    // A graph class named as a block would otherwise become an element.
    EXPECT_EQ(Reload("return { f = { Blocks = [ { className = \"CLensFlareElement\", size = 0.5 },"
                     " { className = \"CLensFlareGraph\" }, { className = \"CNoSuchClass\" },"
                     " { className = \"CLensFlareElementBase\", size = 0.75 } ] } };"),
              (std::vector<std::string>{
                  "CGraph::Deserialize class 'CLensFlareGraph' is no block of CLensFlareGraph, skipping\n",
                  "CGraph::Deserialize class 'CNoSuchClass' not registered, skipping\n"}));
    CLensFlareGraph& graph = *GLensFlareManager.GetFlare(String("f"));
    // Four blocks are listed and two are skipped, leaving 2. The kept ones close up, so the fourth
    // block in the text is found at index 1.
    ASSERT_EQ(graph.m_blocks.Count(), 2u);
    EXPECT_STREQ(graph.m_blocks[0]->GetClassName(), "CLensFlareElement");
    EXPECT_EQ(Element(graph, 0).m_size, 0.5f);
    EXPECT_STREQ(graph.m_blocks[1]->GetClassName(), "CLensFlareElementBase");
    EXPECT_EQ(Element(graph, 1).m_size, 0.75f);
    EXPECT_EQ(Element(graph, 0).m_parent, &graph);
    // Loading alone counts as no use of the flare; references come only from AddRef.
    EXPECT_EQ(graph.GetRefCount(), 0);
    EXPECT_EQ(Element(graph, 0).m_texture, nullptr) << "textures wait for a reference";
}

TEST_F(LensFlares, PropertyTablesAndTheirStoredForm)
{
    const struct
    {
        const char* m_class;
        unsigned m_count;
    } lists[] = {{"CLensFlareElementBase", 8},
                 {"CLensFlareElement", 13},
                 {"CLensFlareElementStatic", 12},
                 {"CLensFlareGraph", 4}};
    for (const auto& l : lists)
    {
        // The caller owns the created object, hence the delete at the end of the loop body.
        CObject* object = GClassManager.CreateObject(String(l.m_class));
        ASSERT_NE(object, nullptr) << l.m_class;
        // A property added to or taken from a class changes its count, so the numbers above must
        // follow such a change.
        EXPECT_EQ(object->GetProperties()->Count(), l.m_count) << l.m_class;
        EXPECT_STREQ(object->GetClassName(), l.m_class);
        delete object;
    }

    CLensFlareGraph graph;
    graph.m_blocks.PushBack(new CLensFlareElement());
    CScriptObject table = CScriptObject::CreateTable();
    {
        // The writer fills the table it was given and is gone at the end of this scope, before the
        // table is read.
        CObjectSerializerScript writer(table);
        graph.Serialize(writer);
    }
    EXPECT_STREQ(table.GetString("className"), "CLensFlareGraph");
    EXPECT_EQ(table.GetInt("layoutWidth"), 4);
    EXPECT_EQ(table.GetFloat("length"), 1.0f);
    // Blocks are stored under the same "Blocks" and "className" keys that the definitions file
    // uses, which is what lets a saved graph be loaded again.
    const CScriptObject block = table.GetSubElement("Blocks").GetSubElement(0);
    EXPECT_STREQ(block.GetString("className"), "CLensFlareElement");
    // 0.1 has no exact binary form, so size and position are compared with a tolerance, while 1
    // and 7 are exact and compared directly.
    EXPECT_FLOAT_EQ(block.GetFloat("size"), 0.1f);
    EXPECT_FLOAT_EQ(block.GetFloat("position"), 0.1f);
    EXPECT_EQ(block.GetFloat("flareFadeOutEnd"), 7.0f);

    // A missing field keeps its default; a static element's "position" read
    // from a float has no X and Y.
    Reload("return { f = { Blocks = [ { className = \"CLensFlareElement\", size = 0.2 },"
           " { className = \"CLensFlareElementStatic\", position = 0.7 } ] } };");
    CLensFlareGraph& loaded = *GLensFlareManager.GetFlare(String("f"));
    EXPECT_EQ(Element(loaded, 0).m_glowStrength, 1.0f);
    const auto& fixed = static_cast<const CLensFlareElementStatic&>(Element(loaded, 1));
    EXPECT_EQ(fixed.m_position.x, 0.0f);
    EXPECT_EQ(fixed.m_position.y, 0.0f);
}

TEST_F(LensFlares, ReferencesHoldTheTexturesAndNeverGoBelowZero)
{
    Reload(kSample);
    CLensFlareGraph& graph = *GLensFlareManager.GetFlare(String("sample"));
    // Only the step from 0 to 1 loads textures and only the step from 1 to 0 lets them go. The
    // second AddRef therefore leaves the atlas at one reference.
    graph.AddRef();
    graph.AddRef();
    CTextureRes* atlas = Registered("atlas");
    CTextureRes* streak = Registered("streak");
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(graph.m_textureRes, atlas);
    EXPECT_EQ(Element(graph, 1).m_texture, streak);
    // The pointer stays null even though the graph has an atlas; the fallback to the atlas happens
    // when the part is gathered.
    EXPECT_EQ(Element(graph, 0).m_texture, nullptr) << "no custom texture";
    EXPECT_EQ(atlas->GetRefCount(), 1) << "loaded on the first reference only";

    graph.RemoveRef();
    EXPECT_EQ(graph.m_textureRes, atlas) << "one reference is left";
    graph.RemoveRef();
    EXPECT_EQ(graph.m_textureRes, nullptr);
    EXPECT_EQ(Element(graph, 1).m_texture, nullptr);
    // The resources stay registered at a count of 0 until TearDown, so these pointers can still be
    // read.
    EXPECT_EQ(atlas->GetRefCount(), 0);
    EXPECT_EQ(streak->GetRefCount(), 0);

    // A third release changes nothing, and the next reference loads again.
    graph.RemoveRef();
    // The count stops at 0. If it went to -1, the next AddRef would only bring it to 0 and miss
    // the step that loads the textures.
    EXPECT_EQ(graph.GetRefCount(), 0);
    graph.AddRef();
    EXPECT_EQ(graph.m_textureRes, atlas);
    graph.RemoveRef();
}

TEST_F(LensFlares, ReloadCarriesReferencesToTheNewDefinition)
{
    Reload(kSample);
    GLensFlareManager.GetFlare(String("sample"))->AddRef();
    Reload(kSample);
    // The graph has to be fetched again after a reload, because the name now leads to a new
    // object.
    CLensFlareGraph& fresh = *GLensFlareManager.GetFlare(String("sample"));
    EXPECT_EQ(fresh.GetRefCount(), 1);
    EXPECT_EQ(fresh.m_textureRes, Registered("atlas"));
    // The new graph holds one reference and the old one none. Had the old graph kept its own, the
    // count would be 2.
    EXPECT_EQ(Registered("atlas")->GetRefCount(), 1) << "the old graph's textures went with it";
    // The reference taken on the old graph is given back through the new one, which shows that it
    // was really carried over.
    fresh.RemoveRef();
    EXPECT_EQ(Registered("atlas")->GetRefCount(), 0);
}

TEST_F(LensFlares, GatherWritesTheInstanceAndAPartPerVisibleElement)
{
    Reload(kSample);
    CLensFlareGraph& graph = *GLensFlareManager.GetFlare(String("sample"));
    // Without a reference the graph has no textures, and the parts below could not carry the atlas
    // and streak indices.
    graph.AddRef();
    const Vec3 light = {1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(graph.TryGather(light));
    // Gather returns the index of the instance it added: 0 here, then 1 through the manager, which
    // appends to the same list.
    EXPECT_EQ(graph.Gather("sample", light, 0.5f, false), 0);
    EXPECT_EQ(GLensFlareManager.Gather(graph, "sample", light, 0.25f, true), 1);

    ASSERT_EQ(List().m_lensFlares.Count(), 2u);
    const CLensFlareObject& instance = List().m_lensFlares[0];
    EXPECT_EQ(instance.m_position.z, 3.0f);
    EXPECT_EQ(instance.m_intensity, 0.5f);
    EXPECT_EQ(instance.m_length, 1.5f);
    EXPECT_EQ(instance.m_layoutWidth, 2u);
    EXPECT_EQ(instance.m_layoutHeight, 1u) << "layoutHeight 0 is gathered as 1";
    EXPECT_FALSE(instance.m_directional);
    EXPECT_TRUE(List().m_lensFlares[1].m_directional);
    // The second factor starts at 1: the sun's lens flare, which no flare's
    // occlusion result drives, shows at its intensity.
    EXPECT_EQ(List().m_lensFlares[1].m_intensityFactor, 1.0f);

    // glowSource wins over useGlow; each list holds one part per instance.
    ASSERT_EQ(List().m_lensFlarePartsGlowSource.Count(), 2u);
    // Two gathers of three elements give six parts, two in each list: the glow source, the glow
    // user and the plain overlay element.
    ASSERT_EQ(List().m_lensFlarePartsGlowMask.Count(), 2u);
    ASSERT_EQ(List().m_lensFlarePartsOverlay.Count(), 2u);
    const CLensFlarePart& source = List().m_lensFlarePartsGlowSource[0];
    EXPECT_EQ(source.m_texture, Registered("atlas")->GetRenderObjectIndex());
    EXPECT_EQ(source.m_imageIndex, 1u);
    // The colour is multiplied by glowStrength 3 but not by the instance's intensity of 0.5, which
    // is stored with the instance alone.
    EXPECT_EQ(source.m_color[0], 3.0f);
    // A part finds its flare by this index into m_lensFlares, so the part from the second gather
    // holds 1.
    EXPECT_EQ(List().m_lensFlarePartsGlowSource[1].m_instance, 1u);

    const CLensFlarePart& user = List().m_lensFlarePartsGlowMask[0];
    EXPECT_EQ(user.m_texture, Registered("streak")->GetRenderObjectIndex());
    // Each channel is colour times glowStrength: 0.5, 0.25 and 1.0 times 2 give 1, 0.5 and 2.
    EXPECT_EQ(user.m_color[0], 1.0f) << "glowStrength 2 doubles the colour";
    EXPECT_EQ(user.m_color[1], 0.5f);
    EXPECT_EQ(user.m_color[2], 2.0f);
    EXPECT_EQ(user.m_kind, 0u);
    EXPECT_EQ(user.m_position[0], -0.5f);
    // Comparing the whole value also shows that no other flag is set. The static element below has
    // no texture of its own and so lacks the custom-texture flag.
    EXPECT_EQ(user.m_flags, CLensFlareElementBase::FLAG_ROTATE | CLensFlareElementBase::FLAG_CUSTOM_TEXTURE);

    const CLensFlarePart& fixed = List().m_lensFlarePartsOverlay[0];
    // Kind 1 marks a static element, whose position uses both X and Y; kind 0 above is placed by a
    // single value.
    EXPECT_EQ(fixed.m_kind, 1u);
    EXPECT_EQ(fixed.m_position[0], 0.25f);
    EXPECT_EQ(fixed.m_position[1], -0.5f);
    EXPECT_EQ(fixed.m_refFlarePosition[0], 1.0f);
    EXPECT_EQ(fixed.m_flareDistance, 2.0f);
    EXPECT_EQ(fixed.m_flags, CLensFlareElementBase::FLAG_POSITION_MODIFIER);
    graph.RemoveRef();
}

TEST_F(LensFlares, AnElementFadesWithTheCameraDistance)
{
    // A world without a camera leaves the eye at the origin, so a light on the
    // X axis lies at its x from the camera.
    CTestWorld world;
    CLensFlareGraph graph;
    auto* element = new CLensFlareElement();
    // Fading is switched on here, with begin and end left at their defaults. The cases below
    // follow from a fade between 5 and 7.
    element->m_useFlareFadeOut = true;
    element->m_color = {2.0f, 2.0f, 2.0f};
    graph.m_blocks.PushBack(element);
    const struct
    {
        float m_distance;
        bool m_visible;
        // The fade is linear from 1 at 5 to 0 at 7 and multiplies the colour of 2. At 6 it is (7 -
        // 6) / (7 - 5) = 0.5, giving 1.0; at 6.5 it is 0.25, giving 0.5. At exactly 7 the element
        // no longer counts as visible.
        float m_color;
    } cases[] = {{0.0f, true, 2.0f}, {5.0f, true, 2.0f},  {6.0f, true, 1.0f},
                 {6.5f, true, 0.5f}, {7.0f, false, 0.0f}, {9.0f, false, 0.0f}};
    for (const auto& c : cases)
    {
        const Vec3 light = {c.m_distance, 0.0f, 0.0f};
        EXPECT_EQ(element->IsElementVisilble(light), c.m_visible) << c.m_distance;
        EXPECT_EQ(graph.TryGather(light), c.m_visible) << c.m_distance;
        CLensFlarePart part{};
        // The element's own Gather does not depend on visibility: past the end it still fills the
        // part, with a colour of 0. Leaving unseen elements out is up to the graph.
        element->Gather(part, light, 0);
        EXPECT_FLOAT_EQ(part.m_color[0], c.m_color) << c.m_distance;
        // The graph's gather tests and fades its elements the same way.
        List().m_lensFlarePartsOverlay.Clear();
        graph.Gather("faded", light, 1.0f, false);
        ASSERT_EQ(List().m_lensFlarePartsOverlay.Count(), c.m_visible ? 1u : 0u) << c.m_distance;
        if (c.m_visible)
        {
            EXPECT_FLOAT_EQ(List().m_lensFlarePartsOverlay[0].m_color[0], c.m_color) << c.m_distance;
        }
        // The flares' one-walk gather adds the instance only when an element is seen.
        const uint32_t instances = List().m_lensFlares.Count();
        // The result is the index of the new instance, equal to the count before the call, or -1
        // when no element is seen and nothing is added.
        EXPECT_EQ(graph.GatherIfSeen(light, 1.0f, false), c.m_visible ? static_cast<int>(instances) : -1)
            << c.m_distance;
        EXPECT_EQ(List().m_lensFlares.Count(), instances + (c.m_visible ? 1u : 0u)) << c.m_distance;
        // The overlay list was cleared before Gather, so a visible element is in it twice, once
        // from Gather and once from GatherIfSeen.
        EXPECT_EQ(List().m_lensFlarePartsOverlay.Count(), c.m_visible ? 2u : 0u) << c.m_distance;
    }

    // An empty span is a step at begin.
    element->m_flareFadeOutEnd = element->m_flareFadeOutBegin;
    // With begin and end both at 5 there is no span to divide by, so the fade is 1 at distance 4
    // and 0 at distance 6.
    EXPECT_EQ(element->CalcFadeOut({4.0f, 0.0f, 0.0f}), 1.0f);
    EXPECT_EQ(element->CalcFadeOut({6.0f, 0.0f, 0.0f}), 0.0f);
    EXPECT_FALSE(element->IsElementVisilble({6.0f, 0.0f, 0.0f}));

    // Other elements are always seen; a plain one's part sits at (0, 0).
    CLensFlareElementBase plain;
    CLensFlarePart part{};
    // The 9s stand for leftovers in a reused part: Gather has to overwrite position and kind
    // itself, not rely on zeroed memory.
    part.m_position[0] = 9.0f;
    part.m_kind = 9;
    plain.Gather(part, {100.0f, 0.0f, 0.0f}, 7);
    EXPECT_TRUE(plain.IsElementVisilble({100.0f, 0.0f, 0.0f}));
    EXPECT_EQ(part.m_kind, 0u);
    EXPECT_EQ(part.m_position[0], 0.0f);
    EXPECT_EQ(part.m_texture, 7) << "the atlas";

    // A graph gathers a plain element through the element's own answers.
    CLensFlareGraph plainGraph;
    plainGraph.m_blocks.PushBack(new CLensFlareElementBase());
    List().m_lensFlarePartsOverlay.Clear();
    // At distance 100 a fading element would be long gone; the base element has no fade and is
    // still gathered, so the index is not -1.
    const int index = plainGraph.GatherIfSeen({100.0f, 0.0f, 0.0f}, 1.0f, false);
    ASSERT_EQ(List().m_lensFlarePartsOverlay.Count(), 1u);
    EXPECT_EQ(List().m_lensFlarePartsOverlay[0].m_instance, static_cast<uint32_t>(index));
    EXPECT_EQ(List().m_lensFlarePartsOverlay[0].m_size, 0.1f);
    EXPECT_EQ(List().m_lensFlarePartsOverlay[0].m_kind, 0u);
}

TEST_F(LensFlares, TextureNamesLabelsAndDeletion)
{
    Reload("return { twice = { Blocks = [ { className = \"CLensFlareElement\", customTexture = \"fx/ring.dds\" },"
           " { className = \"CLensFlareElement\" },"
           " { className = \"CLensFlareElementStatic\", customTexture = \"fx/ring.dds\" } ] },"
           " other = { Blocks = [] } };");
    const auto names = [](const char* name)
    {
        std::vector<std::string> texts;
        for (const String& text : GLensFlareManager.GetLensFlareTextureNames(name))
            texts.emplace_back(text.c_str());
        return texts;
    };
    // The element without a custom texture adds no entry, and the texture used twice is listed
    // twice. Names come without folder and extension.
    EXPECT_EQ(names("twice"), (std::vector<std::string>{"ring", "ring"}));
    EXPECT_TRUE(names("unknown").empty());
    EXPECT_TRUE(names(nullptr).empty());

    CLensFlareGraph& graph = *GLensFlareManager.GetFlare(String("twice"));
    // The label shows the position to two decimals, then the custom texture's name, or the image
    // index if there is none.
    EXPECT_STREQ(graph.m_blocks[0]->GetLabel().c_str(), "Pos 0.10 Image ring");
    EXPECT_STREQ(graph.m_blocks[1]->GetLabel().c_str(), "Pos 0.10 Image 0");
    EXPECT_STREQ(graph.m_blocks[2]->GetLabel().c_str(), "Static [0.00, 0.00] Image ring");
    // The label is built from the current fields on each call, so clearing the texture switches it
    // to the image index at once.
    static_cast<CLensFlareElementBase*>(graph.m_blocks[2])->m_customTexture = String();
    EXPECT_STREQ(graph.m_blocks[2]->GetLabel().c_str(), "Static [0.00, 0.00] Image 0");

    const std::vector<std::string> before = Names();
    GLensFlareManager.DeleteFlare(String("missing"));
    EXPECT_EQ(Names(), before);
    // The graph reference above belongs to the definition removed here, so nothing after this line
    // may read through it.
    GLensFlareManager.DeleteFlare(String("twice"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"other"}));
    EXPECT_EQ(GLensFlareManager.GetFlare(String("twice")), nullptr);
}

TEST_F(LensFlares, SaveAllWritesAFileThatLoadsTheSameDefinitions)
{
    Reload(kSample);
    const auto stored = []
    {
        // Each call writes into a table of its own, so the copy taken before saving is untouched
        // by later reloads.
        CScriptObject table = CScriptObject::CreateTable();
        CObjectSerializerScript writer(table);
        GLensFlareManager.GetFlare(String("sample"))->Serialize(writer);
        return table;
    };
    const CScriptObject first = stored();
    GLensFlareManager.SaveAll();
    EXPECT_EQ(Logged(LOG_ERROR), std::vector<std::string>{}) << ::testing::PrintToString(m_recorder.Texts());
    // ReloadFile is needed here; Reload(kSample) would overwrite the file that SaveAll has just
    // written.
    EXPECT_EQ(ReloadFile(), std::vector<std::string>{});
    // Reload ran the written file, not the test's text.
    ASSERT_EQ(Names(), (std::vector<std::string>{"sample"}));
    // The two tables are different objects, so they are compared by content, nested blocks
    // included.
    EXPECT_TRUE(stored().IsDeepEqual(first));

    // The replacement returns false for any input, which forces the failing path. It has to come
    // after the successful save, as it stays in place for the rest of the test.
    ASSERT_TRUE(GSquirrel.RunCode("::q_Common.TextSerialize <- function(t, p, h) { return false; }"));
    m_recorder.m_messages.clear();
    GLensFlareManager.SaveAll();
    EXPECT_EQ(Logged(LOG_ERROR), (std::vector<std::string>{"CLensFlareManager: SaveAll error\n"}));
    // A failed save leaves the definitions in memory as they were.
    EXPECT_EQ(Names(), (std::vector<std::string>{"sample"}));
}

} // namespace
