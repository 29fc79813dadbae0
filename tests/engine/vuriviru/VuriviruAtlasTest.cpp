// Atlas descriptions read over the fake render side, which gives the atlas
// textures their sizes: entry rectangles of both formats, the format's
// quirks, what stops reading, the manager's cache and lookups of names the
// atlas does not hold.

#include "core/base/Path.h"
#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/LooseTextures.h"
#include "tests/engine/vuriviru/RecordedVideo.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Gives the tests textures of chosen sizes and files that exist in memory, and takes both back
// afterwards, since the managers and the file system are global and shared by the tests.
class VuriviruAtlasRead : public TFakeRenderTest<::testing::Test>
{
protected:
    void TearDown() override
    {
        // The order goes from the users to what they use: cached atlases hold texture references,
        // so the atlas manager goes first, then the test's own textures, then the texture manager.
        // The base fixture with the render side comes last.
        GVuriviruManager.Shutdown();
        m_textures.Release();
        GTexRes.Shutdown();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        TFakeRenderTest::TearDown();
    }

    // The name has to be the one the reader asks for: an atlas of the .hat format looks for its
    // texture with a leading underscore, one of the .tai format without.
    CTextureRes* Texture(const char* name, uint32_t width, uint32_t height)
    {
        return m_textures.Add(m_render, name, width, height);
    }
    // An atlas description of that name under the data folder's textures.
    void Description(const char* name, const std::string& text)
    {
        // The name keeps its extension: tests ask the manager for the same name, and the extension
        // selects the format.
        AddFile((std::string(GFileSystem.GetDataFolder().c_str()) + "\\textures\\" + name).c_str(), text);
    }
    void AddFile(const std::string& path, const std::string& text)
    {
        GFileSystem.SetVirtualFile(String(path.c_str()), text.c_str(), static_cast<uint32_t>(text.size()));
        // Remembered so that TearDown can take the file out of the global file system. A path
        // written twice is listed twice.
        m_files.push_back(path);
    }

    CLooseTextures m_textures;
    std::vector<std::string> m_files;
};

// Returns void because ASSERT_NE needs that. A missing entry ends this helper before the pointer
// is used, while the calling test goes on with its next entry.
void ExpectEntry(const CVuriviruAtlas& atlas, const char* name, Vec2 uv, Vec2 uvSize, Vec2 pixels)
{
    SCOPED_TRACE(name);
    const CVuriviruAtlas::CAtlasEntry* entry = atlas.FindEntry(String(name));
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->m_uv.x, uv.x);
    EXPECT_FLOAT_EQ(entry->m_uv.y, uv.y);
    EXPECT_FLOAT_EQ(entry->m_uvSize.x, uvSize.x);
    EXPECT_FLOAT_EQ(entry->m_uvSize.y, uvSize.y);
    EXPECT_FLOAT_EQ(entry->m_pixelSize.x, pixels.x);
    EXPECT_FLOAT_EQ(entry->m_pixelSize.y, pixels.y);
}

TEST_F(VuriviruAtlasRead, HatEntriesArePixelRectanglesInsetByHalfATexel)
{
    CTextureRes* texture = Texture("_ui_atlas", 256, 128);
    // The first entry line names the texture, the later ones are tiles with x, y, width and height
    // in pixels. The comment, the blank line and the spaces around "button" have to be passed over
    // without a warning.
    Description("ui.hat", "# tiles\n"
                          "ui_atlas 0 Texture 0 0 0 0 x\n"
                          "\n"
                          "  button 1 Sprite 0 0 33 17 ui_atlas  \n"
                          "dot 2 Sprite 64 32 1 1 ui_atlas\n");
    // Created after the setup, so it collects what the reading itself logs.
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    const VuriviruAtlasPtr atlas = GVuriviruManager.GetAtlas(String("ui.hat"));
    EXPECT_TRUE(log.m_lines.empty());
    EXPECT_EQ(atlas->m_texture, texture);
    // The description says ui_atlas; the reader adds the underscore.
    EXPECT_EQ(std::string(atlas->m_textureName.c_str()), "_ui_atlas");
    EXPECT_TRUE(atlas->m_pixelEntries);
    // The 33 by 17 rectangle loses half a texel on each side: it runs from 0.5 to 32.5 across and
    // from 0.5 to 16.5 down, which leaves 32 by 16 pixels.
    ExpectEntry(*atlas, "button", Vec2(0.5f / 256, 0.5f / 128), Vec2(32.0f / 256, 16.0f / 128), Vec2(32, 16));
    // A one-pixel entry has no extent: it becomes one texel.
    ExpectEntry(*atlas, "dot", Vec2(64.5f / 256, 32.5f / 128), Vec2(1.0f / 256, 1.0f / 128), Vec2(1, 1));
}

