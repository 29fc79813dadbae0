// Texture resources over the renderer's texture table: what each kind of
// name resolves to, the objects they take and release, animated textures
// read from their descriptions and ticked into pre-draw commands, and the
// UI's image description taken from a texture's object.
#include "engine/render/RenderStandIn.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/resource/UIImageInfo.h"
#include "platform/steam/UsersSteamStandIn.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
class TextureRes : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        AddTexture("generic", "data/textures/generic.dds");
    }

    void TearDown() override
    {
        GRender.ProcessPreDrawCmds();
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }

    // The pre-draw commands posted since the last call, as (command, first
    // slot, second slot); the pipe is emptied.
    static std::vector<std::vector<unsigned>> TakePreDrawCmds()
    {
        std::vector<std::vector<unsigned>> commands;
        CPipe& pipe = GRender.GetPreDrawCmds();
        unsigned command = 0;
        while (pipe.BeginReadingMessage(&command))
        {
            uint16_t slots[2] = {};
            pipe.Read(slots, sizeof(slots));
            pipe.EndReadingMessage();
            commands.push_back({command, slots[0], slots[1]});
        }
        pipe.Reset();
        return commands;
    }

    static const CTextureObject* ObjectOf(const CTextureRes* texture)
    {
        return GRender.FindTextureObject(texture->GetRenderObjectIndex());
    }

    // An animated texture "name" whose description holds the text.
    void AddAnimation(const std::string& name, const std::string& description)
    {
        AddTexture(name, "data/textures/" + name + ".anim", false);
        AddFile("data\\textures\\" + name + ".anim", description);
    }
};

TEST_F(TextureRes, RenderTargetNamesNeedNoFile)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"#rtvurivirutarget", 23},
        {"#rtvurivirutext", 24},
    };
    for (const auto& [name, target] : cases)
    {
        CTextureRes* texture = GTexRes.GetRes(String(name), 0);
        ASSERT_FALSE(GTexRes.IsDefaultRes(texture)) << name;
        EXPECT_EQ(texture->GetRenderTarget(), target);
        const CTextureObject* object = ObjectOf(texture);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->m_renderTarget, target);
        EXPECT_STREQ(object->m_path.c_str(), name);
        texture->RemoveRef(0);
    }
}

TEST_F(TextureRes, ProfileNamesTakeTheUserImageOfTheirHandle)
{
    GUsers.SetPlatformImage(123, 4, 2, std::vector<uint8_t>(4 * 2 * 4, 7));
    CTextureRes* avatar = GTexRes.GetRes(String("123.profile"), 0);
    ASSERT_FALSE(GTexRes.IsDefaultRes(avatar));
    EXPECT_EQ(avatar->GetUserImageHandle(), 123);
    const CTextureObject* object = ObjectOf(avatar);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_userImageHandle, 123);
    EXPECT_EQ(avatar->GetWidth(), 4u);
    EXPECT_EQ(avatar->GetHeight(), 2u);
    void* pixels = nullptr;
    unsigned size = 0;
    EXPECT_TRUE(GUsers.GetHandleData(123, pixels, size)) << "the handle was acquired";
    EXPECT_EQ(size, 32u);
    avatar->RemoveRef(0);

    for (const char* name : {"abc.profile", "-1.profile"})
        EXPECT_TRUE(GTexRes.IsDefaultRes(GTexRes.GetRes(String(name), 0))) << name;
    GUsers.ReleaseHandle(123);
    GUsers.RemovePlatformImage(123);
}

