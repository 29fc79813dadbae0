// The frame cycle without a device: the frame state's maths (the six views,
// the decal biases, the mirror, the inverses, the camera sphere and the
// cascade matrices), the swap of the two render lists, and the hand-off to
// the render job on a job thread (which, with no device, runs only the
// command pipes).
#include "core/math/Matrix.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderVars.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr float Tolerance = 1e-5f;

void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance = Tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element (" << i / 4 << ", " << i % 4 << ")";
}

// A left-handed perspective projection in row-vector form, depth 0..1.
Matrix Perspective(float yScale, float aspect, float nearZ, float farZ)
{
    const float q = farZ / (farZ - nearZ);
    return Matrix{{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -q * nearZ, 0}};
}

// A rotation about y by angle, then a move by t.
Matrix RigidTransform(float angle, const Vec3& t)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, t.x, t.y, t.z, 1}};
}

Matrix Scaled(const Matrix& m, float factor)
{
    Matrix r = m;
    for (float& value : r.m)
        value *= factor;
    return r;
}

// A list holding distinct camera, weapon and mirror blocks.
void FillList(CRenderList& list)
{
    list.m_view = RigidTransform(0.3f, {1.0f, 2.0f, 3.0f});
    list.m_mirrorView = RigidTransform(-0.7f, {-4.0f, 0.5f, 2.0f});
    for (uint32_t eye = 0; eye < ESM_Count; ++eye)
    {
        const float e = static_cast<float>(eye);
        list.m_cameraProj[eye] = Perspective(1.5f + e, 16.0f / 9.0f, 0.1f, 100.0f);
        list.m_cameraViewProj[eye] = list.m_view * list.m_cameraProj[eye];
        list.m_cameraShaderProj[eye] = Scaled(list.m_cameraProj[eye], 2.0f);
        list.m_cameraShaderViewProj[eye] = list.m_view * list.m_cameraShaderProj[eye];
        list.m_weaponProj[eye] = Perspective(2.5f + e, 16.0f / 9.0f, 0.01f, 10.0f);
        list.m_weaponViewProj[eye] = list.m_view * list.m_weaponProj[eye];
        list.m_weaponShaderProj[eye] = Scaled(list.m_weaponProj[eye], 3.0f);
        list.m_weaponShaderViewProj[eye] = list.m_view * list.m_weaponShaderProj[eye];
    }
    list.m_mirrorProj = Perspective(1.2f, 1.0f, 0.5f, 50.0f);
    list.m_mirrorViewProj = list.m_mirrorView * list.m_mirrorProj;
    list.m_mirrorShaderProj = Scaled(list.m_mirrorProj, 0.5f);
    list.m_mirrorShaderViewProj = list.m_mirrorView * list.m_mirrorShaderProj;
}

class FrameState : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        FillList(*m_list);
        m_state->m_outputWidth = 1280;
        m_state->m_outputHeight = 720;
        m_state->m_renderWidth = 1280;
        m_state->m_renderHeight = 720;
    }

    // Large: a list carries its pipes and fragment storage.
    std::unique_ptr<CRenderList> m_list = std::make_unique<CRenderList>();
    std::unique_ptr<CFrameState> m_state = std::make_unique<CFrameState>();
};
} // namespace

