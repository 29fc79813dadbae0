#pragma once
// Stand-in for visibility and debug drawing until they are built: the line
// renderer's start and stop, the render scene's visibility jobs and the
// sector graph held by the sector manager, under the real names. 2D drawing
// draws nothing; with m_recording set, the quads and outlines are kept in
// m_drawn so tests can read what was drawn. The visibility subsystem replaces
// this file.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

class CTextureRes;

class CLineRender
{
public:
    // One 2D quad or outline.
    struct SDrawn
    {
        enum EKind
        {
            eKindTexturedQuad,
            eKindQuad,
            eKindRect
        };
        EKind m_kind;
        CTextureRes* m_texture;
        unsigned m_colour;
        Vec2 m_corner1;
        Vec2 m_corner2;
        int m_group;
    };

    static void Init(unsigned) {}
    static void Shutdown() {}

    void DrawQuad2D(CTextureRes* texture, unsigned colour, const Vec2& corner1, const Vec2& corner2, int group)
    {
        Record(SDrawn{SDrawn::eKindTexturedQuad, texture, colour, corner1, corner2, group});
    }
    void DrawQuad2D(unsigned colour, const Vec2& corner1, const Vec2& corner2, int group)
    {
        Record(SDrawn{SDrawn::eKindQuad, nullptr, colour, corner1, corner2, group});
    }
    void DrawRect2D(unsigned colour, const Vec2& corner1, const Vec2& corner2, int group)
    {
        Record(SDrawn{SDrawn::eKindRect, nullptr, colour, corner1, corner2, group});
    }

    bool m_recording = false;
    TDynArray<SDrawn> m_drawn;

private:
    void Record(const SDrawn& drawn)
    {
        if (m_recording)
            m_drawn.PushBack(drawn);
    }
};

inline CLineRender GLineRender;

class CRenderScene
{
public:
    void RunUpdateOccludersJobs() {}
    void RunUpdateVisibilityJobs() {}
    void WaitForVisibilityJobs() {}
};

class CSectorGraph
{
public:
    virtual ~CSectorGraph() = default;
};

class CSectorManager
{
public:
    CSectorGraph* m_graph = nullptr;
};

inline CSectorManager GSectorManager;
