// The video side of the renderer without a device: the safe region, the
// aspect classes, the default texture quality, the mode and refresh texts and
// where a new window opens.
#include "core/log/Log.h"
#include "core/log/LogOutput.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceVars.h"
#include "tests/support/GlobalStateTest.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace
{
class CRatioHost : public IRenderHost
{
public:
    SRenderClocks GetClocks() const override { return {}; }
    void SetWindow(SDL_Window*) override {}
    bool IsSafeMode() const override { return false; }
    float GetSafeRegionRatio() const override { return m_ratio; }
    void OnWindowUpdated() override {}

    float m_ratio = 1.0f;
};

class CLogCapture : public CLog
{
public:
    CLogCapture() { SetMask(0xF); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_text += text; }
    std::string m_text;
};

// The renderer's video state and the read-only settings put back after each
// test, a host whose ratio the test sets, and the log of the test.
class RenderVideo : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_saved = {GRender.m_outputWidth,  GRender.m_outputHeight, GRender.m_renderWidth,
                   GRender.m_renderHeight, GRender.m_refreshRate,  GRender.m_fullscreen};
        m_fixedSize = VWindowFixedSize.GetValue();
        GRenderHost.Install(m_host);
        GLogSystem.TraceLog(&m_log);
    }

    void TearDown() override
    {
        GLogSystem.UnTraceLog(&m_log);
        GRenderHost.Reset();
        VWindowFixedSize.ForceSet(m_fixedSize);
        GRender.m_outputWidth = m_saved.outputWidth;
        GRender.m_outputHeight = m_saved.outputHeight;
        GRender.m_renderWidth = m_saved.renderWidth;
        GRender.m_renderHeight = m_saved.renderHeight;
        GRender.m_refreshRate = m_saved.refreshRate;
        GRender.m_fullscreen = m_saved.fullscreen;
        CGlobalStateTest::TearDown();
    }

    struct SSaved
    {
        uint32_t outputWidth, outputHeight, renderWidth, renderHeight;
        SRefreshRate refreshRate;
        bool fullscreen;
    };
    SSaved m_saved{};
    String m_fixedSize;
    CRatioHost m_host;
    CLogCapture m_log;
};

// --- Safe region ---

struct SSafeRegionCase
{
    float ratio;
    uint32_t width, height;
    uint32_t x, y, safeWidth, safeHeight;
};

// Single-precision arithmetic truncated toward zero: 0.8 of 1280 x 720
// starts at 127, not 128.
TEST_F(RenderVideo, SafeRegionFollowsTheRatioInSinglePrecision)
{
    const SSafeRegionCase cases[] = {
        {1.0f, 1920, 1080, 0, 0, 1920, 1080},  {0.9f, 1920, 1080, 96, 54, 1728, 972},
        {0.9f, 1024, 768, 51, 38, 921, 691},   {0.8f, 1280, 720, 127, 71, 1024, 576},
        {0.95f, 1366, 768, 34, 19, 1297, 729}, {0.85f, 1920, 1200, 143, 89, 1632, 1020},
        {0.0f, 1280, 720, 640, 360, 0, 0},
    };
    for (const SSafeRegionCase& c : cases)
    {
        m_host.m_ratio = c.ratio;
        GRender.m_renderWidth = c.width;
        GRender.m_renderHeight = c.height;
        m_log.m_text.clear();
        GRender.UpdateSafeRegion();
        const std::string where = std::to_string(c.ratio) + " of " + std::to_string(c.width);
        EXPECT_EQ(GRender.m_safeX, c.x) << where;
        EXPECT_EQ(GRender.m_safeY, c.y) << where;
        EXPECT_EQ(GRender.m_safeWidth, c.safeWidth) << where;
        EXPECT_EQ(GRender.m_safeHeight, c.safeHeight) << where;
        const std::string line = "Safe region. x: " + std::to_string(c.x) + " y: " + std::to_string(c.y) +
                                 " w: " + std::to_string(c.safeWidth) + " h: " + std::to_string(c.safeHeight) + "\n";
        EXPECT_EQ(m_log.m_text, line);
    }
}

// --- Aspect classes ---

struct SAspectCase
{
    uint32_t width, height;
    uint32_t aspect;
};