// Pixel coordinates: the device form puts (0, 0) at the bottom-left with
// depth 0.5 at z 0, the shaders' form at the top-left with y down.
TEST_F(FrameState, ScreenViewMapsPixelsForEitherOrigin)
{
    struct SCase
    {
        uint32_t width, height;
        Vec4 pixel;
        Vec4 device;
        Vec4 shader;
    };
    const SCase cases[] = {
        {1280, 720, {0, 0, 0, 1}, {-1, -1, 0.5f, 1}, {-1, 1, 0, 1}},
        {1280, 720, {1280, 720, 0, 1}, {1, 1, 0.5f, 1}, {1, -1, 0, 1}},
        {1920, 1080, {960, 270, 1, 1}, {0, -0.5f, 0, 1}, {0, 0.5f, -1, 1}},
        {640, 480, {160, 480, 0, 1}, {-0.5f, 1, 0.5f, 1}, {-0.5f, -1, 0, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        m_state->m_outputWidth = c.width;
        m_state->m_outputHeight = c.height;
        m_state->UpdateRenderView(*m_list);
        for (uint32_t eye = 0; eye < ESM_Count; ++eye)
        {
            const SRenderView& screen = m_state->m_views[ERV_Screen];
            const Vec4 device = screen.m_viewProj[eye].Transform(c.pixel);
            const Vec4 shader = screen.m_shaderViewProj[eye].Transform(c.pixel);
            EXPECT_NEAR(device.x, c.device.x, Tolerance);
            EXPECT_NEAR(device.y, c.device.y, Tolerance);
            EXPECT_NEAR(device.z, c.device.z, Tolerance);
            EXPECT_NEAR(shader.x, c.shader.x, Tolerance);
            EXPECT_NEAR(shader.y, c.shader.y, Tolerance);
            EXPECT_NEAR(shader.z, c.shader.z, Tolerance);
            EXPECT_EQ(screen.m_proj[eye], Matrix::Identity());
            EXPECT_EQ(screen.m_shaderProj[eye], Matrix::Identity());
        }
    }
}

// The camera and weapon views are the list's; each decal view adds its own
// bias to the depth scale of both projection forms and combines them with
// the list's view matrix.
TEST_F(FrameState, DecalViewsAddTheirDepthBiasToTheirBaseView)
{
    struct SCase
    {
        float cameraBias, weaponBias;
    };
    const SCase cases[] = {{0.0001f, 0.0006f}, {0.0f, 0.0f}, {-0.25f, 0.125f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cameraBias << " / " << c.weaponBias);
        VDecalsZBias.ForceSet(c.cameraBias);
        VDecalsZBiasWeapon.ForceSet(c.weaponBias);
        m_state->UpdateRenderView(*m_list);
        struct SPair
        {
            ERenderView base, decals;
            const Matrix* proj;
            const Matrix* shaderProj;
            float bias;
        };
        const SPair pairs[] = {
            {ERV_Camera, ERV_CameraDecals, m_list->m_cameraProj, m_list->m_cameraShaderProj, c.cameraBias},
            {ERV_Weapon, ERV_WeaponDecals, m_list->m_weaponProj, m_list->m_weaponShaderProj, c.weaponBias},
        };
        for (const SPair& pair : pairs)
        {
            for (uint32_t eye = 0; eye < ESM_Count; ++eye)
            {
                const SRenderView& base = m_state->m_views[pair.base];
                const SRenderView& decals = m_state->m_views[pair.decals];
                EXPECT_EQ(base.m_proj[eye], pair.proj[eye]);
                EXPECT_EQ(base.m_shaderProj[eye], pair.shaderProj[eye]);
                Matrix proj = pair.proj[eye];
                proj(2, 2) += pair.bias;
                Matrix shaderProj = pair.shaderProj[eye];
                shaderProj(2, 2) += pair.bias;
                EXPECT_EQ(decals.m_proj[eye], proj);
                EXPECT_EQ(decals.m_shaderProj[eye], shaderProj);
                ExpectMatrixNear(decals.m_viewProj[eye], m_list->m_view * proj);
                ExpectMatrixNear(decals.m_shaderViewProj[eye], m_list->m_view * shaderProj);
            }
        }
    }
}

// The mirror block has one matrix of each kind: all three eyes get it, and
// the mirror view alone has the mirror's view matrix.
TEST_F(FrameState, MirrorViewCopiesItsBlockToEveryEye)
{
    m_state->UpdateRenderView(*m_list);
    const SRenderView& mirror = m_state->m_views[ERV_Mirror];
    for (uint32_t eye = 0; eye < ESM_Count; ++eye)
    {
        EXPECT_EQ(mirror.m_proj[eye], m_list->m_mirrorProj);
        EXPECT_EQ(mirror.m_viewProj[eye], m_list->m_mirrorViewProj);
        EXPECT_EQ(mirror.m_shaderProj[eye], m_list->m_mirrorShaderProj);
        EXPECT_EQ(mirror.m_shaderViewProj[eye], m_list->m_mirrorShaderViewProj);
    }
    EXPECT_EQ(mirror.m_view, m_list->m_mirrorView);
    for (uint32_t view = ERV_Camera; view < ERV_Mirror; ++view)
        EXPECT_EQ(m_state->m_views[view].m_view, m_list->m_view) << "view " << view;
    // The camera's position is row 3 of the inverse view.
    const Vec4 position = m_state->m_views[ERV_Mirror].m_invView.Row(3);
    EXPECT_NEAR(position.w, 1.0f, Tolerance);
    const Vec3 origin = m_list->m_mirrorView.TransformPoint({position.x, position.y, position.z});
    EXPECT_NEAR(origin.x, 0.0f, Tolerance);
    EXPECT_NEAR(origin.y, 0.0f, Tolerance);
    EXPECT_NEAR(origin.z, 0.0f, Tolerance);
}

// Every view's inverses undo their matrix; a matrix whose determinant is
// exactly 0 (no camera set, a flattened projection) inverts to the identity.
TEST_F(FrameState, InversesUndoTheirMatrixAndSingularOnesGiveTheIdentity)
{
    struct SCase
    {
        const char* name;
        Matrix matrix;
        bool singular;
    };
    Matrix flattened = Perspective(1.5f, 1.0f, 0.1f, 100.0f);
    flattened.SetRow(2, {0, 0, 0, 0});
    Matrix noW = RigidTransform(0.4f, {1, 2, 3});
    noW(3, 3) = 0.0f;
    const SCase cases[] = {
        {"identity", Matrix::Identity(), false},
        {"rigid", RigidTransform(1.1f, {5, -3, 2}), false},
        {"perspective", Perspective(1.7f, 1.5f, 0.2f, 300.0f), false},
        {"zero", Matrix{}, true},
        {"flattened", flattened, true},
        {"no w column", noW, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint32_t eye = 0; eye < ESM_Count; ++eye)
        {
            m_list->m_cameraProj[eye] = c.matrix;
            m_list->m_cameraViewProj[eye] = c.matrix;
        }
        m_list->m_view = c.matrix;
        m_state->UpdateRenderView(*m_list);
        const SRenderView& camera = m_state->m_views[ERV_Camera];
        const Matrix* inverses[] = {&camera.m_invView, &camera.m_invProj[0], &camera.m_invProj[2],
                                    &camera.m_invViewProj[1]};
        for (const Matrix* inverse : inverses)
        {
            if (c.singular)
                EXPECT_EQ(*inverse, Matrix::Identity());
            else
                ExpectMatrixNear(c.matrix * *inverse, Matrix::Identity(), 1e-4f);
        }
    }
}

// The sphere holds the near plane's corners: half-height n / P[1][1] at
// distance n, the width by the render aspect.
TEST_F(FrameState, CameraSphereRadiusHoldsTheNearPlane)
{
    struct SCase
    {
        uint32_t width, height;
        float yScale0, yScale1;
        float nearZ;
        float radius0, radius1;
    };
    const SCase cases[] = {
        // h = 2n / P11, w = aspect x h, r = sqrt(h^2 + w^2 + n^2).
        {1000, 1000, 2.0f, 1.0f, 1.0f, std::sqrt(3.0f), 3.0f},
        {1600, 800, 1.0f, 4.0f, 0.5f, std::sqrt(1.0f + 4.0f + 0.25f), std::sqrt(0.0625f + 0.25f + 0.25f)},
        {1280, 720, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " near " << c.nearZ);
        m_state->m_renderWidth = c.width;
        m_state->m_renderHeight = c.height;
        m_list->m_cameraProj[0] = Perspective(c.yScale0, 1.0f, 0.1f, 10.0f);
        m_list->m_cameraProj[1] = Perspective(c.yScale1, 1.0f, 0.1f, 10.0f);
        m_state->UpdateRenderView(*m_list);
        m_state->UpdateCameraSphereRadius(c.nearZ);
        EXPECT_NEAR(m_state->m_cameraSphereRadius[0], c.radius0, Tolerance);
        EXPECT_NEAR(m_state->m_cameraSphereRadius[1], c.radius1, Tolerance);
    }
}

// A point in camera space goes through world space into the cascade, with
// y negated on the way out.
TEST_F(FrameState, CascadeMatricesStartInCameraSpaceAndNegateY)
{
    for (uint32_t cascade = 0; cascade < 3; ++cascade)
    {
        const float scale = 0.1f / static_cast<float>(cascade + 1);
        m_list->m_cascadeMatrices[cascade] =
            Matrix{{scale, 0, 0, 0, 0, 0, scale, 0, 0, scale, 0, 0, 0.5f, 0.25f, 0.125f * cascade, 1}};
    }
    m_state->UpdateRenderView(*m_list);
    m_state->UpdateCSMMatrices(*m_list);
    const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-5, 0.5f, 40}};
    for (uint32_t cascade = 0; cascade < 3; ++cascade)
    {
        for (const Vec3& point : points)
        {
            Matrix cameraToWorld;
            Math::MatInverseFull(&cameraToWorld, m_list->m_view);
            const Vec3 world = cameraToWorld.TransformPoint(point);
            const Vec3 expected = m_list->m_cascadeMatrices[cascade].TransformPoint(world);
            const Vec3 actual = m_state->m_cascadeMatrices[cascade].TransformPoint(point);
            EXPECT_NEAR(actual.x, expected.x, Tolerance);
            EXPECT_NEAR(actual.y, -expected.y, Tolerance);
            EXPECT_NEAR(actual.z, expected.z, Tolerance);
        }
    }
}