TEST_F(VuriviruAtlasRead, TaiLinesAndTheirQuirks)
{
    Texture("hud", 64, 32);
    // Here the rectangle is given in texture coordinates: left 0.25, top 0.5, width 0.5 and height
    // 0.25 in the first line. Folder and extension are cut from both names, so gfx/ok.tga is found
    // as "ok" and hud.dds as "hud".
    Description("hud.tai", "gfx/ok.tga hud.dds, 0, 2D, 0.25, 0.5, 0, 0.5, 0.25\n"
                           "thin.tga hud.dds, 0, 2D, 0.1, 0.2, 0, 0, 0.25\n"
                           "short.tga hud.dds, 0, 2D, 0.3\n"
                           "nocomma.tga hud.ddsx 0, 2D, 0.75, 0, 0, 0.25, 0.25\n"
                           ".tga hud.dds, 0, 2D, 0.5, 0.5, 0, 0.25, 0.25\n");
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    const VuriviruAtlasPtr atlas = GVuriviruManager.GetAtlas(String("hud.tai"));
    EXPECT_TRUE(log.m_lines.empty());
    EXPECT_FALSE(atlas->m_pixelEntries);
    EXPECT_EQ(std::string(atlas->m_textureName.c_str()), "hud");
    // The pixel size is the extent times the texture's size: 0.5 * 64 = 32 and 0.25 * 32 = 8. No
    // half texel is taken off in this format.
    ExpectEntry(*atlas, "ok", Vec2(0.25f, 0.5f), Vec2(0.5f, 0.25f), Vec2(32, 8));
    // Width 0 is one texel wide.
    ExpectEntry(*atlas, "thin", Vec2(0.1f, 0.2f), Vec2(1.0f / 64, 0.25f), Vec2(1, 8));
    // Fields the line does not give read 0.
    ExpectEntry(*atlas, "short", Vec2(0.3f, 0.0f), Vec2(1.0f / 64, 1.0f / 32), Vec2(1, 1));
    // Without its comma the texture field loses its last real character,
    // which here leaves the same texture name.
    ExpectEntry(*atlas, "nocomma", Vec2(0.75f, 0.0f), Vec2(0.25f, 0.25f), Vec2(16, 8));
    // A name that is only an extension names nothing: no entry of an empty
    // name.
    EXPECT_EQ(atlas->m_entries.Find(String()), nullptr);
    // Five lines, four entries: the line whose name is a bare extension adds none.
    EXPECT_EQ(atlas->m_entries.Count(), 4u);
}

