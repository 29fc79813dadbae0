// Texture resources over the render side: what each kind of name resolves
// to, the objects they ask for and release, their description read back from
// the render side, animated textures read from their descriptions and ticked
// into the frames their objects show, and the UI's image description taken
// from a texture's size.
#include "engine/resource/GPUFormat.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/resource/UIImageInfo.h"
#include "platform/steam/UsersSteam.h"
#include "tests/support/TestUserService.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Runs the texture manager against the fake render side m_render, which records the objects asked
// for, the slots released and the frames shown. Tests write m_textureInfo to choose what it
// describes for a slot. The "generic" texture added in SetUp is the one that names which don't
// resolve fall back to.
class TextureRes : public TFakeRenderTest<CResourceTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        AddTexture("generic", "data/textures/generic.dds");
    }

    void TearDown() override
    {
        // The reverse of SetUp: the manager shuts down before the base takes away what lies
        // beneath it.
        GTexRes.Shutdown();
        TFakeRenderTest::TearDown();
    }

    // The frames shown since the last call, as (slot, frame slot).
    std::vector<std::pair<uint16_t, uint16_t>> TakeFrames() { return std::exchange(m_render.m_framesShown, {}); }

    // The object the texture asked for, as asked; null without one.
    const CFakeResourceRender::STextureCall* ObjectOf(const CTextureRes* texture) const
    {
        for (const CFakeResourceRender::STextureCall& call : m_render.m_texturesCreated)
        {
            // Slot 0 means "no object", so it must not match a texture that has none. The pointer
            // returned leads into the fake's own list; use it before asking for another texture.
            if (call.m_slot != 0 && call.m_slot == texture->GetRenderObjectIndex())
                return &call;
        }
        return nullptr;
    }

    // The list of released slots is not cleared between checks, so this tells whether the slot was
    // released at some point in the test, not how often.
    bool Released(uint16_t slot) const
    {
        return std::find(m_render.m_texturesReleased.begin(), m_render.m_texturesReleased.end(), slot) !=
               m_render.m_texturesReleased.end();
    }

    // An animated texture "name" whose description holds the text.
    void AddAnimation(const std::string& name, const std::string& description)
    {
        AddTexture(name, "data/textures/" + name + ".anim", false);
        // The same file as above with backslashes, the form in which the render side is given the
        // path. Adding a file again under this path replaces the description.
        AddFile("data\\textures\\" + name + ".anim", description);
    }
};

TEST_F(TextureRes, RenderTargetNamesNeedNoFile)
{
    // No AddTexture for these names: each stands for a fixed render target number, and the object
    // gets the name itself as its path.
    const std::pair<const char*, uint32_t> cases[] = {
        {"#rtvurivirutarget", 23},
        {"#rtvurivirutext", 24},
    };
    for (const auto& [name, target] : cases)
    {
        CTextureRes* texture = GTexRes.GetRes(String(name), 0);
        ASSERT_FALSE(GTexRes.IsDefaultRes(texture)) << name;
        EXPECT_EQ(texture->GetRenderTarget(), target);
        const auto* object = ObjectOf(texture);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->m_path, name);
        EXPECT_EQ(object->m_name, name);
        EXPECT_EQ(object->m_userImageHandle, -1);
        EXPECT_FALSE(object->m_animated);
        texture->RemoveRef(0);
    }
}

TEST_F(TextureRes, ProfileNamesTakeTheUserImageOfTheirHandle)
{
    const CTestUserService avatars;
    ASSERT_TRUE(avatars.IsStarted());
    // A 64 x 64 avatar file, as the service's avatars are.
    std::vector<uint8_t> image(64 * 64 * 4);
    // A row is 256 bytes, and 251 does not divide it, so rows differ: byte 0 is 0 but byte 256 is
    // 5. Shifted or swapped rows would fail the memcmp.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i % 251);
    ASSERT_TRUE(avatars.Add(123, 64, 64, image));
    // The part before ".profile" is read as the number of the user image handle.
    CTextureRes* avatar = GTexRes.GetRes(String("123.profile"), 0);
    ASSERT_FALSE(GTexRes.IsDefaultRes(avatar));
    EXPECT_EQ(avatar->GetUserImageHandle(), 123);
    const auto* object = ObjectOf(avatar);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_userImageHandle, 123);
    EXPECT_EQ(object->m_path, "123.profile");
    EXPECT_FALSE(object->m_animated);
    void* pixels = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(GUsers.GetHandleData(123, pixels, size)) << "the handle was acquired";
    ASSERT_EQ(size, image.size());
    EXPECT_EQ(std::memcmp(pixels, image.data(), size), 0) << "the avatar file's pixels";
    avatar->RemoveRef(0);

    // "abc" is no number, and -1 is the value objects carry when they have no user image, so
    // neither can name a handle.
    for (const char* name : {"abc.profile", "-1.profile"})
        EXPECT_TRUE(GTexRes.IsDefaultRes(GTexRes.GetRes(String(name), 0))) << name;
    // GUsers is global, so the handle is given back here, while the test service still exists.
    GUsers.ReleaseHandle(123);
}