namespace
{
// The renderer's lists and indices as the test found them, put back after.
class RenderFrame : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_writeIndex = GRender.m_writeListIndex;
        m_readIndex = GRender.m_readListIndex;
    }
    void TearDown() override
    {
        for (CRenderList& list : GRender.m_renderLists)
        {
            list.Reset();
            list.m_lastFrame = 0;
            list.m_weaponInFront = 0;
            list.m_stereo = 0;
        }
        GRender.m_writeListIndex = m_writeIndex;
        GRender.m_readListIndex = m_readIndex;
        GRenderHost.Reset();
        CGlobalStateTest::TearDown();
    }

    uint32_t m_writeIndex = 0;
    uint32_t m_readIndex = 1;
};

// Clocks that differ in every field, so a mixed-up copy shows.
class CFixedClocksHost : public IRenderHost
{
public:
    SRenderClocks GetClocks() const override { return {10.0f, 0.5f, 20.0f, 0.25f}; }
    void SetWindow(SDL_Window*) override {}
    bool IsSafeMode() const override { return false; }
    float GetSafeRegionRatio() const override { return 1.0f; }
    void OnWindowUpdated() override {}
    // The list that was the write list when each new list was announced.
    void OnRenderListStarted() override { m_started.push_back(&GRender.GetCurrentRenderList()); }
    std::vector<const CRenderList*> m_started;
};

