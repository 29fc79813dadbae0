#pragma once
// Lens flares: named definitions, each a node graph (CLensFlareGraph) of
// element blocks placed along the line from a light's screen position through
// the screen centre (CLensFlareElement) or at fixed screen places
// (CLensFlareElementStatic), with an atlas texture, glow settings and sizes.
// GLensFlareManager loads every definition at start-up from the script file
// DEFINITIONS_FILENAME (a table of definition tables in the script object
// serializer's form), keeps them by name and writes them back (SaveAll,
// through the scripts' q_Common.TextSerialize).
//
// A definition is held by reference: its textures load when its first user
// takes a reference and go with the last one; the count never drops below 0.
// Reload carries each name's count to the definition loaded under it (and
// loads its textures), so users holding a name stay counted.
//
// Gather adds one lens-flare instance and one part per visible element to
// the current render list, which the renderer projects, sorts and draws.
//
// Threads: Init runs on the start-up thread while the main thread shows the
// loading screen; everything else on the main thread, without locks.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/reflection/Graph.h"
#include "engine/render/FlareRecords.h"
#include "engine/render/LensFlareDefinitions.h"

#include <cstdint>

class CClassDescription;
class CRenderList;
class CScriptObject;
class CTextureRes;

class CLensFlareElementBase : public CGraphBlock
{
public:
    // The part flags (GetFlags).
    static constexpr uint32_t FLAG_ROTATE = CLensFlarePart::FLAG_ROTATE;
    static constexpr uint32_t FLAG_POSITION_MODIFIER = CLensFlarePart::FLAG_POSITION_MODIFIER;
    static constexpr uint32_t FLAG_CUSTOM_TEXTURE = CLensFlarePart::FLAG_CUSTOM_TEXTURE;

    static inline CClassDescription* s_classDesc = nullptr;
    // editorPos, customTexture, imageIndex, size, color, glowSource, useGlow,
    // glowStrength.
    static void FillProperties(TDynArray<CProperty>& properties);

    CLensFlareElementBase() = default;
    ~CLensFlareElementBase() override;

    const char* GetClassName() const override { return "CLensFlareElementBase"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // A new custom texture while the graph is referenced is loaded anew.
    void OnPropertyChangedInEditor(void* member, int index) override;
    void SetParent(CGraph* parent) override { m_parent = parent; }
    bool AllowDelete() const override { return true; }

    // The custom texture by its file name without extension; none for none.
    void CreateTexture();
    void DestroyTexture();
    // The other's settings and custom texture (one more reference); no parent.
    virtual void Copy(const CLensFlareElementBase* other);
    virtual uint32_t GetFlags() const;
    // The common fields; a plain element's part has kind 0 at (0, 0).
    virtual void Gather(CLensFlarePart& part, const Vec3& lightPosition, uint16_t atlasTexture) const;
    virtual bool IsElementVisilble(const Vec3&) const { return true; }

    String m_customTexture;
    uint32_t m_imageIndex = 0; // atlas cell: row index / layoutWidth, column index mod layoutWidth
    float m_size = 0.1f;
    Vec3 m_color = {1.0f, 1.0f, 1.0f};
    bool m_glowSource = false;
    bool m_useGlow = false;
    float m_glowStrength = 1.0f;

    CTextureRes* m_texture = nullptr; // while the graph is referenced
    CGraph* m_parent = nullptr;

protected:
    // The class an element is, so that a graph's gather reaches each
    // element's test and part without virtual calls.
    enum class EKind : uint8_t
    {
        Base,   // a plain element, or a class that may answer the tests itself
        Axis,   // CLensFlareElement
        Static, // CLensFlareElementStatic
    };
    explicit CLensFlareElementBase(EKind kind)
        : m_kind(kind)
    {
    }
    // The common fields with the given flags.
    void GatherCommon(CLensFlarePart& part, uint16_t atlasTexture, uint32_t flags) const;

private:
    friend class CLensFlareGraph;
    // IsElementVisilble at the camera's distance from the light, which the
    // first element that needs it works out for all (below 0: not yet).
    bool IsVisibleFor(const Vec3& lightPosition, float& cameraDistance) const;

    EKind m_kind = EKind::Base;
};

// An element on the flare axis.
class CLensFlareElement final : public CLensFlareElementBase
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    static void FillProperties(TDynArray<CProperty>& properties);

    CLensFlareElement()
        : CLensFlareElementBase(EKind::Axis)
    {
    }

    const char* GetClassName() const override { return "CLensFlareElement"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // "Pos 0.10 Image 0", or the custom texture's name for the image.
    String GetLabel() const override;
    void Copy(const CLensFlareElementBase* other) override;
    uint32_t GetFlags() const override;
    void Gather(CLensFlarePart& part, const Vec3& lightPosition, uint16_t atlasTexture) const override;
    bool IsElementVisilble(const Vec3& lightPosition) const override;

    // The distance fade seen from the world camera, in [0, 1].
    float CalcFadeOut(const Vec3& lightPosition) const;
    // The fade at camera distance d before clamping: 1 up to begin, 0 at end
    // (with end = begin: 1 nearer than begin, else 0).
    float FadeAt(float distance) const;
    // IsElementVisilble and Gather at the camera's distance from the light,
    // worked out here when below 0.
    bool IsVisibleAtDistance(const Vec3& lightPosition, float& cameraDistance) const;
    void GatherAtDistance(CLensFlarePart& part, const Vec3& lightPosition, uint16_t atlasTexture,
                          float& cameraDistance) const;

    float m_position = 0.1f; // on the flare axis; 0 on the light
    bool m_rotate = false;
    bool m_useFlareFadeOut = false;
    float m_flareFadeOutBegin = 5.0f;
    float m_flareFadeOutEnd = 7.0f;
};

// An element at a fixed screen place.
class CLensFlareElementStatic final : public CLensFlareElementBase
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    static void FillProperties(TDynArray<CProperty>& properties);