TEST_F(TextureRes, AFileTextureTakesAnObjectOnItsFirstReferenceAndFreesItOnItsLast)
{
    AddTexture("rock", "data/textures/rock.dds");
    CTextureRes* rock = GTexRes.GetRes(String("rock"), 0);
    ASSERT_FALSE(GTexRes.IsDefaultRes(rock));
    // Taken while the reference is held, since the slot is needed after the texture has given its
    // object up.
    const uint16_t slot = rock->GetRenderObjectIndex();
    const auto* object = ObjectOf(rock);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_path, "data\\textures\\rock.dds");
    EXPECT_EQ(object->m_name, "rock");
    EXPECT_EQ(object->m_userImageHandle, -1);
    EXPECT_FALSE(object->m_animated);
    EXPECT_EQ(rock->GetRenderTarget(), CTextureRes::NoRenderTarget);
    EXPECT_FALSE(rock->IsAnimated());
    EXPECT_FALSE(rock->IsAutoTickable());
    EXPECT_FALSE(Released(slot));

    rock->RemoveRef(0);
    EXPECT_TRUE(Released(slot));
    // Released only tells that the slot is in the list; the count also rules out a second release.
    EXPECT_EQ(std::count(m_render.m_texturesReleased.begin(), m_render.m_texturesReleased.end(), slot), 1);
}

// Size, kind and format are what the render side describes for the
// texture's object, and nothing while it has none.
TEST_F(TextureRes, TheDescriptionIsTheRenderSidesForTheObject)
{
    AddTexture("rock", "data/textures/rock.dds");
    CTextureRes* rock = GTexRes.GetRes(String("rock"), 0);
    ASSERT_NE(rock->GetRenderObjectIndex(), 0);
    // The object exists, but the fake has no description for its slot yet, so the getters return
    // zeros instead of failing.
    EXPECT_EQ(rock->GetWidth(), 0u);
    EXPECT_EQ(rock->GetHeight(), 0u);
    EXPECT_EQ(rock->GetType(), 0u);
    EXPECT_FALSE(rock->IsAlphaOnly());

    const struct
    {
        STextureInfo m_info;
        bool m_alphaOnly;
    } cases[] = {
        {{64, 32, 1, 7, 2, GPU_FORMAT_R8G8B8A8_UNORM, {0, 0}}, false},
        {{16, 16, 1, 1, 3, GPU_FORMAT_A8_UNORM, {0, 0}}, true},
        {{8, 4, 1, 1, 2, GPU_FORMAT_R8_UNORM, {0, 0}}, false}, // same data, but not marked alpha-only
    };
    for (const auto& c : cases)
    {
        // The description changes while the texture keeps its object, and the getters must follow:
        // the width goes from 64 to 16 to 8. A value stored at the first reference would fail on
        // the second case.
        m_render.m_textureInfo[rock->GetRenderObjectIndex()] = c.m_info;
        EXPECT_EQ(rock->GetWidth(), c.m_info.width);
        EXPECT_EQ(rock->GetHeight(), c.m_info.height);
        EXPECT_EQ(rock->GetType(), c.m_info.type);
        EXPECT_EQ(rock->IsAlphaOnly(), c.m_alphaOnly) << int(c.m_info.gpuFormat);
    }
    rock->RemoveRef(0);
}