// A pre-draw message that the render side reads and ignores.
void WriteIgnoredMessage()
{
    const uint8_t payload[8] = {};
    CPipe& pipe = GRender.BeginPreDrawCmd(EPDC_Ignored6, sizeof(payload));
    pipe.Write(payload, sizeof(payload));
    GRender.EndPreDrawCmd();
}
} // namespace

// The swap: indices exchanged, the list drawn last time becomes the write
// list and loses its messages and restart request, but keeps its last-frame
// flag and camera block until the main thread writes them again; the list
// handed over keeps everything.
TEST_F(RenderFrame, ToggleSwapsTheListsAndResetsTheNewWriteList)
{
    CRenderList& first = GRender.GetCurrentRenderList();
    CRenderList& second = GRender.GetReadList();
    ASSERT_NE(&first, &second);
    WriteIgnoredMessage();
    first.m_videoRestart = 2;
    second.m_videoRestart = 1;
    second.m_lastFrame = 1;
    second.m_cameraProj[0] = Perspective(2.0f, 1.0f, 0.1f, 10.0f);
    const uint32_t written = first.m_preDrawPipe.GetWritePos();
    EXPECT_GT(written, 0u);
    {
        const uint8_t payload[2] = {};
        CPipe& pipe = GRender.BeginPostDrawCmd(EPODC_ReleaseTexture, sizeof(payload));
        pipe.Write(payload, sizeof(payload));
        GRender.EndPostDrawCmd();
    }
    // Left in the list being drawn: nothing may clear it but the next reset.
    second.m_preDrawPipe.BeginWritingMessage(EPDC_Ignored6, 0);

    const uint32_t writeIndex = GRender.m_writeListIndex;
    GRender.ToggleRenderFrame();

    EXPECT_EQ(GRender.m_writeListIndex, 1 - writeIndex);
    EXPECT_EQ(GRender.m_readListIndex, writeIndex);
    EXPECT_EQ(&GRender.GetReadList(), &first);
    EXPECT_EQ(&GRender.GetCurrentRenderList(), &second);
    EXPECT_EQ(first.m_preDrawPipe.GetWritePos(), written);
    EXPECT_GT(first.m_postDrawPipe.GetWritePos(), 0u);
    EXPECT_EQ(first.m_videoRestart, 2u);
    EXPECT_EQ(second.m_preDrawPipe.GetWritePos(), 0u);
    EXPECT_EQ(second.m_postDrawPipe.GetWritePos(), 0u);
    EXPECT_EQ(second.m_videoRestart, 0u);
    EXPECT_EQ(second.m_lastFrame, 1);
    EXPECT_EQ(second.m_cameraProj[0], Perspective(2.0f, 1.0f, 0.1f, 10.0f));

    GRender.ToggleRenderFrame();
    EXPECT_EQ(GRender.m_writeListIndex, writeIndex);
    EXPECT_EQ(first.m_preDrawPipe.GetWritePos(), 0u);
    EXPECT_EQ(first.m_videoRestart, 0u);
    // The shutdown flag is the read list's.
    EXPECT_TRUE(GRender.IsShuttingDown());
}

