// The in-world screen's input: the entity's cursor ray (the camera's centre
// ray brought into the entity's space and cast against a 2,000-triangle
// screen mesh through the ray caster) against a plain ray-triangle loop over
// the same triangles with the texture coordinates interpolated at the hit;
// and the manager's hover check of 200 screen records of four nodes each
// against a plain rectangle test over the same nodes, each record's hits
// kept and compared with the last check's.

#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "core/math/HalfFloat.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "engine/world/EntityCamera.h"
#include "tests/support/TestWorld.h"
#include "tools/meshwriter/MeshWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A 2 m x 1 m screen facing -y as a grid of 40 x 25 quads: 2,000 triangles.
MeshWriter::SMeshData MakeGridScreen()
{
    constexpr int Columns = 40, Rows = 25;
    MeshWriter::SMeshData mesh = MeshWriter::MakeScreen("screen", 1.0f, "m");
    mesh.vertices.clear();
    mesh.indices.clear();
    const float normal[3] = {0, -1, 0};
    for (int row = 0; row <= Rows; ++row)
        for (int column = 0; column <= Columns; ++column)
        {
            const float u = float(column) / Columns, v = float(row) / Rows;
            const float position[3] = {-1.0f + 2.0f * u, 0.0f, 0.5f - v};
            const float uv[2] = {u, v};
            mesh.vertices.push_back(MeshWriter::MakeVertex(position, normal, uv));
        }
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
        {
            const auto at = [&](int r, int c) { return uint16_t(r * (Columns + 1) + c); };
            // Counter-clockwise from the front, as the screen's own quad.
            for (uint16_t index : {at(row + 1, column), at(row + 1, column + 1), at(row, column + 1),
                                   at(row + 1, column), at(row, column + 1), at(row, column)})
                mesh.indices.push_back(index);
        }
    mesh.chunks[0].primCount = uint32_t(mesh.indices.size() / 3);
    mesh.chunks[0].numVertices = uint32_t(mesh.vertices.size());
    return mesh;
}

void SetFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    GFileSystem.SetVirtualFile(String(path.c_str()), reinterpret_cast<const char*>(bytes.data()),
                               uint32_t(bytes.size()));
}

// The peer's triangle: its corners and their texture coordinates.
struct SPeerTriangle
{
    Vec3 m_corner[3];
    Vec2 m_uv[3];
};

// The nearest hit of the ray over the triangles, both sides hit alike
// (Moeller-Trumbore), and the (u, v') there.
bool PeerCast(const std::vector<SPeerTriangle>& triangles, const Vec3& origin, const Vec3& direction, Vec2& uv)
{
    float nearest = 3.4e38f;
    bool hit = false;
    for (const SPeerTriangle& t : triangles)
    {
        const Vec3 e1 = t.m_corner[1] - t.m_corner[0];
        const Vec3 e2 = t.m_corner[2] - t.m_corner[0];
        const Vec3 p = Cross(direction, e2);
        const float det = Dot(e1, p);
        if (std::fabs(det) < 1e-12f)
            continue;
        const float inverse = 1.0f / det;
        const Vec3 s = origin - t.m_corner[0];
        const float b1 = Dot(s, p) * inverse;
        if (b1 < 0.0f || b1 > 1.0f)
            continue;
        const Vec3 q = Cross(s, e1);
        const float b2 = Dot(direction, q) * inverse;
        if (b2 < 0.0f || b1 + b2 > 1.0f)
            continue;
        const float distance = Dot(e2, q) * inverse;
        if (distance >= nearest)
            continue;
        nearest = distance;
        hit = true;
        uv = t.m_uv[0] * (1.0f - b1 - b2) + t.m_uv[1] * b1 + t.m_uv[2] * b2;
    }
    return hit;
}

