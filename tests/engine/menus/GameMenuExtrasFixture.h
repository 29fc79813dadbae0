#pragma once
// The extras pages' fixture: the menu windows' fixture over a render side
// that makes texture objects whose full texture is there only once a test
// says so (Loaded), with the sizes a test gives by name; a profile whose
// LevelPoints answers ::points (recorded in the log) and whose GetVideos
// answers ::videos; a folder of artbook pictures (files on disk for the
// listing, in-memory files in the texture repository for the textures); the
// line renderer's batches read back; the engine clock and the safe region
// set by the test. Everything is put back after the test.

#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/menus/GameMenuArtbook.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

class CArtbookRender : public CFakeResourceRender
{
public:
    void CreateTextureObject(CTextureRes& texture, const String& path, int64_t userImageHandle, bool animated,
                             const String& name) override
    {
        CFakeResourceRender::CreateTextureObject(texture, path, userImageHandle, animated, name);
        const auto size = m_sizes.find(name.c_str());
        const Vec2 pixels = size != m_sizes.end() ? size->second : Vec2(16.0f, 16.0f);
        m_textureInfo[texture.GetRenderObjectIndex()] =
            STextureInfo{unsigned(pixels.x), unsigned(pixels.y), 1, 1, 2, 0, {}};
    }
    bool IsTextureLoaded(uint16_t slot) override
    {
        for (const STextureCall& call : m_texturesCreated)
        {
            if (call.m_slot == slot)
                return m_loaded.count(call.m_name) != 0;
        }
        return false;
    }

    std::set<std::string> m_loaded;      // texture names whose full texture is there
    std::map<std::string, Vec2> m_sizes; // texture name -> pixel size
};

// The line renderer's fixture, set up and taken down by the extras fixture.
class CLineReadback : public LineRenderFixture
{
public:
    void TestBody() override {}
    using LineRenderFixture::Fragment;
    using LineRenderFixture::FragmentCount;
    using LineRenderFixture::NewFrame;
    using LineRenderFixture::SetUp;
    using LineRenderFixture::TearDown;
    using LineRenderFixture::Vertices;
};

// One drawn quad: its corners, its vertex colour and its texture slot.
struct SDrawnQuad
{
    Vec2 m_low;
    Vec2 m_high;
    uint32_t m_colour;
    uint16_t m_texture;
};