// The frame state of a drawn frame comes from the read list and the
// renderer's sizes; the eyes from the list's stereo flag.
TEST_F(RenderFrame, SetupFrameStateReadsTheReadListAndTheSizes)
{
    const uint32_t outputWidth = GRender.m_outputWidth;
    const uint32_t outputHeight = GRender.m_outputHeight;
    const uint32_t renderWidth = GRender.m_renderWidth;
    const uint32_t renderHeight = GRender.m_renderHeight;
    GRender.m_outputWidth = 1920;
    GRender.m_outputHeight = 1080;
    GRender.m_renderWidth = 1600;
    GRender.m_renderHeight = 900;
    GRender.m_safeX = 96;
    GRender.m_safeY = 54;
    GRender.m_safeWidth = 1728;
    GRender.m_safeHeight = 972;
    VMipLOD.ForceSet(-1.5f);
    struct SCase
    {
        uint8_t stereo;
        uint8_t weaponInFront;
        uint32_t endEye;
    };
    const SCase cases[] = {{0, 1, 1}, {1, 0, 2}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stereo " << int(c.stereo));
        CRenderList& read = GRender.GetReadList();
        FillList(read);
        read.m_stereo = c.stereo;
        read.m_weaponInFront = c.weaponInFront;
        read.m_nearZ = 0.1f;
        GRender.GetCurrentRenderList().m_stereo = 1 - c.stereo;
        GRender.m_frameState.m_vuriviruMarker = 7;

        EXPECT_EQ(GRender.SetupFrameState(), c.endEye);
        const CFrameState& state = GRender.m_frameState;
        EXPECT_EQ(state.m_firstEye, 0u);
        EXPECT_EQ(state.m_endEye, c.endEye);
        EXPECT_EQ(state.m_weaponInFront, c.weaponInFront);
        EXPECT_EQ(state.m_vuriviruMarker, 0u);
        EXPECT_FLOAT_EQ(state.m_mipLodBias, -1.5f);
        EXPECT_EQ(state.m_outputWidth, 1920u);
        EXPECT_EQ(state.m_outputHeight, 1080u);
        EXPECT_EQ(state.m_renderWidth, 1600u);
        EXPECT_EQ(state.m_renderHeight, 900u);
        EXPECT_EQ(state.m_safeX, 96u);
        EXPECT_EQ(state.m_safeY, 54u);
        EXPECT_EQ(state.m_safeWidth, 1728u);
        EXPECT_EQ(state.m_safeHeight, 972u);
        EXPECT_EQ(state.m_views[ERV_Camera].m_proj[1], read.m_cameraProj[1]);
        EXPECT_GT(state.m_cameraSphereRadius[0], 0.1f);
    }
    GRender.m_outputWidth = outputWidth;
    GRender.m_outputHeight = outputHeight;
    GRender.m_renderWidth = renderWidth;
    GRender.m_renderHeight = renderHeight;
    GRender.m_safeX = GRender.m_safeY = GRender.m_safeWidth = GRender.m_safeHeight = 0;
}

