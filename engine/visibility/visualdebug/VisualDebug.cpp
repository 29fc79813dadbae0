// The scripts' debug shapes: matching by name prefix, ageing, and drawing
// through the line renderer and the font printer.
#include "engine/visibility/visualdebug/VisualDebug.h"

#include "engine/shell/System.h"
#include "engine/visibility/FontRenderHelper.h"
#include "engine/visibility/LineRender.h"
#include "engine/world/World.h"

#include <cstring>

// Built with the other global objects of the program, after the script
// strings and before the command registry (see game/Globals.cpp).
__attribute__((init_priority(135))) CVisualDebug GVisualDebug;

namespace
{
// The world transform of the entity of that id; false when the world has no
// such entity.
bool GetEntityWorld(unsigned entityId, Matrix& out)
{
    const CEntity* entity = GWorld->GetEntity(static_cast<int>(entityId));
    if (!entity)
        return false;
    out = entity->m_transformId != CTransformManager::InvalidId
              ? GTransformManager->GetWorldMatrix(entity->m_transformId)
              : Matrix::Identity();
    return true;
}

// Row r of m as a point, carried by the entity's transform when attached.
Vec3 WorldPoint(const CVisualDebug::Entry& entry, int r)
{
    const Vec3 local(entry.matrix(r, 0), entry.matrix(r, 1), entry.matrix(r, 2));
    Matrix entity;
    if (entry.entityId != 0 && GetEntityWorld(entry.entityId, entity))
        return entity.TransformPoint(local);
    return local;
}

// An entry matches when it follows the same entity and its whole name opens
// the name asked for.
bool Matches(const CVisualDebug::Entry& entry, const char* name, unsigned entityId)
{
    return entry.entityId == entityId &&
           std::strncmp(entry.name.c_str(), name, static_cast<size_t>(entry.name.Length())) == 0;
}
} // namespace

// The lists go in the reverse of their declaration, texts first.
CVisualDebug::~CVisualDebug() = default;

void CVisualDebug::Entry::GetMatrix(Matrix& out, bool withLocal) const
{
    Matrix entity;
    if (entityId == 0 || !GetEntityWorld(entityId, entity))
    {
        out = withLocal ? matrix : Matrix::Identity();
        return;
    }
    if (!withLocal)
    {
        out = entity;
        return;
    }
    // Axes turned by the entity's rotation, the origin carried as a point.
    for (int r = 0; r < 4; ++r)
    {
        const Vec3 row(matrix(r, 0), matrix(r, 1), matrix(r, 2));
        const Vec3 mapped = r < 3 ? entity.TransformVector(row) : entity.TransformPoint(row);
        out.SetRow(r, Vec4(mapped, matrix(r, 3)));
    }
}

// The scripts' add and remove calls leave the lists alone in this game.
void CVisualDebug::AddLine(const char*, unsigned, const Vec3&, const Vec3&, unsigned, float) {}
void CVisualDebug::AddSphere(const char*, unsigned, const Vec3&, float, unsigned, float) {}
void CVisualDebug::AddBox(const char*, unsigned, const Vec3&, const Vec3&, unsigned, float) {}
void CVisualDebug::AddBoxMatrix(const char*, unsigned, const Matrix&, const Vec3&, unsigned, float) {}
void CVisualDebug::AddCone(const char*, unsigned, const Vec3&, const Vec3&, float, float, unsigned, float) {}
void CVisualDebug::AddText(const char*, unsigned, const Vec3&, const String&, float, float, unsigned, float) {}
void CVisualDebug::RemoveLine(const char*, unsigned) {}
void CVisualDebug::RemoveSphere(const char*, unsigned) {}
void CVisualDebug::RemoveBox(const char*, unsigned) {}
void CVisualDebug::RemoveCone(const char*, unsigned) {}
void CVisualDebug::RemoveText(const char*, unsigned) {}

void CVisualDebug::Clear()
{
    m_lines.Clear();
    m_spheres.Clear();
    m_boxes.Clear();
    m_cones.Clear();
    m_texts.Clear();
}

CVisualDebug::Entry* CVisualDebug::GetEntry(EntryList& list, const char* name, unsigned entityId)
{
    for (Entry& entry : list)
        if (Matches(entry, name, entityId))
            return &entry;
    // Exactly one more slot, not the usual growth.
    list.Resize(list.Count() + 1);
    return &list.Back();
}

void CVisualDebug::RemoveEntry(EntryList& list, const char* name, unsigned entityId)
{
    for (uint32_t i = 0; i < list.Count(); ++i)
    {
        if (Matches(list[i], name, entityId))
        {
            list.RemoveAt(i);
            return;
        }
    }
}

void CVisualDebug::Update(EntryList& list, float dt)
{
    Matrix unused;
    for (uint32_t i = list.Count(); i-- > 0;)
    {
        Entry& entry = list[i];
        if (entry.lifetime >= 0.0f)
        {
            entry.lifetime -= dt;
            if (entry.lifetime <= 0.0f)
            {
                list.RemoveAt(i);
                continue;
            }
        }
        if (entry.entityId != 0 && !GetEntityWorld(entry.entityId, unused))
            list.RemoveAt(i);
    }
}

void CVisualDebug::Render()
{
    const float dt = GSystem.GetGameDelta();
    Update(m_lines, dt);
    Update(m_spheres, dt);
    Update(m_boxes, dt);
    Update(m_cones, dt);
    Update(m_texts, dt);

    Matrix world;
    for (const Entry& entry : m_lines)
        GLineRender.DrawLine3D(entry.color, WorldPoint(entry, 0), WorldPoint(entry, 1), SG_Translucent1);
    for (const Entry& entry : m_spheres)
    {
        entry.GetMatrix(world, true);
        GLineRender.DrawSphere(static_cast<int>(entry.color), world, entry.params[0], SG_ComposeMaterial);
    }
    for (const Entry& entry : m_boxes)
    {
        entry.GetMatrix(world, true);
        const Vec3 half(entry.params[0] * 0.5f, entry.params[1] * 0.5f, entry.params[2] * 0.5f);
        GLineRender.DrawBox(static_cast<int>(entry.color), Box(-half, half), world, SG_Translucent1);
    }
    for (const Entry& entry : m_cones)
    {
        entry.GetMatrix(world, true);
        GLineRender.DrawCone(entry.color, entry.params[0], entry.params[1], world);
    }

    CEntityCamera* camera = GWorld->GetCamera();
    for (const Entry& entry : m_texts)
    {
        Vec3 screen;
        if (!camera || !camera->ProjectToScreen(screen, WorldPoint(entry, 3)))
            continue;
        Vec2 position(screen.x + entry.params[0], screen.y + entry.params[1]);
        FontRenderHelper::Print<char>(&position, entry.color, entry.text.c_str(), StringGeneric,
                                      CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1.0f, 0.0f, nullptr, 0);
    }
}

void CVisualDebug::Foreach(EntryList& list, void (*fn)(const Entry&))
{
    for (const Entry& entry : list)
        fn(entry);
}