TEST_F(TextureRes, AFileGoneBeforeTheFirstReferenceIsReportedAndGetsNoObject)
{
    AddTexture("gone", "data/textures/gone.dds");
    // Create returns a texture without a reference, which the test owns and deletes itself. The
    // name is erased only after that, so the texture is created normally and it is the first
    // AddRef that finds the file gone.
    CTextureRes* texture = GTexRes.Create(CProbeRes::MakePath("gone"));
    ASSERT_NE(texture, nullptr);
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String("gone"));
    texture->AddRef(false, 0);
    EXPECT_EQ(texture->GetRenderObjectIndex(), 0);
    EXPECT_TRUE(m_render.m_texturesCreated.empty());
    EXPECT_EQ(texture->GetWidth(), 0u);
    EXPECT_EQ(Logged(LOG_ERROR), std::vector<std::string>{"Texture 'gone' missing?"});
    // Dropping the last reference has to work for a texture that never got an object.
    texture->RemoveRef(0);
    delete texture;
}

TEST_F(TextureRes, FramesInOrderFollowTheGameTimeAtTheDescribedSpeed)
{
    for (const char* name : {"a", "b", "c"})
        AddTexture(name, std::string("data/textures/") + name + ".dds");
    // The comment line and the [Other] section must be skipped: taking Frames from [Other] would
    // give one frame, not three.
    AddAnimation("fire", "# flames\n[Other]\nFrames = \"c\"\n[Main]\nFrames = \"a b c\"\nSpeed = 2\n");
    CTextureRes* fire = GTexRes.GetRes(String("fire"), 0);
    ASSERT_TRUE(fire->IsAnimated());
    ASSERT_EQ(fire->GetFrameCount(), 3);
    EXPECT_TRUE(fire->IsAutoTickable());
    // Only "fire" is on the list; its frames are plain textures and need no ticks.
    EXPECT_EQ(GTexRes.GetAutoTickList().Count(), 1u);
    EXPECT_TRUE(ObjectOf(fire)->m_animated);
    EXPECT_EQ(ObjectOf(fire)->m_path, "data\\textures\\fire.anim");
    const uint16_t self = fire->GetRenderObjectIndex();
    uint16_t frameSlots[3];
    for (uint16_t i = 0; i < 3; ++i)
    {
        frameSlots[i] = fire->GetFrame(i)->GetRenderObjectIndex();
        ASSERT_NE(ObjectOf(fire->GetFrame(i)), nullptr) << i;
        EXPECT_FALSE(ObjectOf(fire->GetFrame(i))->m_animated) << i;
    }

    // The step is time * speed rounded down, and the frame is the step modulo the frame count. At
    // speed 2, 0.49 gives 0.98, step 0; 1.5 gives step 3, which wraps to frame 0; 7.6 gives 15.2,
    // step 15, again frame 0.
    const std::pair<float, unsigned> cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.99f, 1},
                                                {1.0f, 2}, {1.49f, 2}, {1.5f, 0}, {7.6f, 0}};
    for (const auto& [time, frame] : cases)
    {
        fire->Tick(time);
        const auto frames = TakeFrames();
        // Each Tick shows one frame, even if it is the frame already showing.
        ASSERT_EQ(frames.size(), 1u) << time;
        EXPECT_EQ(frames[0], std::make_pair(self, frameSlots[frame])) << time;
    }
    fire->RemoveRef(0);
}