TEST_F(TextureRes, AFileTextureTakesAnObjectOnItsFirstReferenceAndFreesItOnItsLast)
{
    AddTexture("rock", "data/textures/rock.dds");
    CTextureRes* rock = GTexRes.GetRes(String("rock"), 0);
    ASSERT_FALSE(GTexRes.IsDefaultRes(rock));
    const uint16_t slot = rock->GetRenderObjectIndex();
    const CTextureObject* object = ObjectOf(rock);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->m_path.c_str(), "data\\textures\\rock.dds");
    EXPECT_FALSE(object->IsRenderTarget());
    EXPECT_FALSE(rock->IsAnimated());
    EXPECT_FALSE(rock->IsAutoTickable());
    // Until the loader reads the file the renderer describes a placeholder.
    EXPECT_EQ(rock->GetWidth(), 512u);
    EXPECT_EQ(rock->GetHeight(), 256u);
    EXPECT_EQ(rock->GetType(), 2u);
    EXPECT_FALSE(rock->IsAlphaOnly());

    rock->RemoveRef(0);
    EXPECT_FALSE(GRender.FindTextureObject(slot)->m_flags.IsInUse());
    // The next texture takes the freed slot.
    CTextureRes* again = GTexRes.GetRes(String("generic"), 0);
    EXPECT_EQ(again->GetRenderObjectIndex(), slot);
    again->RemoveRef(0);
}

TEST_F(TextureRes, AFileGoneBeforeTheFirstReferenceIsReportedAndGetsNoObject)
{
    AddTexture("gone", "data/textures/gone.dds");
    CTextureRes* texture = GTexRes.Create(CProbeRes::MakePath("gone"));
    ASSERT_NE(texture, nullptr);
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String("gone"));
    texture->AddRef(false, 0);
    EXPECT_EQ(texture->GetRenderObjectIndex(), 0);
    EXPECT_EQ(texture->GetWidth(), 0u);
    EXPECT_EQ(Logged(LOG_ERROR), std::vector<std::string>{"Texture 'gone' missing?"});
    texture->RemoveRef(0);
    delete texture;
}

TEST_F(TextureRes, FramesInOrderFollowTheGameTimeAtTheDescribedSpeed)
{
    for (const char* name : {"a", "b", "c"})
        AddTexture(name, std::string("data/textures/") + name + ".dds");
    AddAnimation("fire", "# flames\n[Other]\nFrames = \"c\"\n[Main]\nFrames = \"a b c\"\nSpeed = 2\n");
    CTextureRes* fire = GTexRes.GetRes(String("fire"), 0);
    ASSERT_TRUE(fire->IsAnimated());
    ASSERT_EQ(fire->GetFrameCount(), 3);
    EXPECT_TRUE(fire->IsAutoTickable());
    EXPECT_EQ(GTexRes.GetAutoTickList().Count(), 1u);
    EXPECT_TRUE(ObjectOf(fire)->m_animated);
    const uint16_t self = fire->GetRenderObjectIndex();
    unsigned frameSlots[3];
    for (uint16_t i = 0; i < 3; ++i)
        frameSlots[i] = fire->GetFrame(i)->GetRenderObjectIndex();

    const std::pair<float, unsigned> cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.99f, 1},
                                                {1.0f, 2}, {1.49f, 2}, {1.5f, 0}, {7.6f, 0}};
    for (const auto& [time, frame] : cases)
    {
        fire->Tick(time);
        const auto commands = TakePreDrawCmds();
        ASSERT_EQ(commands.size(), 1u) << time;
        EXPECT_EQ(commands[0], (std::vector<unsigned>{17, self, frameSlots[frame]})) << time;
    }

    // The renderer shows the frame's image in the animated texture's place.
    GLTexture* image = reinterpret_cast<GLTexture*>(0x4000);
    GRender.FindTextureObject(frameSlots[1])->m_view = image;
    fire->Tick(0.5f);
    GRender.ProcessPreDrawCmds();
    EXPECT_EQ(ObjectOf(fire)->m_view, image);
    fire->RemoveRef(0);
}