void BM_EntityCursorRayAgainstAPlainTriangleLoop(benchmark::State& state)
{
    GRender.m_renderWidth = 1280;
    GRender.m_renderHeight = 720;
    const MeshWriter::SMeshData mesh = MakeGridScreen();
    SetFile("data\\meshes\\bench_screen.metabin", MeshWriter::WriteMetabin(mesh));
    SetFile("data\\meshes\\bench_screen.qzm", MeshWriter::WriteQzm(mesh));
    const std::string tree = "<object id=\"screen\" timeline_length=\"100\" />";
    SetFile(std::string(GFileSystem.GetDataFolder().c_str()) + "\\vuriviru\\bench_screen.aix",
            std::vector<uint8_t>(tree.begin(), tree.end()));
    {
        CTestWorld world;
        CEntityCamera* camera = new CEntityCamera();
        camera->Attach(world.Get());
        world->m_camera = camera;
        // 1.5 m in front, looking along +y at a point off the centre.
        camera->SetLocalTransform(Vec3(0.31f, -1.5f, 0.13f),
                                  Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), -1.5707964f));
        camera->TransformUpdateCamera();
        CEntityVuriviru* entity = new CEntityVuriviru();
        entity->Create(String("bench_screen"), String("data\\meshes\\bench_screen"), String("screen"), false);
        entity->Attach(world.Get());
        entity->Start();
        const Vec2 centre(640.0f, 360.0f);

        std::vector<SPeerTriangle> triangles;
        for (size_t i = 0; i < mesh.indices.size(); i += 3)
        {
            SPeerTriangle t;
            for (int c = 0; c < 3; ++c)
            {
                const MeshVertex& v = mesh.vertices[mesh.indices[i + c]];
                t.m_corner[c] = Vec3(v.m_position[0], v.m_position[1], v.m_position[2]);
                t.m_uv[c] = Vec2(Half4::HalfToFloat(v.m_uv0[0]), 1.0f - Half4::HalfToFloat(v.m_uv0[1]));
            }
            triangles.push_back(t);
        }
        Vec2 peerCursor(0.0f, 0.0f);
        const auto peer = [&]
        {
            Vec3 nearPoint, farPoint;
            camera->GetRay(centre, nearPoint, farPoint);
            const Vec3 direction = (farPoint - nearPoint).Normalized();
            benchmark::DoNotOptimize(PeerCast(triangles, nearPoint, direction, peerCursor));
        };
        const auto subject = [&] { benchmark::DoNotOptimize(entity->RefreshCursorIntersection(centre)); };
        subject();
        peer();
        const Vec2 cursor = entity->GetCursor();
        const bool same = std::fabs(cursor.x - peerCursor.x) < 1e-3f && std::fabs(cursor.y - peerCursor.y) < 1e-3f;
        if (PeerPair::SameResult(state, same, "the cursor on the screen"))
            PeerPair::Run(state, subject, peer, 20);
        delete entity;
        world->m_camera = nullptr;
        camera->Detach(world.Get());
        delete camera;
        GVuriviruManager.Shutdown();
    }
    GGeomRes.Shutdown();
}
BENCHMARK(BM_EntityCursorRayAgainstAPlainTriangleLoop)->Unit(benchmark::kMicrosecond);

// The peer's screen: the nodes of one tree and the hits of its last check.
struct SPeerScreen
{
    std::vector<CVuriviruObject*> m_nodes;
    std::vector<CVuriviruObject*> m_hovered;
};

bool Holds(const CVuriviruObject& node, const Vec2& point)
{
    const Vec2 half = node.m_absolute.m_size * 0.5f;
    const Vec2 centre = node.m_absolute.m_position;
    return point.x >= centre.x - half.x && point.x <= centre.x + half.x && point.y >= centre.y - half.y &&
           point.y <= centre.y + half.y;
}

void BM_HoverOf200RecordsAgainstAPlainRectangleTest(benchmark::State& state)
{
    constexpr int Records = 200;
    GRender.m_renderWidth = 1280;
    GRender.m_renderHeight = 720;
    std::vector<CVuriviruObjectPtr> trees;
    std::vector<SPeerScreen> peers(Records);
    for (int i = 0; i < Records; ++i)
    {
        CVuriviruObjectPtr root(new CVuriviruObject(String(("screen" + std::to_string(i)).c_str())));
        root->timeline_length = 1000.0f;
        for (const char* name : {"a", "b", "c"})
            root->CreateItem(String(name))->timeline_length = 1000.0f;
        const int id = GVuriviruManager.Start(root, 0.0f, 0.0f, false, false);
        GVuriviruManager.FindPlaying(id)->m_squirrelId = 1;
        // Three buttons in a row, shifted per record: some lie under the
        // mouse, some not.
        int number = 0;
        for (const auto& child : root->m_children)
        {
            child.second->m_absolute.m_position = Vec2(float(200 + 100 * number + (i % 7) * 20), 300.0f);
            child.second->m_absolute.m_size = Vec2(90.0f, 40.0f);
            peers[i].m_nodes.push_back(child.second.Get());
            ++number;
        }
        peers[i].m_nodes.push_back(root.Get());
        trees.push_back(root);
    }
    const Vec2 mouse(330.0f, 720.0f - 310.0f); // a window point, y down
    const Vec2 point(mouse.x, 720.0f - mouse.y);
    const auto subject = [&] { benchmark::DoNotOptimize(GVuriviruManager.MouseMove(mouse)); };
    std::vector<CVuriviruObject*> hits;
    const auto peer = [&]
    {
        for (SPeerScreen& screen : peers)
        {
            hits.clear();
            for (CVuriviruObject* node : screen.m_nodes)
                if (node->IsVisible() && Holds(*node, point))
                    hits.push_back(node);
            std::sort(hits.begin(), hits.end());
            benchmark::DoNotOptimize(hits == screen.m_hovered);
            screen.m_hovered.swap(hits);
        }
    };
    subject();
    peer();
    size_t subjectHits = 0, peerHits = 0;
    for (const auto& entry : GVuriviruManager.m_playing)
        subjectHits += entry.second->m_hovered.Count();
    for (const SPeerScreen& screen : peers)
        peerHits += screen.m_hovered.size();
    if (PeerPair::SameResult(state, subjectHits == peerHits && subjectHits > 0, "the hovered nodes"))
        PeerPair::Run(state, subject, peer, 10);
    GVuriviruManager.m_events.Clear();
    GVuriviruManager.Shutdown();
}
BENCHMARK(BM_HoverOf200RecordsAgainstAPlainRectangleTest)->Unit(benchmark::kMicrosecond);
} // namespace