TEST_F(VuriviruAtlasRead, WhatStopsOrSkipsReading)
{
    Texture("_a", 16, 16);
    // This texture exists, so multi.hat stops because an entry names a second texture and not
    // because that texture is missing.
    Texture("_b", 16, 16);
    Texture("t", 16, 16);
    // Longer than the 255 characters a field may have, so the line is skipped and reading goes on
    // with the next.
    const std::string overlong(300, 'n');
    struct SCase
    {
        const char* name;
        std::string text;
        // The complete list of warnings and errors, compared in order, so an additional message
        // fails the case as well.
        std::vector<std::string> logged;
        // What is left in the atlas after reading. In multi.hat "one" comes before the stop and
        // stays, while "three" comes after it and is not read although its texture is the right
        // one.
        std::vector<const char*> entries;
        bool valid; // read to its end
    } cases[] = {
        {"missing.hat", "", {"[Vuriviru] Invalid or empty atlas: missing.hat\n"}, {}, false},
        {"odd.txt", "# x\nx 0 Texture 0 0 0 0 x\n", {"[Vuriviru] Unexpected atlas odd.txt type: txt\n"}, {}, false},
        {"multi.hat",
         "a 0 Texture 0 0 0 0 x\none 1 S 0 0 4 4 a\ntwo 2 S 0 0 4 4 b\nthree 3 S 0 0 4 4 a\n",
         {"[Vuriviru] Unexpected multi-parts atlas: multi.hat\n"},
         {"one"},
         false},
        {"early.hat",
         "late 1 S 0 0 4 4 a\na 0 Texture 0 0 0 0 x\nok 2 S 0 0 4 4 a\n",
         {"[Vuriviru] Atlas early.hat: entry late before its texture skipped\n"},
         {"ok"},
         true},
        {"long.tai",
         overlong + " t, 0, 2D, 0, 0, 0, 0.5, 0.5\nfine t, 0, 2D, 0, 0, 0, 0.5, 0.5\n",
         {"[Vuriviru] Atlas long.tai: line with a field over 255 characters skipped\n"},
         {"fine"},
         true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // missing.hat has no text and gets no file at all.
        if (!c.text.empty())
            Description(c.name, c.text);
        CWarningLog log(LOG_WARNING | LOG_ERROR);
        // A failed read still gives an atlas object, with m_valid false, and not an empty handle:
        // the lines below use it without a check. The names differ from case to case because the
        // manager caches by name.
        const VuriviruAtlasPtr atlas = GVuriviruManager.GetAtlas(String(c.name));
        EXPECT_EQ(log.m_lines, c.logged);
        EXPECT_EQ(atlas->m_entries.Count(), c.entries.size());
        for (const char* entry : c.entries)
            EXPECT_NE(atlas->FindEntry(String(entry)), nullptr) << entry;
        EXPECT_EQ(atlas->m_valid, c.valid);
    }
}

TEST(VuriviruAtlas, ANewAtlasIsEmptyAndItsTeardownGivesItsTextureBackOnce)
{
    {
        const VuriviruAtlasPtr atlas(new CVuriviruAtlas());
        EXPECT_STREQ(atlas->GetClassName(), "CVuriviruAtlas");
        EXPECT_EQ(atlas->GetRefCount(), 1) << "only the handle's";
        EXPECT_EQ(atlas->m_texture, nullptr);
        EXPECT_TRUE(atlas->m_entries.Empty());
        EXPECT_FALSE(atlas->m_valid);
        EXPECT_TRUE(atlas->m_name.IsEmpty());
        EXPECT_TRUE(atlas->m_textureName.IsEmpty());
        // Entries without a texture: LeakSanitizer sees them deleted.
        atlas->m_entries[String("entry")].m_uv = Vec2(0.5f, 0.5f);
    }
    CCountedTexture texture;
    // The test's own reference keeps the texture above zero, so the atlas's teardown can be
    // counted: 2 falls to 1, and nothing is unloaded.
    texture.AddRef(true, 0);
    {
        const VuriviruAtlasPtr atlas(new CVuriviruAtlas());
        atlas->m_texture = &texture;
        // Stands for the reference a read atlas holds; the atlas gives it back when it is
        // destroyed.
        texture.AddRef(true, 0);
        // Looking up an absent name with [] inserts an entry, so this line fills the atlas
        // although its result is not used.
        atlas->m_entries[String("entry")];
    }
    EXPECT_EQ(texture.GetRefCount(), 1);
    EXPECT_EQ(texture.m_unloads, 0);
    texture.RemoveRef(0);
}

TEST_F(VuriviruAtlasRead, TheManagerReadsEachAtlasOnce)
{
    Texture("_a", 16, 16);
    Description("ui.hat", "a 0 Texture 0 0 0 0 x\none 1 S 0 0 4 4 a\n");
    const VuriviruAtlasPtr first = GVuriviruManager.GetAtlas(String("ui.hat"));
    // Changed on disk, the cached atlas stays as read, and so does one
    // recreated under its own name.
    Description("ui.hat", "a 0 Texture 0 0 0 0 x\none 1 S 0 0 8 8 a\nsecond 1 S 0 0 8 8 a\n");
    EXPECT_EQ(GVuriviruManager.GetAtlas(String("ui.hat")).Get(), first.Get());
    first->Recreate(String("ui.hat"));
    EXPECT_EQ(first->m_entries.Count(), 1u);
    // The width of 4 from the first text gives 4 - 1 = 3. A second read would give 8 - 1 = 7 and
    // two entries.
    EXPECT_FLOAT_EQ(first->FindEntry(String("one"))->m_pixelSize.x, 3.0f);
}

TEST_F(VuriviruAtlasRead, SlotsFromAnAtlasOrAFile)
{
    CTextureRes* sheet = Texture("_ui_atlas", 256, 128);
    CTextureRes* hud = Texture("hud", 64, 32);
    Description("ui.hat", "ui_atlas 0 Texture 0 0 0 0 x\nbutton 1 S 0 0 33 17 ui_atlas\n");
    const VuriviruAtlasPtr atlas = GVuriviruManager.GetAtlas(String("ui.hat"));
    // Comes with a reference that the end of the test gives back. The test allows for there being
    // no default texture.
    CTextureRes* fallback = GTexRes.GetDefaultRes();
    CTreeGuard node(MakeNode("n"));
    CVuriviruObject::CTexture slot;
    const CVuriviruAtlas::CAtlasEntry* entry = nullptr;
    CWarningLog log(LOG_WARNING | LOG_ERROR);

    slot.m_name = String("button");
    // The slot's name is the input. The call fills in resource, size and rectangle and reports the
    // entry it found through the last argument, which may be null.
    node->CreateTexture(slot, atlas, true, true, &entry);
    EXPECT_EQ(slot.m_res, sheet);
    EXPECT_EQ(entry, atlas->FindEntry(String("button")));
    EXPECT_FLOAT_EQ(slot.m_size.x, 32.0f);
    EXPECT_FLOAT_EQ(slot.m_uvLeftTop.x, 0.5f / 256);
    // Half a texel of inset plus the 16 texels of height: 0.5 + 16 = 16.5 of 128.
    EXPECT_FLOAT_EQ(slot.m_uvRightBottom.y, 16.5f / 128);
    // Kept while the name stays: no reference more.
    const int32_t held = sheet->GetRefCount();
    node->CreateTexture(slot, atlas, true, true, nullptr);
    EXPECT_EQ(sheet->GetRefCount(), held);

    // A name the atlas lacks shows the default texture over its whole.
    slot.m_name = String("nothing");
    entry = nullptr;
    node->CreateTexture(slot, atlas, true, true, &entry);
    EXPECT_EQ(slot.m_res, fallback);
    EXPECT_EQ(entry, nullptr);
    EXPECT_FLOAT_EQ(slot.m_size.x, 0.0f);
    EXPECT_FLOAT_EQ(slot.m_uvLeftTop.x, 0.0f);
    EXPECT_FLOAT_EQ(slot.m_uvRightBottom.x, 1.0f);
    // Moving on to the default texture gave back the slot's reference to the sheet.
    EXPECT_EQ(sheet->GetRefCount(), held - 1);

    // Without an atlas the name is a texture file, kept while it stays.
    slot.m_name = String("hud");
    // An empty atlas handle selects the file. The slot then covers the whole texture and takes its
    // full size, 64 by 32.
    node->CreateTexture(slot, VuriviruAtlasPtr(), false, false, nullptr);
    EXPECT_EQ(slot.m_res, hud);
    EXPECT_FLOAT_EQ(slot.m_size.x, 64.0f);
    EXPECT_FLOAT_EQ(slot.m_size.y, 32.0f);
    EXPECT_FLOAT_EQ(slot.m_uvLeftTop.x, 0.0f);
    const int32_t hudHeld = hud->GetRefCount();
    node->CreateTexture(slot, VuriviruAtlasPtr(), false, false, nullptr);
    EXPECT_EQ(hud->GetRefCount(), hudHeld);
    // Falling back to the default texture is silent: a wrong sprite name in an atlas shows on
    // screen but not in the log.
    EXPECT_TRUE(log.m_lines.empty());

    // An empty name empties the slot.
    slot.m_name = StringEmpty;
    node->CreateTexture(slot, atlas, true, false, nullptr);
    EXPECT_EQ(slot.m_res, nullptr);
    EXPECT_FLOAT_EQ(slot.m_size.x, 0.0f);
    // The slot gave its reference back, and its size went to 0 as well, unlike after a bare
    // Release, which keeps the size.
    EXPECT_EQ(hud->GetRefCount(), hudHeld - 1);
    if (fallback)
        fallback->RemoveRef(0);
}

// A root naming an atlas hands it down: a child's sprite is the entry, its
// rectangle mapped into the entry's and its size the entry's pixels.
TEST_F(VuriviruAtlasRead, ATreeShowsItsRootsAtlasEntries)
{
    CTextureRes* sheet = Texture("_ui_atlas", 256, 128);
    Description("ui.hat", "ui_atlas 0 Texture 0 0 0 0 x\nbutton 1 S 0 0 33 17 ui_atlas\n");
    CTreeGuard root(MakeNode("root"));
    root->atlas = String("ui.hat");
    const CVuriviruObjectPtr child = root->CreateItem(String("child"));
    child->sprite = String("button");
    // With this type the child's size comes from the sprite, which the size checks below rely on.
    child->base_size_type = 1;
    // Half the entry's width and its full height, relative to the entry and not to the sheet. On
    // the sheet the right edge is then (0.5 + 0.5 * 32) / 256 = 16.5 / 256.
    child->uv_right_bottom = MakeCurve({Vec2(0.5f, 1.0f)});
    CVuriviruObject::CAbsoluteInfo rootState;
    // The root has no parent to take its state from, so it is given a record that the manager
    // fills in. It must be ready before SetDelta reads it, and the test destroys it at the end.
    GVuriviruManager.SetViewportState(rootState);
    // No atlas is passed in from above: the root gets its own by name and passes it on to the
    // child, which names none.
    root->SetDelta(false, 0.0f, rootState, VuriviruAtlasPtr());
    EXPECT_EQ(root->m_atlas.Get(), GVuriviruManager.GetAtlas(String("ui.hat")).Get());
    const CVuriviruObject::CTexture& sprite = child->m_absolute.m_sprite;
    EXPECT_EQ(sprite.m_res, sheet);
    EXPECT_FLOAT_EQ(child->m_absolute.m_size.x, 32.0f);
    EXPECT_FLOAT_EQ(child->m_absolute.m_size.y, 16.0f);
    EXPECT_FLOAT_EQ(sprite.m_uvLeftTop.x, 0.5f / 256);
    EXPECT_FLOAT_EQ(sprite.m_uvRightBottom.x, 0.5f / 256 + 0.5f * 32.0f / 256);
    EXPECT_FLOAT_EQ(sprite.m_uvRightBottom.y, 16.5f / 128);
    rootState.Destroy();
}

TEST_F(VuriviruAtlasRead, AFileTextureNothingElseHoldsIsLoggedAsUncached)
{
    CPath full;
    full.Set("data/textures/ui/loose.dds");
    // Lets the bare name "loose" lead to a file. The texture is not registered through the
    // fixture, so nothing holds it before the slot asks for it.
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String("loose"), full);
    AddFile(full.AsString().c_str(), "x");
    CTreeGuard root(MakeNode("root"));
    // Set on the root although the child creates the texture: the warning names the file of the
    // tree, which is found through the child's root.
    root->m_fileName = String("hud.aix");
    const CVuriviruObjectPtr child = root->CreateItem(String("child"));
    CVuriviruObject::CTexture slot;
    slot.m_name = String("loose");
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    child->CreateTexture(slot, VuriviruAtlasPtr(), true, false, nullptr);
    EXPECT_NE(slot.m_res, nullptr);
    EXPECT_EQ(log.m_lines, std::vector<std::string>{"[Vuriviru] 'hud.aix' using uncached texture: loose\n"});
    // Gives the texture back before TearDown shuts the texture manager down.
    slot.Release();
    // The repository is global and TearDown does not clear it, so the name has to be taken out
    // here or later tests would find it.
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String("loose"));
}