TEST_F(TextureRes, RandomFramesChangeOnlyWhenTheStepChanges)
{
    for (const char* name : {"a", "b", "c", "d"})
        AddTexture(name, std::string("data/textures/") + name + ".dds");
    AddAnimation("spark", "[Main]\nFrames = \"a b c d\"\nSpeed = 1\nMode = 1\n");
    CTextureRes* spark = GTexRes.GetRes(String("spark"), 0);
    ASSERT_EQ(spark->GetMode(), 1u);
    std::srand(5);
    for (int step = 1; step < 40; ++step)
    {
        std::vector<unsigned> shown;
        for (float within : {0.0f, 0.3f, 0.9f})
        {
            spark->Tick(float(step) + within);
            const auto commands = TakePreDrawCmds();
            ASSERT_EQ(commands.size(), 1u);
            shown.push_back(commands[0][2]);
        }
        EXPECT_EQ(shown[0], shown[1]) << step;
        EXPECT_EQ(shown[0], shown[2]) << step;
    }
    spark->RemoveRef(0);
}

TEST_F(TextureRes, DescriptionValuesThatDoNotReadKeepTheirDefaults)
{
    AddTexture("a", "data/textures/a.dds");
    struct SCase
    {
        const char* description;
        uint16_t frames;
        float speed;
        uint32_t mode;
    };
    const SCase cases[] = {
        {"[Main]\nFrames = \"a a\"\nSpeed = fast\nMode = random\n", 2, 1.0f, 0},
        {"[Main]\nFrames = \"a\"\nSpeed = 0.5\nMode = 3\n", 1, 0.5f, 3},
        {"[Main]\nSpeed = 4\n", 0, 4.0f, 0},       // no frames: not animated
        {"[Other]\nFrames = \"a\"\n", 0, 1.0f, 0}, // no Main section
        {"[Main]\nFrames = \"\"\n", 0, 1.0f, 0},
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        const std::string name = "anim" + std::to_string(n++);
        AddAnimation(name, c.description);
        CTextureRes* texture = GTexRes.GetRes(String(name.c_str()), 0);
        EXPECT_EQ(texture->GetFrameCount(), c.frames) << c.description;
        EXPECT_EQ(texture->GetSpeed(), c.speed) << c.description;
        EXPECT_EQ(texture->GetMode(), c.mode) << c.description;
        EXPECT_EQ(texture->IsAutoTickable(), c.frames != 0) << c.description;
        EXPECT_EQ(ObjectOf(texture)->m_animated, c.frames != 0) << c.description;
        texture->Tick(3.0f);
        EXPECT_EQ(TakePreDrawCmds().size(), c.frames != 0 ? 1u : 0u) << c.description;
        texture->RemoveRef(0);
    }
}

TEST_F(TextureRes, ReleasingAnAnimationReleasesItsFramesAndAReferenceReadsItAgain)
{
    AddTexture("a", "data/textures/a.dds");
    AddTexture("b", "data/textures/b.dds");
    AddAnimation("glow", "[Main]\nFrames = \"a b\"\n");
    CTextureRes* glow = GTexRes.GetRes(String("glow"), 0);
    CTextureRes* a = glow->GetFrame(0);
    const uint16_t aSlot = a->GetRenderObjectIndex();
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(glow->GetDependencies().Count(), 2u);

    glow->RemoveRef(0);
    EXPECT_EQ(glow->GetFrameCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_FALSE(GRender.FindTextureObject(aSlot)->m_flags.IsInUse());
    glow->Tick(1.0f);
    EXPECT_TRUE(TakePreDrawCmds().empty());

    AddFile("data\\textures\\glow.anim", "[Main]\nFrames = \"b b a\"\n");
    EXPECT_EQ(GTexRes.GetRes(String("glow"), 0), glow);
    EXPECT_EQ(glow->GetFrameCount(), 3);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(glow->GetFrame(0)->GetRefCount(), 2);
    glow->RemoveRef(0);
}

TEST_F(TextureRes, FramesNamingNoFileShowTheGenericTexture)
{
    AddAnimation("odd", "[Main]\nFrames = \"nothing\"\n");
    CTextureRes* odd = GTexRes.GetRes(String("odd"), 0);
    ASSERT_EQ(odd->GetFrameCount(), 1);
    EXPECT_TRUE(GTexRes.IsDefaultRes(odd->GetFrame(0)));
    odd->RemoveRef(0);
}

// A negative speed plays the frames backwards instead of indexing before
// the first one.
TEST_F(TextureRes, ANegativeSpeedPlaysBackwards)
{
    for (const char* name : {"a", "b", "c"})
        AddTexture(name, std::string("data/textures/") + name + ".dds");
    AddAnimation("back", "[Main]\nFrames = \"a b c\"\nSpeed = -1\n");
    CTextureRes* back = GTexRes.GetRes(String("back"), 0);
    const std::pair<float, uint16_t> cases[] = {{0.0f, 0}, {0.5f, 2}, {1.5f, 1}, {2.5f, 0}};
    for (const auto& [time, frame] : cases)
    {
        back->Tick(time);
        const auto commands = TakePreDrawCmds();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0][2], back->GetFrame(frame)->GetRenderObjectIndex()) << time;
    }
    back->RemoveRef(0);
}