    CLensFlareElementStatic()
        : CLensFlareElementBase(EKind::Static)
    {
    }

    const char* GetClassName() const override { return "CLensFlareElementStatic"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // "Static [0.00, 0.00] Image 0", or the custom texture's name.
    String GetLabel() const override;
    void Copy(const CLensFlareElementBase* other) override;
    uint32_t GetFlags() const override;
    void Gather(CLensFlarePart& part, const Vec3& lightPosition, uint16_t atlasTexture) const override;

    Vec2 m_position = {0.0f, 0.0f};
    bool m_useFlarePositionModifier = false;
    Vec2 m_refFlarePosition = {0.0f, 0.0f};
    float m_flareDistance = 1.0f;

private:
    friend class CLensFlareGraph;
    // Gather without the virtual call (the graph's gather).
    void GatherStatic(CLensFlarePart& part, uint16_t atlasTexture) const;
};

class CLensFlareGraph final : public CGraph
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    // texture, layoutWidth, layoutHeight, length.
    static void FillProperties(TDynArray<CProperty>& properties);

    // Releases every texture, then the graph deletes the elements.
    ~CLensFlareGraph() override;

    const char* GetClassName() const override { return "CLensFlareGraph"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // A new atlas texture while referenced is loaded anew.
    void OnPropertyChangedInEditor(void* member, int index) override;

    // 0 -> 1 loads the atlas and every element's texture.
    void AddRef();
    // 1 -> 0 releases them; at 0 nothing changes.
    void RemoveRef();
    int GetRefCount() const { return m_refCount; }

    void CreateTexture();
    void DestroyTexture();
    void CreateAllTextures();
    void DestroyAllTextures();

    // Whether an element is seen from lightPosition.
    bool TryGather(const Vec3& lightPosition) const;
    // The instance and its visible elements' parts into the current render
    // list; the instance's index (the name is not used).
    int Gather(const char* name, const Vec3& lightPosition, float intensity, bool directional) const;
    // What TryGather and then Gather give, in one walk over the elements:
    // the instance's index, or -1 and nothing added when no element is seen.
    int GatherIfSeen(const Vec3& lightPosition, float intensity, bool directional) const;

    String m_texture;
    int32_t m_layoutWidth = 4;
    int32_t m_layoutHeight = 1;
    float m_length = 1.0f;

    CTextureRes* m_textureRes = nullptr; // while referenced

protected:
    // Only lens-flare elements.
    bool AcceptsBlock(const CGraphItem& item) const override;

private:
    // Gather into that list; with onlySeen, nothing and -1 when no element is seen.
    int GatherInto(CRenderList& list, const Vec3& lightPosition, float intensity, bool directional,
                   bool onlySeen) const;

    int32_t m_refCount = 0;
};

class CLensFlareManager final : public ILensFlareDefinitions
{
public:
    static const char* const DEFINITIONS_FILENAME; // "gameplay/const/LensFlareDefinitions.nut"

    // Registers the four classes (after GClassManager.Init), in the order
    // base element, element, static element, graph.
    static void RegisterClasses();

    void Init() { Reload(); }
    // Deletes every definition and loads the definitions file; each name's
    // references carry over.
    void Reload();
    void Shutdown() { DeleteAll(); }
    void DeleteAll();

    // A new graph from a definition table; null (logged) when it is no table.
    CLensFlareGraph* LoadFlare(CScriptObject& definition, const char* name);
    // The manager owns the graph; the name must be new.
    void AddFlare(const String& name, CLensFlareGraph* graph);
    // Nothing when absent.
    void DeleteFlare(const String& name);
    // Every definition back into the definitions file of the scripts' source
    // folder.
    void SaveAll();

    // The file names, without extension, of the named definition's atlas and
    // then of its elements' custom textures, skipping empty ones, keeping
    // duplicates; none for an unknown name.
    TDynArray<String> GetLensFlareTextureNames(const char* name) const;
    // The same appended to a script array (the script function
    // "GetLensFlareTextureArray").
    static void GetLensFlareTextureArray(const char* name, CScriptObject& array);

    const TDynArray<String>& GetNames() const { return m_names; }

    // Changes whenever a definition is added or deleted: a graph looked up
    // by name stays that name's graph while this stays the same.
    uint32_t GetGeneration() const { return m_generation; }

    // --- ILensFlareDefinitions ---
    CLensFlareGraph* GetFlare(const String& name) const override;
    void AddRef(CLensFlareGraph& graph) override { graph.AddRef(); }
    void RemoveRef(CLensFlareGraph& graph) override { graph.RemoveRef(); }
    bool TryGather(const CLensFlareGraph& graph, const Vec3& lightPosition) const override
    {
        return graph.TryGather(lightPosition);
    }
    int Gather(const CLensFlareGraph& graph, const char* name, const Vec3& lightPosition, float intensity,
               bool directional) const override
    {
        return graph.Gather(name, lightPosition, intensity, directional);
    }

private:
    TArrayMap<String, CLensFlareGraph*> m_flares; // owned
    TDynArray<String> m_names;                    // in the order loaded or added
    uint32_t m_generation = 0;
};

extern CLensFlareManager GLensFlareManager;
