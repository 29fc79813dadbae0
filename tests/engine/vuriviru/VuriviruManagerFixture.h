#pragma once
// The manager's tests over an 800 x 600 screen with a safe region of
// 720 x 540 at (40, 30), a recording host (pause word, loading state, the
// left button, the mouse, the script events and entity activity calls it is
// handed) and .aix files in memory
// under the data folder's "vuriviru".

#include "core/files/FileSystem.h"
#include "core/messaging/EventManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderVars.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tests/engine/vuriviru/VuriviruTestTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class CRecordingVuriviruHost : public IVuriviruHost
{
public:
    uint32_t GetPauseWord() const override { return m_pause; }
    int GetLoadingState() const override { return m_loading; }
    bool IsKeyDown(int code) const override { return code == 164 && m_leftDown; }
    Vec2 GetMousePosition() const override { return m_mouse; }
    void SendScriptEvent(int squirrelId, CVuriviruObject* object, const String& name, int param) override
    {
        m_events.push_back(std::to_string(squirrelId) + " " + (object ? object->id.c_str() : "-") + " " + name.c_str() +
                           " " + std::to_string(param));
        if (m_onEvent)
            m_onEvent(name);
    }
    void EntityVuriviruActiveChanged(int playingId, bool active) override
    {
        m_events.push_back("active " + std::to_string(playingId) + (active ? " true" : " false"));
    }

    uint32_t m_pause = 0;
    int m_loading = 0;
    bool m_leftDown = false;
    Vec2 m_mouse{0.0f, 0.0f}; // window pixels, y down
    std::vector<std::string> m_events;
    std::function<void(const String&)> m_onEvent;
};

class VuriviruManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GRender.m_renderWidth = 800;
        GRender.m_renderHeight = 600;
        GRender.m_safeX = 40;
        GRender.m_safeY = 30;
        GRender.m_safeWidth = 720;
        GRender.m_safeHeight = 540;
        GVuriviruHost.Install(m_host);
        m_clocks = SRenderClocks();
        // An earlier test's Shutdown stopped the manager listening.
        GEventManager.RegisterListener(GEventViewportResized, &GVuriviruManager);
    }
    void TearDown() override
    {
        GVuriviruManager.Shutdown();
        GVuriviruManager.m_blendOut.Clear();
        GVuriviruManager.m_recording = false;
        GVuriviruManager.m_drawn.Clear();
        GVuriviruHost.Uninstall(m_host);
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        GRender.m_renderWidth = GRender.m_renderHeight = 0;
        GRender.m_safeX = GRender.m_safeY = GRender.m_safeWidth = GRender.m_safeHeight = 0;
    }

    // The data folder's path of a name under "vuriviru".
    static std::string PathOf(const std::string& name)
    {
        return std::string(GFileSystem.GetDataFolder().c_str()) + "\\vuriviru\\" + name;
    }
    void AddFile(const std::string& name, const std::string& text)
    {
        const std::string path = PathOf(name);
        GFileSystem.SetVirtualFile(String(path.c_str()), text.c_str(), static_cast<uint32_t>(text.size()));
        m_files.push_back(path);
    }
    // A tree of that id with a timeline of the given length.
    void AddTree(const std::string& name, float length = 100.0f)
    {
        AddFile(name + ".aix", "<object id=\"" + name + "\" timeline_length=\"" + std::to_string(length) + "\" />");
    }
    // One manager frame: game and engine frame times; the game time grows
    // by the game's.
    void Frame(float gameDelta, float realDelta)
    {
        m_clocks.m_gameDelta = gameDelta;
        m_clocks.m_realDelta = realDelta;
        m_clocks.m_gameTime += gameDelta;
        GVuriviruManager.Tick(m_clocks);
    }
    static CVuriviruManager::CPlaying& Record(int id)
    {
        CVuriviruManager::CPlaying* record = GVuriviruManager.FindPlaying(id);
        EXPECT_NE(record, nullptr) << "id " << id;
        static CVuriviruManager::CPlaying none;
        return record ? *record : none;
    }
    // The ids listed at that z-index, in drawing order.
    static std::vector<int> ZList(float z)
    {
        const auto* found = GVuriviruManager.m_zOrder.Find(z);
        std::vector<int> ids;
        if (found)
            for (const int id : found->second)
                ids.push_back(id);
        return ids;
    }

    CRecordingVuriviruHost m_host;
    SRenderClocks m_clocks;
    std::vector<std::string> m_files;
};
