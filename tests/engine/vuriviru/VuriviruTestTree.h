#pragma once
// Small Vuriviru trees built in code for the node tests, and a texture that
// counts its references without a renderer.

#include "engine/render/RenderHost.h"
#include "engine/resource/TextureRes.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruObject.h"

#include <initializer_list>
#include <string>
#include <vector>

// Destroys the tree at its root when the test ends, so that no test leaks
// the parent-child cycles it builds.
class CTreeGuard
{
public:
    explicit CTreeGuard(CVuriviruObjectPtr root)
        : m_root(static_cast<CVuriviruObjectPtr&&>(root))
    {
    }
    ~CTreeGuard()
    {
        if (m_root)
            m_root->Destroy();
    }
    CVuriviruObject* operator->() const { return m_root.Get(); }
    const CVuriviruObjectPtr& Get() const { return m_root; }

private:
    CVuriviruObjectPtr m_root;
};

inline CVuriviruObjectPtr MakeNode(const char* name) { return CVuriviruObjectPtr(new CVuriviruObject(String(name))); }

// Starts the tree on the screen with a script object listening (id 1), so
// that its events are queued; its playing id.
inline int StartListened(const CVuriviruObjectPtr& root)
{
    const int id = GVuriviruManager.Start(root, 0.0f, 0.0f, false, false);
    GVuriviruManager.FindPlaying(id)->m_squirrelId = 1;
    return id;
}

// One manager frame of that many seconds on both clocks.
inline void AdvanceManager(float seconds)
{
    SRenderClocks clocks;
    clocks.m_gameDelta = seconds;
    clocks.m_realDelta = seconds;
    GVuriviruManager.Tick(clocks);
}

// A value curve of the given keys (x time, y value).
inline CVuriviruCurvePtr MakeCurve(std::initializer_list<Vec2> keys)
{
    CVuriviruCurvePtr curve(new CCurve2D());
    for (const Vec2& key : keys)
        curve->AddNode(key, false, -1.0f);
    return curve;
}

// The ids of a node's children in draw order.
inline std::vector<std::string> DrawOrder(const CVuriviruObject& node)
{
    std::vector<std::string> ids;
    for (int32_t number : node.m_childOrder)
        ids.push_back(node.m_children.Find(number)->second->id.c_str());
    return ids;
}

// A texture whose load and unload do nothing, so that slots can count its
// references; m_unloads counts the times its references fell to none.
class CCountedTexture : public CTextureRes
{
public:
    CCountedTexture()
        : CTextureRes(CPath())
    {
    }
    void GPULoad() override {}
    void GPUUnload() override { ++m_unloads; }

    int m_unloads = 0;
};