TEST_F(TextureRes, RandomFramesChangeOnlyWhenTheStepChanges)
{
    for (const char* name : {"a", "b", "c", "d"})
        AddTexture(name, std::string("data/textures/") + name + ".dds");
    AddAnimation("spark", "[Main]\nFrames = \"a b c d\"\nSpeed = 1\nMode = 1\n");
    CTextureRes* spark = GTexRes.GetRes(String("spark"), 0);
    ASSERT_EQ(spark->GetMode(), 1u);
    // Fixes the sequence of std::rand, so that runs are repeatable.
    std::srand(5);
    for (int step = 1; step < 40; ++step)
    {
        std::vector<unsigned> shown;
        // At speed 1 the step is the whole part of the time, so 3.0, 3.3 and 3.9 share step 3 and
        // must show one frame. Two steps in a row may draw the same frame, so no change between
        // steps is demanded.
        for (float within : {0.0f, 0.3f, 0.9f})
        {
            spark->Tick(float(step) + within);
            const auto frames = TakeFrames();
            ASSERT_EQ(frames.size(), 1u);
            shown.push_back(frames[0].second);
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
    // A value that doesn't read falls back alone: "fast" gives speed 1 and "random" gives mode 0,
    // while the two frames beside them are kept. Listing "a" twice counts as two frames.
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
        // A new name for each case, so that no case meets a texture made for an earlier one.
        const std::string name = "anim" + std::to_string(n++);
        AddAnimation(name, c.description);
        CTextureRes* texture = GTexRes.GetRes(String(name.c_str()), 0);
        EXPECT_EQ(texture->GetFrameCount(), c.frames) << c.description;
        EXPECT_EQ(texture->GetSpeed(), c.speed) << c.description;
        EXPECT_EQ(texture->GetMode(), c.mode) << c.description;
        EXPECT_EQ(texture->IsAutoTickable(), c.frames != 0) << c.description;
        // Without frames the texture still gets its object, only not an animated one, and the Tick
        // below shows nothing.
        EXPECT_EQ(ObjectOf(texture)->m_animated, c.frames != 0) << c.description;
        texture->Tick(3.0f);
        EXPECT_EQ(TakeFrames().size(), c.frames != 0 ? 1u : 0u) << c.description;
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
    // Both slots are read before the release, to be looked up among the released ones afterwards.
    const uint16_t aSlot = a->GetRenderObjectIndex();
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(glow->GetDependencies().Count(), 2u);

    const uint16_t glowSlot = glow->GetRenderObjectIndex();
    glow->RemoveRef(0);
    EXPECT_EQ(glow->GetFrameCount(), 0);
    // The animation held the only reference to its frame, so releasing the animation frees the
    // frame's object too. The manager still keeps both textures, which is why the pointers stay
    // usable below.
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_TRUE(Released(aSlot));
    EXPECT_TRUE(Released(glowSlot));
    glow->Tick(1.0f);
    EXPECT_TRUE(TakeFrames().empty());

    // The description is read on the first reference, not kept from the last time: the same
    // texture object now has three frames. "b" is listed twice and so holds two references, "a"
    // one.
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
    // The unknown name still takes its place in the frame list, so the positions of other frames
    // would not move.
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
    // Steps round down, not towards zero, and wrap into the range: 0.5 gives -0.5, step -1, frame
    // 2; 1.5 gives step -2, frame 1; 2.5 gives step -3, frame 0. Rounding towards zero would show
    // frame 0 at 0.5.
    const std::pair<float, uint16_t> cases[] = {{0.0f, 0}, {0.5f, 2}, {1.5f, 1}, {2.5f, 0}};
    for (const auto& [time, frame] : cases)
    {
        back->Tick(time);
        const auto frames = TakeFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].second, back->GetFrame(frame)->GetRenderObjectIndex()) << time;
    }
    back->RemoveRef(0);
}

// A description that names itself among its frames, directly or through
// another description, gets the generic texture for that frame instead of
// being read again until the stack runs out.
TEST_F(TextureRes, ADescriptionContainingItselfGetsTheGenericFrame)
{
    AddTexture("a", "data/textures/a.dds");
    // "Loop" is spelled with a capital on purpose: the check has to see it as the same texture as
    // "loop".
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
    // "pong" is read while "ping" is still being read, so the circle closes inside "pong": its
    // second frame becomes the generic texture, while "ping" keeps the real "pong" as its frame.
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
    // The size has to be described before the image info is built, because it is taken from the
    // texture at that moment.
    m_render.m_textureInfo[panel->GetRenderObjectIndex()] = {64, 32, 1, 1, 2, GPU_FORMAT_R8G8B8A8_UNORM, {0, 0}};

    const CUIImageInfo inset(panel);
    EXPECT_EQ(inset.m_texture, panel);
    EXPECT_EQ(inset.m_size, Vec2(64.0f, 32.0f));
    // Half a texel is 0.5 / 64 = 0.0078125 across and 0.5 / 32 = 0.015625 down, taken off at both
    // ends. Only the UVs shrink; m_size stays the full 64 x 32.
    EXPECT_EQ(inset.m_uvMin, Vec2(0.5f / 64, 0.5f / 32));
    EXPECT_EQ(inset.m_uvMax, Vec2(1.0f - 0.5f / 64, 1.0f - 0.5f / 32));
    EXPECT_FALSE(inset.m_flag);

    // Each value differs from what Set must leave behind, so a field that Set fails to write shows
    // up. Passing false asks for no inset, and the flag is cleared as well.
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