TEST_F(VuriviruAtlasRead, UsedTexturesOfATree)
{
    Texture("_ui_atlas", 256, 128);
    Description("ui.hat", "ui_atlas 0 Texture 0 0 0 0 x\n");
    const std::string folder = std::string(GFileSystem.GetDataFolder().c_str()) + "\\vuriviru\\";
    AddFile(folder + "ext.aix", "<object id=\"e\" sprite=\"ext_a\" />\n");
    // A random pool counts the plain name as its first member: a pool of 2 is ext.aix and
    // ext_1.aix, and the sprite pool of 3 below is s, s_1 and s_2.
    AddFile(folder + "ext_1.aix", "<object id=\"e\" sprite=\"ext_b\" />\n");

    CTreeGuard root(MakeNode("root"));
    root->sprite = String("s");
    root->sprite_random_pool = 3;
    root->sprite_mask = String("m");
    const CVuriviruObjectPtr panel = root->CreateItem(String("panel"));
    // A node with an atlas contributes the atlas's texture and nothing from below it. The sprites
    // there are entry names and not files, so "never" must not be listed.
    panel->atlas = String("ui.hat");
    panel->CreateItem(String("ignored"))->sprite = String("never");
    const CVuriviruObjectPtr outer = root->CreateItem(String("outer"));
    outer->sprite_normal = String("n");
    outer->external_vuriviru = String("ext.aix");
    outer->external_vuriviru_random_pool = 2;

    CVuriviruObject::TTextureNames names;
    root->GetUsedTextures(names);
    std::vector<std::string> listed;
    for (const String& name : names)
        listed.push_back(name.c_str());
    // Sorted so that the order in which the container hands out the names does not matter.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"_ui_atlas", "ext_a", "ext_b", "m", "n", "s", "s_1", "s_2"}));
    // Collecting the names has a side effect: it fetches the atlas and leaves it on the node,
    // without a SetDelta before it.
    EXPECT_EQ(panel->m_atlas.Get(), GVuriviruManager.GetAtlas(String("ui.hat")).Get());
}