class GameMenuExtrasTest : public TFakeRenderTest<GameMenuWindowsTest, CArtbookRender>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest<GameMenuWindowsTest, CArtbookRender>::SetUp();
        m_lines.SetUp();
        ASSERT_TRUE(Run(R"(
            ::points <- {};
            ::videos <- {};
            ::world.qm_User <- { qm_Profile = {
                function LevelPoints(i) { ::log.push("LevelPoints " + i); return i in ::points ? ::points[i] : 0; }
                function GetVideos() { return ::videos; }
            } };
        )"));
        m_folder = std::filesystem::temp_directory_path() /
                   ("vexmoor-artbook-" + std::to_string(getpid()) + "-" + std::to_string(++s_folders));
        std::filesystem::create_directories(m_folder);
        CGameMenuArtbook::m_pictureFolder = String(m_folder.string().c_str());
        m_safe = {GRender.m_safeX, GRender.m_safeY, GRender.m_safeWidth, GRender.m_safeHeight};
        m_time = GSystem.m_engineTime.load();
        m_delta = GSystem.m_engineDelta;
        GFontRender.m_recording = true;
        GFontRender.m_printed.Clear();
        TakeLog();
    }
    void TearDown() override
    {
        CloseAllWindows();
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        GSystem.m_engineTime.store(m_time);
        GSystem.m_engineDelta = m_delta;
        GRender.m_safeX = m_safe[0];
        GRender.m_safeY = m_safe[1];
        GRender.m_safeWidth = m_safe[2];
        GRender.m_safeHeight = m_safe[3];
        CGameMenuArtbook::m_pictureFolder = String();
        for (const std::string& name : m_pictures)
        {
            GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String(name.c_str()));
            GFileSystem.RemoveVirtualFile(String(("data\\textures\\ui\\artbook\\" + name + ".jpgimage").c_str()));
        }
        std::filesystem::remove_all(m_folder);
        // The pictures' textures the pages took stay in the manager once
        // given back: each test leaves it empty.
        GTexRes.Shutdown();
        m_lines.TearDown();
        TFakeRenderTest<GameMenuWindowsTest, CArtbookRender>::TearDown();
    }

    // A picture file in the folder, its texture of that size in the
    // repository under its lower-cased name.
    void AddPicture(const std::string& name, Vec2 size = Vec2(16.0f, 16.0f))
    {
        std::ofstream(m_folder / (name + ".jpgimage")) << "x";
        std::string key = name;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        CPath path;
        path.Set(("data\\textures\\ui\\artbook\\" + key + ".jpgimage").c_str());
        GFileSystem.SetVirtualFile(path.AsString(), "x", 1);
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(key.c_str()), path);
        m_pictures.push_back(key);
        m_render.m_sizes[key] = size;
    }

    // The g_mods_enabled of the game, or one of the test's while the game
    // has none.
    static CVar& ModsEnabled()
    {
        if (CVar* found = GVars.FindVar(String("g_mods_enabled")))
            return *found;
        static CVar local(String("g_mods_enabled"), String("0"), 0,
                          CVar::CVarInformation("Mods active", CVar::eTypeBool));
        return local;
    }

    // One frame of the page at the engine time, dt after the one before.
    void Frame(CGameMenuArtbook& page, float time, float dt = 0.0f)
    {
        GSystem.m_engineTime.store(time);
        GSystem.m_engineDelta = dt;
        m_lines.NewFrame();
        GFontRender.m_printed.Clear();
        page.Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
    }

    // The first count quads drawn in the frame, in order; printed text is
    // left out.
    std::vector<SDrawnQuad> Quads(unsigned count)
    {
        const auto printed = [](unsigned i)
        {
            for (const CFontRender::SPrinted& line : GFontRender.m_printed)
            {
                if (i >= line.m_firstFragment && i < line.m_firstFragment + line.m_fragmentCount)
                    return true;
            }
            return false;
        };
        std::vector<SDrawnQuad> quads;
        for (unsigned i = 0; i < m_lines.FragmentCount() && quads.size() < count; ++i)
        {
            if (printed(i))
                continue;
            const SFragmentObject& fragment = m_lines.Fragment(i);
            const UtilVertex* vertices = m_lines.Vertices(fragment);
            SDrawnQuad quad{Vec2(vertices[0].m_pos.x, vertices[0].m_pos.y),
                            Vec2(vertices[0].m_pos.x, vertices[0].m_pos.y), vertices[0].m_color,
                            fragment.m_textures[0]};
            for (uint32_t v = 1; v < fragment.m_count; ++v)
            {
                quad.m_low =
                    Vec2(std::min(quad.m_low.x, vertices[v].m_pos.x), std::min(quad.m_low.y, vertices[v].m_pos.y));
                quad.m_high =
                    Vec2(std::max(quad.m_high.x, vertices[v].m_pos.x), std::max(quad.m_high.y, vertices[v].m_pos.y));
            }
            quads.push_back(quad);
        }
        return quads;
    }

    // The first count texts printed in the frame (the page's own come
    // before its window's), in order.
    static std::vector<std::string> Printed(size_t count)
    {
        std::vector<std::string> texts;
        for (const CFontRender::SPrinted& line : GFontRender.m_printed)
        {
            if (texts.size() < count)
                texts.push_back(line.m_text.c_str());
        }
        return texts;
    }

    CLineReadback m_lines;
    std::filesystem::path m_folder;
    std::vector<std::string> m_pictures;

private:
    static inline int s_folders = 0;
    std::vector<uint32_t> m_safe;
    float m_time = 0.0f;
    float m_delta = 0.0f;
};