// A description that names itself among its frames, directly or through
// another description, gets the generic texture for that frame instead of
// being read again until the stack runs out.
TEST_F(TextureRes, ADescriptionContainingItselfGetsTheGenericFrame)
{
    AddTexture("a", "data/textures/a.dds");
    AddAnimation("loop", "[Main]\nFrames = \"a Loop\"\n");
    AddAnimation("ping", "[Main]\nFrames = \"pong\"\n");
    AddAnimation("pong", "[Main]\nFrames = \"a ping\"\n");
    CTextureRes* loop = GTexRes.GetRes(String("loop"), 0);
    ASSERT_EQ(loop->GetFrameCount(), 2);
    EXPECT_FALSE(GTexRes.IsDefaultRes(loop->GetFrame(0)));
    EXPECT_TRUE(GTexRes.IsDefaultRes(loop->GetFrame(1)));

    CTextureRes* ping = GTexRes.GetRes(String("ping"), 0);
    ASSERT_EQ(ping->GetFrameCount(), 1);
    CTextureRes* pong = ping->GetFrame(0);
    ASSERT_EQ(pong->GetFrameCount(), 2);
    EXPECT_TRUE(GTexRes.IsDefaultRes(pong->GetFrame(1)));
    EXPECT_EQ(Logged(LOG_ERROR),
              (std::vector<std::string>{"Texture 'loop': frame 'Loop' contains the texture itself\n",
                                        "Texture 'pong': frame 'ping' contains the texture itself\n"}));
    loop->RemoveRef(0);
    ping->RemoveRef(0);
}

TEST_F(TextureRes, UIImageInfoTakesTheTextureSizeWithAnOptionalHalfTexelInset)
{
    AddTexture("panel", "data/textures/panel.dds");
    CTextureRes* panel = GTexRes.GetRes(String("panel"), 0);
    CTextureObject* object = GRender.FindTextureObject(panel->GetRenderObjectIndex());
    object->m_textureInfo.width = 64;
    object->m_textureInfo.height = 32;

    const CUIImageInfo inset(panel);
    EXPECT_EQ(inset.m_texture, panel);
    EXPECT_EQ(inset.m_size, Vec2(64.0f, 32.0f));
    EXPECT_EQ(inset.m_uvMin, Vec2(0.5f / 64, 0.5f / 32));
    EXPECT_EQ(inset.m_uvMax, Vec2(1.0f - 0.5f / 64, 1.0f - 0.5f / 32));
    EXPECT_FALSE(inset.m_flag);

    CUIImageInfo whole(panel, Vec2(1, 1), Vec2(0.25f, 0.25f), Vec2(0.5f, 0.5f), true);
    EXPECT_TRUE(whole.m_flag);
    whole.Set(panel, false);
    EXPECT_EQ(whole.m_size, Vec2(64.0f, 32.0f));
    EXPECT_EQ(whole.m_uvMin, Vec2(0.0f, 0.0f));
    EXPECT_EQ(whole.m_uvMax, Vec2(1.0f, 1.0f));
    EXPECT_FALSE(whole.m_flag);
    panel->RemoveRef(0);
}
} // namespace