namespace
{
// The hand-off with the job system running: the render job runs on job
// thread 0 and, with no device, only runs the command pipes of its list.
class RenderFrameJobs : public RenderFrame
{
protected:
    void SetUp() override
    {
        RenderFrame::SetUp();
        GJobSystem.Init();
        GRenderHost.Install(m_host);
    }
    void TearDown() override
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        GJobSystem.Shutdown();
        RenderFrame::TearDown();
    }

    CFixedClocksHost m_host;
};
} // namespace

// Each hand-off stores the application's clocks into the list it hands
// over: the frame time and delta are the game's, or the real ones on a menu
// frame.
TEST_F(RenderFrameJobs, DrawSceneStoresTheClocksIntoTheListItHandsOver)
{
    struct SCase
    {
        bool realTime;
        float frameTime, frameDelta;
    };
    const SCase cases[] = {{false, 10.0f, 0.5f}, {true, 20.0f, 0.25f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.realTime ? "menu frame" : "game frame");
        CRenderList& handed = GRender.GetCurrentRenderList();
        GRender.DrawScene(c.realTime);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        EXPECT_EQ(&GRender.GetReadList(), &handed);
        EXPECT_FLOAT_EQ(handed.m_frameTime, c.frameTime);
        EXPECT_FLOAT_EQ(handed.m_frameDelta, c.frameDelta);
        EXPECT_FLOAT_EQ(handed.m_realTime, 20.0f);
        EXPECT_FLOAT_EQ(handed.m_realDelta, 0.25f);
    }
}

// Every hand-off, a frame's own or one drawn in the middle of a frame (the
// screenshot's wait), tells the host once that the new write list has
// begun, after the swap: what the host adds then shows in the list drawn
// next.
TEST_F(RenderFrameJobs, EachHandOffAnnouncesTheNewWriteList)
{
    for (const bool midFrame : {false, true})
    {
        SCOPED_TRACE(midFrame ? "a frame drawn within a frame" : "a frame's own");
        m_host.m_started.clear();
        CRenderList& handed = GRender.GetCurrentRenderList();
        if (midFrame)
            GRender.RenderThreadSync(false);
        else
            GRender.DrawScene(false);
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        ASSERT_EQ(m_host.m_started.size(), 1u);
        EXPECT_EQ(m_host.m_started[0], &GRender.GetCurrentRenderList());
        EXPECT_NE(m_host.m_started[0], &handed);
    }
    // After the last frame nothing is announced: the host's parts may be gone.
    m_host.m_started.clear();
    GRender.GetCurrentRenderList().m_lastFrame = 1;
    GRender.DrawScene(false);
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    EXPECT_TRUE(m_host.m_started.empty());
    GRender.GetReadList().m_lastFrame = 0;
}

// The main thread and another poster keep writing command messages while
// the render job takes the other list; every hand-off waits for the previous
// job, so the two lists alternate and a list is never read while written
// (the ThreadSanitizer tree runs this).
TEST_F(RenderFrameJobs, ListsChangeSidesWhileMessagesArePosted)
{
    constexpr int Frames = 40;
    constexpr int PostedMessages = 2000;
    std::atomic<bool> posted{false};
    std::thread poster(
        [&posted]
        {
            for (int message = 0; message < PostedMessages; ++message)
            {
                WriteIgnoredMessage();
                std::this_thread::yield();
            }
            posted.store(true);
        });
    for (int frame = 0; frame < Frames || !posted.load(); ++frame)
    {
        WriteIgnoredMessage();
        CRenderList& write = GRender.GetCurrentRenderList();
        CRenderList& read = GRender.GetReadList();
        write.m_weaponInFront = static_cast<uint8_t>(frame & 1);
        GRender.DrawScene(false);
        EXPECT_EQ(&GRender.GetReadList(), &write) << "frame " << frame;
        EXPECT_EQ(&GRender.GetCurrentRenderList(), &read) << "frame " << frame;
    }
    poster.join();
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    EXPECT_FALSE(GRender.IsShuttingDown());
}