TEST_F(VuriviruAtlasRead, PrecacheLoadsEachExternalTreeOnce)
{
    const std::string folder = std::string(GFileSystem.GetDataFolder().c_str()) + "\\vuriviru\\";
    // The external tree names another external tree inside it, so precaching has to go on into
    // what it has loaded.
    AddFile(folder + "ext.aix", "<object id=\"e\"><object id=\"inner\" external_vuriviru=\"deep.aix\" /></object>\n");
    AddFile(folder + "ext_1.aix", "<object id=\"e1\" />\n");
    AddFile(folder + "deep.aix", "<object id=\"d\" />\n");
    CTreeGuard root(MakeNode("root"));
    root->external_vuriviru = String("ext.aix");
    root->external_vuriviru_random_pool = 2;
    root->CreateItem(String("again"))->external_vuriviru = String("ext.aix");
    // LOG_INFO is added to the levels here because the load messages themselves are compared.
    CWarningLog log(LOG_INFO | LOG_WARNING | LOG_ERROR);
    root->Precache();
    // The second call finds everything cached and adds no line. Nor does the child that names
    // ext.aix again.
    root->Precache();
    // The order goes depth first: deep.aix, named inside ext.aix, is loaded before the pool's next
    // member, ext_1.aix.
    const std::vector<std::string> expected = {
        "CVuriviruManager::Load(): load from disk: " + folder + "ext.aix\n",
        "CVuriviruManager::Load(): load from disk: " + folder + "deep.aix\n",
        "CVuriviruManager::Load(): load from disk: " + folder + "ext_1.aix\n",
    };
    EXPECT_EQ(log.m_lines, expected);
}
TEST_F(VuriviruAtlasRead, AVideoSlotMakesOnePausedInstanceUntilItShowsSomethingElse)
{
    // Declared before the node and so destroyed after it: a call made while the tree is torn down
    // still finds this player.
    CRecordedVideo video;
    // The video is shown through this dynamic texture, so the slot takes its size of 512 by 256
    // and not one from the video file.
    Texture("#rtvurivirutext", 512, 256);
    Texture("still", 16, 16);
    CTreeGuard node(MakeNode("n"));
    node->video_filename = String("videos/intro_logo.ogv");
    CVuriviruObject::CTexture slot;

    node->CreateTexture(slot, VuriviruAtlasPtr(), false, true, nullptr);
    // Pausing directly after the start leaves the instance standing on its beginning until
    // something resumes it.
    EXPECT_EQ(video.m_calls, (std::vector<std::string>{"create vuriviru false 0", "play 41", "pause 41"}));
    EXPECT_EQ(node->m_absolute.m_videoId, 41);
    EXPECT_TRUE(slot.ShowsDynamicTexture());
    EXPECT_FLOAT_EQ(slot.m_size.x, 512.0f);
    EXPECT_FLOAT_EQ(slot.m_uvRightBottom.y, 1.0f);
    // A reference into the recorder, which the next Play overwrites, so these checks have to come
    // before the second video.
    const SVideoOptionsPlay& options = video.m_options;
    EXPECT_STREQ(options.m_fileName, "videos/intro_logo.ogv");
    EXPECT_EQ(options.m_externalSoundHandle, 0u);
    // Built from the file's name without its folder and extension: videos/intro_logo.ogv gives
    // intro_logo.
    EXPECT_STREQ(options.m_externalSoundEvent, "cutscenes/bink/intro_logo");
    const bool flags[] = {options.m_loopVideo,  options.m_loopOnLastFrame, options.m_doFirstFrame,
                          options.m_alphaPlane, options.m_resetAlpha,      options.m_markAsPlayed};
    // Compared as one list in the order above: looping on the last frame, first frame, alpha plane
    // and alpha reset are on, while looping the video and marking it as played are off.
    EXPECT_EQ(std::vector<bool>(std::begin(flags), std::end(flags)),
              (std::vector<bool>{false, true, true, true, true, false}));
    EXPECT_EQ(options.m_scaling, EVS_Stretch);
    EXPECT_FLOAT_EQ(options.m_stereoDepth, 0.0f);
    EXPECT_TRUE(options.m_singleFile);

    // The same file again: the video runs already.
    node->CreateTexture(slot, VuriviruAtlasPtr(), false, true, nullptr);
    // Still the three calls from the start. Creating the instance again would throw away the
    // running one and its position.
    EXPECT_EQ(video.m_calls.size(), 3u);

    // Another file: the old instance goes before the new one is made.
    node->video_filename = String("videos/other.ogv");
    node->CreateTexture(slot, VuriviruAtlasPtr(), false, true, nullptr);
    // Skips the three calls already checked. The destroy has to come first because the node has
    // room for a single id.
    EXPECT_EQ(std::vector<std::string>(video.m_calls.begin() + 3, video.m_calls.end()),
              (std::vector<std::string>{"destroy 41", "create vuriviru false 0", "play 42", "pause 42"}));

    // A plain texture: the instance is destroyed.
    slot.m_name = String("still");
    // The node still names other.ogv, yet this call shows the named texture and gives the instance
    // up.
    node->CreateTexture(slot, VuriviruAtlasPtr(), true, true, nullptr);
    EXPECT_EQ(video.m_calls.back(), "destroy 42");
    EXPECT_EQ(node->m_absolute.m_videoId, 0);
    EXPECT_FALSE(slot.ShowsDynamicTexture());

    // A record destroyed with a video running gives the instance back.
    slot.m_name = StringEmpty;
    node->CreateTexture(slot, VuriviruAtlasPtr(), false, true, nullptr);
    // The call before made instance 43. The record holds its id, so destroying the record has to
    // destroy the instance, or nothing would know the id any more.
    node->m_absolute.Destroy();
    EXPECT_EQ(video.m_calls.back(), "destroy 43");
    EXPECT_EQ(node->m_absolute.m_videoId, 0);
    // This slot is a local and not one of the record's, so the record's Destroy left its texture
    // in place.
    slot.Release();
}
} // namespace