// Each ratio matches within 5% either way, bounds included, in the order
// 4:3, 5:4, 16:10, 16:9, 5:3; the ratio is a single-precision quotient.
TEST(RenderVideoAspect, SizesFallIntoTheirClasses)
{
    const SAspectCase cases[] = {
        {2560, 1080, 3}, {1280, 1024, 0},   {1366, 768, 2},  {1680, 1050, 1},
        {1024, 768, 0},  {1920, 1080, 2},   {1920, 1200, 1}, {800, 480, 1}, // 5:3 lies within 16:10's band
        {19, 16, 0},     {11874, 10000, 3},                                 // 5:4's lower bound, and just under it
        {1400, 1000, 0}, {1401, 1000, 3},                                   // 4:3's upper bound, and just over it
        {28, 15, 2},     {1867, 1000, 3},                                   // 16:9's upper bound, and just over it
        {1520, 1000, 3}, {1521, 1000, 1},                                   // 1.52 reads as 1.5199999, under 16:10
        {1682, 1000, 2}, {3377, 2000, 2},                                   // between 16:10 and 16:9: 5:3 catches them
    };
    for (const SAspectCase& c : cases)
    {
        EXPECT_EQ(CRender::GetAspect(c.width, c.height), c.aspect) << c.width << " x " << c.height;
        SDeviceMode mode;
        mode.m_width = c.width;
        mode.m_height = c.height;
        EXPECT_EQ(CRender::GetAspect(mode), c.aspect) << c.width << " x " << c.height;
    }
}

// --- Default texture quality ---

TEST(RenderVideoTexQuality, VideoMemoryPicksTheQuality)
{
    const struct
    {
        uint32_t megabytes;
        uint32_t quality;
    } cases[] = {{1500, 0}, {1499, 1}, {950, 1}, {949, 2}, {4096, 0}, {0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CRender::TexQualityForVideoMemory(c.megabytes), c.quality) << c.megabytes << " MB";
}

TEST(RenderVideoTexQuality, VideoMemoryComesFromEitherExtension)
{
    // Without either extension the amount is taken as 512 MB: quality 2.
    EXPECT_EQ(CRender::VideoMemoryMB(false, 0, false, 0), 512u);
    EXPECT_EQ(CRender::TexQualityForVideoMemory(CRender::VideoMemoryMB(false, 0, false, 0)), 2u);
    // The dedicated memory in KB, whatever the other says.
    EXPECT_EQ(CRender::VideoMemoryMB(true, 2 * 1024 * 1024, true, 1024), 2048u);
    EXPECT_EQ(CRender::VideoMemoryMB(true, 1535 * 1024 + 1023, false, 0), 1535u);
    // Free texture memory is about three quarters: f + trunc(f / 3).
    EXPECT_EQ(CRender::VideoMemoryMB(false, 0, true, 768 * 1024), 1024u);
    EXPECT_EQ(CRender::VideoMemoryMB(false, 0, true, 1000), 1u); // 1000 + 333 KB
}

TEST_F(RenderVideo, TexQualityIsForcedOnlyWhileUnchosen)
{
    VTexQuality.ForceSet(String("-1"));
    CRender::ApplyDefaultTexQuality(1);
    EXPECT_STREQ(VTexQuality.GetValue().c_str(), "1");
    EXPECT_STREQ(VTexQuality.GetDefault().c_str(), "1");

    // A stored choice stays; only the default follows the memory.
    VTexQuality.ForceSet(String("3"));
    CRender::ApplyDefaultTexQuality(2);
    EXPECT_STREQ(VTexQuality.GetValue().c_str(), "3");
    EXPECT_STREQ(VTexQuality.GetDefault().c_str(), "2");
}

// Without a device the amount is the no-extension one.
TEST_F(RenderVideo, TexQualityWithoutDeviceIsTwo)
{
    VTexQuality.ForceSet(String("-1"));
    GRender.SetDefaultTexQuality();
    EXPECT_STREQ(VTexQuality.GetValue().c_str(), "2");
    EXPECT_STREQ(VTexQuality.GetDefault().c_str(), "2");
}

// --- Mode and refresh texts ---

struct SModeCase
{
    const char* mode;
    const char* refresh;
    bool keepWindowSize;
    uint32_t width, height;
    uint32_t numerator, denominator;
};

// In full screen the size comes from the mode text over the windowed size; a
// part that does not read leaves the number that was there.
TEST_F(RenderVideo, ModeAndRefreshTextsGiveTheMode)
{
    const SModeCase cases[] = {
        {"1024x768", "", false, 1024, 768, 60, 1},
        {"1920x1080", "0/1", false, 1920, 1080, 0, 1},
        {"1920x1080", "75/1", false, 1920, 1080, 75, 1},
        {"1920x1080", "59", false, 1920, 1080, 59, 1},
        {"1920x1080", "x/2", false, 1920, 1080, 60, 2},
        {"1920x1080", "abc", false, 1920, 1080, 60, 1},
        {"abc", "", false, 1280, 720, 60, 1},
        {"1600", "", false, 1600, 720, 60, 1},
        {"1600xabc", "", false, 1600, 720, 60, 1},
        {"x768", "", false, 1280, 720, 60, 1},
        {"0x0", "", false, 1280, 720, 60, 1}, // no size of 0 or below
        {"-1024x-768", "", false, 1280, 720, 60, 1},
        {"1920x1080", "", true, 1280, 720, 60, 1}, // a resized window keeps its size
    };
    VFullscreen.ForceSet(1);
    VWindowWidth.ForceSet(1280);
    VWindowHeight.ForceSet(720);
    for (const SModeCase& c : cases)
    {
        VFullscreenModes.ForceSet(String(c.mode));
        VFullscreenRefreshes.ForceSet(String(c.refresh));
        GRender.UpdateViewport(c.keepWindowSize);
        const std::string where = std::string("\"") + c.mode + "\" \"" + c.refresh + "\"";
        EXPECT_TRUE(GRender.m_fullscreen) << where;
        EXPECT_EQ(GRender.m_outputWidth, c.width) << where;
        EXPECT_EQ(GRender.m_outputHeight, c.height) << where;
        EXPECT_EQ(GRender.m_renderWidth, c.width) << where;
        EXPECT_EQ(GRender.m_renderHeight, c.height) << where;
        EXPECT_EQ(GRender.m_refreshRate.m_numerator, c.numerator) << where;
        EXPECT_EQ(GRender.m_refreshRate.m_denominator, c.denominator) << where;
    }
}

// Settings whose choice lists the option lists rebuild, and the renderer's
// display lists, put back after the test.
class RenderVideoModes : public RenderVideo
{
protected:
    void SetUp() override
    {
        RenderVideo::SetUp();
        for (CVar* variable : m_listed)
            m_information.push_back(variable->GetInformation());
        m_adapters = GRender.m_adapters;
        m_modes = GRender.m_videoModes;
        m_startAdapter = GRender.m_startAdapter;
    }
    void TearDown() override
    {
        GRender.m_adapters = m_adapters;
        GRender.m_videoModes = m_modes;
        GRender.m_startAdapter = m_startAdapter;
        for (size_t i = 0; i < m_listed.size(); ++i)
            m_listed[i]->SetInformation(m_information[i]);
        RenderVideo::TearDown();
    }

    static SDeviceMode Mode(uint32_t width, uint32_t height)
    {
        SDeviceMode mode;
        mode.m_width = width;
        mode.m_height = height;
        mode.m_refreshRates.PushBack(SRefreshRate{60, 1});
        return mode;
    }

    const std::vector<CVar*> m_listed = {&VFullscreenMonitor, &VFullscreenAspect, &VFullscreenModes,
                                         &VFullscreenRefreshes};
    std::vector<CVar::CVarInformation> m_information;
    TDynArray<SAdapter> m_adapters;
    TDynArray<SDeviceMode> m_modes;
    uint32_t m_startAdapter = 0;
};

// With no mode chosen yet, full screen takes the start display's default
// mode (its desktop mode) and keeps it as the setting.
TEST_F(RenderVideoModes, EmptyModeTextTakesTheDesktopMode)
{
    SAdapter adapter;
    adapter.m_desktopWidth = 1920;
    adapter.m_desktopHeight = 1080;
    adapter.m_attached = true;
    GRender.m_adapters.Clear();
    GRender.m_adapters.PushBack(std::move(adapter));
    GRender.m_videoModes.Clear();
    GRender.m_videoModes.PushBack(Mode(1280, 720));
    GRender.m_videoModes.PushBack(Mode(1920, 1080));
    GRender.m_startAdapter = 0;
    VFullscreen.ForceSet(1);
    VFullscreenMonitor.ForceSet(0);
    VFullscreenModes.ForceSet(String(""));
    VFullscreenModes.SetDefaultValue(String(""));
    VFullscreenRefreshes.ForceSet(String(""));

    GRender.UpdateViewport(false);
    EXPECT_STREQ(VFullscreenModes.GetValue().c_str(), "1920x1080");
    EXPECT_EQ(GRender.m_outputWidth, 1920u);
    EXPECT_EQ(GRender.m_outputHeight, 1080u);
}

// A fixed-size window also takes its size from the mode text; a free one
// takes the windowed size and leaves the refresh rate alone.
TEST_F(RenderVideo, WindowedSizeDependsOnFixedSize)
{
    VFullscreen.ForceSet(0);
    VWindowWidth.ForceSet(1100);
    VWindowHeight.ForceSet(700);
    VFullscreenModes.ForceSet(String("1024x768"));
    VFullscreenRefreshes.ForceSet(String("50/1"));

    VWindowFixedSize.ForceSet(1);
    GRender.UpdateViewport(false);
    EXPECT_FALSE(GRender.m_fullscreen);
    EXPECT_EQ(GRender.m_outputWidth, 1024u);
    EXPECT_EQ(GRender.m_outputHeight, 768u);
    EXPECT_EQ(GRender.m_refreshRate.m_numerator, 50u);

    VWindowFixedSize.ForceSet(0);
    VFullscreenRefreshes.ForceSet(String("75/1"));
    GRender.UpdateViewport(false);
    EXPECT_EQ(GRender.m_outputWidth, 1100u);
    EXPECT_EQ(GRender.m_outputHeight, 700u);
    EXPECT_EQ(GRender.m_renderWidth, 1100u);
    EXPECT_EQ(GRender.m_refreshRate.m_numerator, 50u) << "not read in a free window";
}

// The viewport update recomputes the safe region for the new size.
TEST_F(RenderVideo, ViewportUpdateRecomputesTheSafeRegion)
{
    m_host.m_ratio = 0.9f;
    VFullscreen.ForceSet(1);
    VFullscreenModes.ForceSet(String("1920x1080"));
    GRender.UpdateViewport(false);
    EXPECT_EQ(GRender.m_safeX, 96u);
    EXPECT_EQ(GRender.m_safeY, 54u);
    EXPECT_EQ(GRender.m_safeWidth, 1728u);
    EXPECT_EQ(GRender.m_safeHeight, 972u);
    EXPECT_NE(m_log.m_text.find("Safe region. x: 96 y: 54 w: 1728 h: 972\n"), std::string::npos);
}

class CResizeListener : public IEventListener
{
public:
    bool ProcessEvent(String, void*, int, float) override
    {
        ++m_count;
        return true;
    }
    int m_count = 0;
};

// Listeners hear of the new size at the next bus tick, not during the update.
TEST_F(RenderVideo, ViewportUpdateRaisesTheResizeEventQueued)
{
    CResizeListener listener;
    GEventManager.Tick(); // what earlier updates queued
    GEventManager.RegisterListener(GEventViewportResized, &listener);
    VFullscreen.ForceSet(0);
    VWindowFixedSize.ForceSet(0);
    GRender.UpdateViewport(false);
    EXPECT_EQ(listener.m_count, 0);
    GEventManager.Tick();
    EXPECT_EQ(listener.m_count, 1);
    GEventManager.UnregisterListener(&listener);
}

// --- Window position ---

// A new window opens centred for a setting of 4 or less (-1001 and below
// first become 0); from 5 on at the setting.
TEST(RenderVideoWindow, PositionSettingsNearTheOriginCentre)
{
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const struct
    {
        int setting;
        int position;
    } cases[] = {{-5000, centred}, {-1001, centred}, {-1000, centred}, {-1, centred}, {0, centred},
                 {4, centred},     {5, 5},           {100, 100},       {1920, 1920}};
    for (const auto& c : cases)
        EXPECT_EQ(CRender::WindowCreatePosition(c.setting), c.position) << c.setting;
}
} // namespace
