#pragma once
// CVuriviruObject: one node of a Vuriviru tree, an animated 2D element with
// its own timeline. It carries the settings of its .aix file
// (SVuriviruSettings, named after their attributes), seventeen curves, its children in draw order and the
// state that playback accumulates in its record (CAbsoluteInfo).
//
// Ownership: nodes are shared through CVuriviruObjectPtr. A child holds its
// parent and the parent its children, both strongly, so a tree is freed only
// after Destroy has cut these links from its root down. Every node owns its
// curves (no two nodes share one), and a record owns its texture references,
// its base mask slot, its external tree and its text colours until its
// Destroy.
//
// Ids: AddItem gives every attached node the next value of the process-wide
// m_uniqueId (0 first); the number keys the node in its parent's m_children
// and is never reused. A node attached with an empty id is named "#" and its
// number. Attaching a node that already has a parent, or one of the node's
// own ancestors, is refused with a warning.
//
// Failure: DeleteChild and SetProperty answer false and change nothing;
// FindItem answers null. Nothing else fails.
//
// Threads: nodes, their curves and records belong to the main thread; the
// menus' loading thread may only call FindItem on a tree nobody changes
// meanwhile. m_uniqueId is atomic because trees are also read on the
// start-up thread.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/RefCounted.h"
#include "core/base/Set.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/files/FileDataSimpleXMLNode.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"
#include "engine/reflection/Curves.h"
#include "engine/vuriviru/VuriviruAtlas.h"
#include "engine/vuriviru/VuriviruSettings.h"
#include "engine/vuriviru/VuriviruWindow.h"

#include <atomic>
#include <cstdint>

class CTextureRes;
class CVuriviruObject;
class CVuriviruTrisBuffer;

using CVuriviruObjectPtr = Ptr<CVuriviruObject, PtrGuardianMultiThreadsUnsafe>;
using CVuriviruCurvePtr = Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe>;
using CVuriviruAtlasPtr = VuriviruAtlasPtr;

// A vertex of a node's screen polygon: position in pixels, sprite and mask
// texture coordinates.
struct CVuriviruPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float mu = 0.0f;
    float mv = 0.0f;
};

class CVuriviruObject : public CRefCountedObject, public SVuriviruSettings
{
public:
    using TVuriviruAllocator = TaggedAllocator<MEMTAG_VURIVIRU>;
    using TChildren =
        TArrayMap<int32_t, CVuriviruObjectPtr, true, Less<TPair<int32_t, CVuriviruObjectPtr>>, TVuriviruAllocator>;
    using TTextColors = TDynArray<uint32_t, TaggedAllocator<MEMTAG_DYNARRAY>>;

    // One texture slot of a record: a texture (or atlas entry) by name with
    // one reference on it, its pixel size and its rectangle in texture
    // coordinates. Copies add their reference before dropping the old one.
    class CTexture
    {
    public:
        CTexture() = default;
        CTexture(const CTexture& other);
        CTexture& operator=(const CTexture& other);
        ~CTexture();

        // Drops the reference (the pointer becomes null) and empties the
        // name; size and rectangle stay.
        void Release();
        // Whether the slot shows the texture that text and video are drawn
        // into ("#rtvurivirutext").
        bool ShowsDynamicTexture() const;

        String m_name = StringEmpty; // empty: no texture
        CTextureRes* m_res = nullptr;
        Vec2 m_size{0.0f, 0.0f};
        Vec2 m_uvLeftTop{0.0f, 0.0f};
        Vec2 m_uvRightBottom{0.0f, 0.0f};
    };

    // The state a node accumulates from its parent's record and its own
    // settings while it plays; hit testing and drawing read it. The fields
    // marked root state mean something only in the record the manager
    // passes to a tree's root.
    class CAbsoluteInfo
    {
    public:
        CAbsoluteInfo() = default;
        // Copies every member, with a base mask slot and text colours of its
        // own, so either record may be destroyed or dropped first.
        CAbsoluteInfo(const CAbsoluteInfo& other);
        CAbsoluteInfo& operator=(const CAbsoluteInfo&) = delete;
        // Releases everything the record still holds except the video.
        ~CAbsoluteInfo();

        // Gives back everything the record holds, its video instance
        // included, and returns it to the state of a fresh start.
        void Destroy();
        // Brings m_rectMin and m_rectMax up to the polygon, once a frame.
        void CheckRect();
        // Takes the other record's text state (revision, shown and laid-out
        // texts, font, layout values, text rectangle and colours) and its
        // main slot when its revision differs; the rest stays.
        void CopyTextFrom(const CAbsoluteInfo& other);

        // --- Read by every drawing of the node: kept together, ahead of the rest ---
        bool m_enabled = true;
        float m_rotation = 0.0f; // radians
        float m_alpha = 1.0f;
        uint32_t m_color = 0xFFFFFFFFu;
        float m_intensity = 1.0f;
        float m_specularIntensity = 0.0f;
        float m_specularPower = 0.0f;
        bool m_alphaTest = false;
        float m_alphaTestRef = 0.0f;
        float m_depth = 0.0f;
        bool m_depthBorder = false;
        int32_t m_videoId = 0;
        TDynArray<CVuriviruPoint, TVuriviruAllocator> m_points;
        CVuriviruObjectPtr m_external;
        UniString m_text = UniStringEmpty;
        CTexture m_sprite;
        CTexture m_mask;
        CTexture m_refraction;
        CTexture m_normal;
        bool m_started = false; // the manager has started the tree
        int32_t m_lastLoopCount = -1;
        float m_lastTime = -1.0f; // local time at the previous advance; -1 before the first
        float m_randomStart = -1.0f;
        float m_timeOffset = 0.0f;
        int32_t m_lastRandomChild = -1;
        Vec2 m_position{0.0f, 0.0f};
        Vec2 m_size{0.0f, 0.0f};
        float m_sinRotation = 0.0f;
        float m_cosRotation = 1.0f;
        Vec2 m_scale{1.0f, 1.0f};
        CTexture* m_baseMask = nullptr; // root state; owned, freed by Destroy
        String m_externalName = StringEmpty;
        bool m_clipToRoot = false; // root state
        bool m_finishedSent = false;
        bool m_sound0Played = false;
        bool m_sound1Played = false;
        // --- Root state: post-processing ---
        bool m_postProcess = false;
        Vec2 m_chromaticAberration{0.0f, 0.0f};
        float m_distortionPosition = 0.0f;
        float m_distortionHeight = 0.0f;
        float m_distortionAmplitude = 0.0f;
        float m_distortionSpeed = 0.0f;
        float m_distortionFrequency = 0.0f;
        uint32_t m_desaturationColor = 0xFFFFFFFFu;
        float m_desaturationStrength = 1.0f;
        // --- Text (m_text, the text shown, is with the drawing's fields) ---
        // The text m_text was last made from, with its button spacing, and
        // what it was made into (a copied text differs from it).
        UniString m_textSource = UniStringEmpty;
        UniString m_textSpaced = UniStringEmpty;
        UniString m_textBuilt = UniStringEmpty;
        UniString m_textPrepared = UniStringEmpty;
        TTextColors* m_textColors = nullptr; // owned, freed by Destroy
        String m_textFont = StringEmpty;
        bool m_textBorder = false;
        String m_textFontResource = StringEmpty;
        float m_textFontScale = 1.0f;
        int32_t m_textAlign = 0;
        float m_textAutoScale = 0.0f;
        float m_textExtent[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
        int32_t m_textLineCount = 0;
        float m_textLinesGap = 1.0f;
        bool m_textAutoSplit = false;
        bool m_textFromParent = false;
        float m_textWrapWidth = 0.0f;
        int32_t m_textRevision = -1;
        // The localisation table's revision the layout looked its text up in.
        uint32_t m_textTableRevision = 0;
        bool m_textSpecial = false;
        int32_t m_textPlacement = 0;
        // --- Video and the cached rectangle ---
        String m_videoName = StringEmpty;
        uint32_t m_rectFrame = 0;
        Vec2 m_rectMin{0.0f, 0.0f};
        Vec2 m_rectMax{0.0f, 0.0f};

    private:
        // The text state of CopyTextFrom, whatever the revisions.
        void CopyText(const CAbsoluteInfo& other);
    };

    // The next number AddItem hands out; only grows.
    static std::atomic<int32_t> m_uniqueId;

    // What a caller that asks FindItem(name, false) of the same tree every
    // frame keeps of the answer (one lookup per name).
    struct SItemLookup
    {
        const CVuriviruObject* m_tree = nullptr;
        CVuriviruObject* m_found = nullptr;
        uint32_t m_changes = 0;
    };
    // Changes so far, in any tree on any thread, of what a search reads: a
    // node made, attached, emptied (as it is read, copied over or destroyed)
    // or freed. A node's id is set only in those steps, and an external tree
    // is made or loaded as it is shown and destroyed as it goes, so a search
    // answers the same while this stays.
    static uint32_t TreeChanges() { return m_treeChanges.load(std::memory_order_relaxed); }

    // Nodes and their containers live in the Vuriviru memory group.
    static void* operator new(size_t size) { return GMallocTagged(size, MEMTAG_VURIVIRU); }
    static void operator delete(void* block) { GFree(block); }

    CVuriviruObject();
    explicit CVuriviruObject(const String& name);
    ~CVuriviruObject() override;
    CVuriviruObject(const CVuriviruObject&) = delete;

    const char* GetClassName() const override { return "CVuriviruObject"; }

    // --- Construction and teardown (VuriviruObjectLifecycle.cpp) ---
    // Settings and curves back to their defaults, which a new node has.
    void Init();
    // Releases the record, the subtree (each child destroyed), the parent
    // link, ten of the curves and the atlas; the settings stay.
    void Destroy() override;
    // Deep copy of other and its subtree, the children attached anew in
    // other's draw order; the run-time state stays as it is.
    CVuriviruObject& operator=(const CVuriviruObject& other);
    // A new unattached deep copy.
    CVuriviruObjectPtr Copy() const;
    // Equal settings, curves and children (in draw order); the source and
    // run-time state are not compared.
    bool operator==(const CVuriviruObject& other) const;
    bool operator!=(const CVuriviruObject& other) const { return !(*this == other); }

    // --- Curves ---
    // Gives a null curve a new empty one; marks value curves (all but the
    // four path curves) as timed by x.
    void CheckCurve(CVuriviruCurvePtr& curve);
    // The target becomes an independent copy of source, or null.
    void CopyCurve(CVuriviruCurvePtr& target, const CVuriviruCurvePtr& source);
    bool IsPathCurve(const CVuriviruCurvePtr& curve) const;

    // --- Textures (VuriviruTextures.cpp) ---
    using TTextureNames = TSet<String, TaggedAllocator<MEMTAG_SET>>;
    // Fills the slot from its name: an entry of the atlas when one is given
    // (the default texture for a name it lacks), a texture file otherwise.
    // The main slot without a name shows the node's text or video. With
    // setRect the slot's rectangle follows what it shows; entryOut gets the
    // entry on an atlas hit.
    void CreateTexture(CTexture& slot, const CVuriviruAtlasPtr& atlas, bool setRect, bool mainSlot,
                       const CVuriviruAtlas::CAtlasEntry** entryOut);
    // Adds the names of the textures the subtree needs: a node with an
    // atlas only the atlas texture, others their slots' names, then the
    // children, then the external trees.
    void GetUsedTextures(TTextureNames& names);
    // Loads the subtree's sound events and external trees once, so that
    // their later use finds them cached; loads no texture.
    void Precache();

    // "texture", "size_x" or "size_y" from text; false for any other name.
    bool SetProperty(const String& property, const String& value);

    // --- Text (VuriviruText.cpp) ---
    // The node's text from a localisation key, its first optional block
    // ("%[[...]]%") dropped.
    void SetText(const String& key);
    // The same with the blocks kept and "%1" to "%3" replaced, in order, by
    // the parameters (each itself a key or a plain text).
    void SetTextPrintf1(const String& key, const String& p1) { SetTextPrintf(key, &p1, 1); }
    void SetTextPrintf2(const String& key, const String& p1, const String& p2)
    {
        const String parameters[] = {p1, p2};
        SetTextPrintf(key, parameters, 2);
    }
    void SetTextPrintf3(const String& key, const String& p1, const String& p2, const String& p3)
    {
        const String parameters[] = {p1, p2, p3};
        SetTextPrintf(key, parameters, 3);
    }

    // --- Playback (VuriviruPlayback.cpp) ---
    // Advances the node and its subtree to parentDelta: places it on its
    // timeline (start, length, direction, loops, random starts), sends
    // "child_finished" through the manager, plays its two sounds, keeps its
    // video in step, picks its sprite and random child for a new loop,
    // works out its accumulated state from parentInfo (the manager's record
    // for a root), then advances every child with its local time. False
    // when the node is off, hidden or finished.
    bool SetDelta(bool keepVideoPaused, float parentDelta, const CAbsoluteInfo& parentInfo, CVuriviruAtlasPtr atlas);
    // Restarts the node now, start seconds into its timeline (a negative
    // start is a fraction of the parent's length), its length scaled by
    // speed, in the given direction; the subtree goes back to its file
    // timelines.
    void ForceStart(float start, float speed, bool reversed);
    void ForceStartWithDelta(float start) { ForceStart(start, 1.0f, false); }
    void ForceStartEx() { ForceStart(0.0f, 1.0f, false); }
    void ForceStartReversed(float speed) { ForceStart(0.0f, speed, true); }
    // The node and its subtree back to their file timelines, absolute
    // lengths and starts scaled by speed.
    void ForceStartReset(float speed);
    // Hides the node: its next SetDelta answers false.
    void ForceStop() { visible = false; }
    // Freezes or resumes the timeline and the subtree's videos; resumed, it
    // goes on from the time it was paused at.
    void SetPaused(bool paused);
    // The video of the node, and with recursive of its subtree.
    void VideoPause(bool pause, bool recursive);
    void VideoStop(bool recursive);
    void VideoGoTo(float time, bool recursive);
    // Names another external tree and, under a parent, advances the node at
    // once.
    void SetAnimName(const String& name);
    // Loads, replaces or drops the external tree (its name, a pick from its
    // numbered pool, a new pick each loop). A name with "..", an absolute
    // one, the file of a tree the node is already inside, or a 17th
    // external tree nested in another is not loaded: like a file that does
    // not load, it logs "Cannot load external vuriviru: %s" once per name.
    void UpdateExternalVuriviru();

    // --- Screen rectangle and hits (VuriviruPlayback.cpp) ---
    // Nodes ordered by address.
    struct SNodeLess
    {
        bool operator()(const CVuriviruObjectPtr& a, const CVuriviruObjectPtr& b) const { return a.Get() < b.Get(); }
    };
    // Nodes in the order a walk met them, without references of their own.
    using TNodeList = TDynArray<CVuriviruObject*, TaggedAllocator<MEMTAG_DYNARRAY>>;
    // Nodes ordered by address, each once and held by a reference: an array
    // searched by halving, so that a lookup reads none of the nodes. Not to
    // be changed while it is walked.
    class CNodeSet
    {
    public:
        // True when the node was not there before.
        bool Insert(const CVuriviruObjectPtr& node) { return m_nodes.Insert(node) != m_nodes.end(); }
        // The set's reference to the node, or null.
        const CVuriviruObjectPtr* Find(const CVuriviruObject* node) const
        {
            const uint32_t at = m_nodes.LowerBound(node, SByAddress());
            return at < m_nodes.Count() && m_nodes[at].Get() == node ? &m_nodes[at] : nullptr;
        }
        const CVuriviruObjectPtr* Find(const CVuriviruObjectPtr& node) const { return Find(node.Get()); }
        bool Contains(const CVuriviruObject* node) const { return Find(node) != nullptr; }
        bool Contains(const CVuriviruObjectPtr& node) const { return Find(node.Get()) != nullptr; }
        // Whether the set holds exactly these nodes, given ascending and
        // each once.
        bool Holds(const TNodeList& nodes) const
        {
            if (nodes.Count() != m_nodes.Count())
                return false;
            for (uint32_t i = 0; i < nodes.Count(); ++i)
                if (m_nodes[i].Get() != nodes[i])
                    return false;
            return true;
        }
        uint32_t Count() const { return m_nodes.Count(); }
        bool Empty() const { return m_nodes.Empty(); }
        void Clear() { m_nodes.Clear(); }
        const CVuriviruObjectPtr* begin() const { return m_nodes.begin(); }
        const CVuriviruObjectPtr* end() const { return m_nodes.end(); }

    private:
        struct SByAddress
        {
            bool operator()(const CVuriviruObjectPtr& a, const CVuriviruObject* b) const { return a.Get() < b; }
        };
        TSortedArray<CVuriviruObjectPtr, SNodeLess, true, TaggedAllocator<MEMTAG_SET>> m_nodes;
    };
    using TNodeSet = CNodeSet;
    // The centre and the size of the polygon's bounding rectangle, worked
    // out once per frame (CheckRect). Without points: (0, 0) and
    // (-199999.8, -199999.8).
    Vec2 GetRectPosition();
    Vec2 GetRectSize();
    // Whether the mouse (y mirrored by the render height) lies in the
    // node's box: m_size around m_position, unturned and unclipped.
    bool IsHovered() const;
    // Adds every visible node of the subtree whose box holds the point; a
    // hidden node hides its subtree.
    void CheckMousePosition(const Vec2& point, TNodeSet& hits);
    // The same nodes appended to a list, children in the order of their
    // numbers; the list is valid while the tree is left unchanged.
    void CheckMousePosition(const Vec2& point, TNodeList& hits);
    // m_stereoDepth from a ray along the active camera's view, from its near
    // point up to 10 units out: the distance to the first hit, 10 without
    // one, 0 without a stereo camera.
    void SetStereoDepthCrosshair();

    // One external tree's file on the way of a tree walk (GetUsedTextures,
    // Precache): m_path is its path, or empty when the walk may not enter
    // it (a name ExternalPath refuses, a file already on the way, or a
    // 17th nested one; logged like a file that does not load).
    class CExternalWalk
    {
    public:
        explicit CExternalWalk(const String& name);
        ~CExternalWalk();
        CExternalWalk(const CExternalWalk&) = delete;
        CExternalWalk& operator=(const CExternalWalk&) = delete;
        String m_path = StringEmpty;

    private:
        static constexpr uint32_t MaxExternalWalk = 16;
        // The files being walked, outermost first (main thread).
        static TDynArray<String>& Chain();
    };

    // The path of an external tree's name, under the data folder's
    // "vuriviru"; false, with the log line, for a name that may not be
    // loaded there (".." or an absolute path).
    static bool ExternalPath(const String& name, String& path);

    // --- The .aix file (VuriviruFile.cpp) ---
    // The deepest tree a file may hold, in levels of objects (the root is
    // the first); a deeper element fails like any bad one.
    static constexpr int MaxFileDepth = 256;
    // Reads this node and its subtree from an object element: the children
    // are replaced, curves the element lists are read in, the others become
    // null. False at the first bad child element (what was read so far
    // stays), with why in reason when one is given; fileName is the root's
    // file, empty for children.
    bool SetXML(const CFileDataSimpleXMLNodePtr& element, const String& fileName, String* reason = nullptr);
    // Reads one curve element into one of the curve settings; a curve left
    // with no node, or with only the setting's neutral node, becomes null.
    bool LoadCurve(CVuriviruCurvePtr& curve, const CFileDataSimpleXMLNodePtr& element);
    // The element of this node and its subtree; null when the tree is deeper
    // than MaxFileDepth.
    CFileDataSimpleXMLNodePtr GetXML() const;
    // Becomes a deep copy of the manager's cached tree of that file; false,
    // nothing changed, when the file does not load.
    bool Load(const String& fileName);
    // Writes the tree to path through a temporary file beside it that is then
    // renamed over it; a file already there is first kept under path +
    // ".backup" unless that backup exists. False, the old file untouched,
    // when the tree cannot be written.
    bool Save(const String& path) const;

    // --- The tree (VuriviruObject.cpp) ---
    // Attaches child at the end of the draw order or at its front.
    void AddItem(const CVuriviruObjectPtr& child, bool atEnd);
    // A new node of that id, attached at the end.
    CVuriviruObjectPtr CreateItem(const String& name);
    // Destroys and detaches one child; false when it is not one of ours.
    bool DeleteChild(const CVuriviruObjectPtr& child);
    // Every child destroyed and released.
    void DeleteChildren() { DestroyChildren(); }
    // Depth-first, pre-order search by id, into the shown external tree
    // last; with visibleOnly a hidden node ends its subtree's search.
    CVuriviruObjectPtr FindItem(const String& name, bool visibleOnly);
    // FindItem(name, false) through the caller's lookup: searched again only
    // when it was kept for another tree or a tree has changed since.
    CVuriviruObject* FindItemKept(const String& name, SItemLookup& lookup);
    // The ids from the root down, joined by ".".
    String GetFullName() const;
    // The effective timeline length in seconds.
    float GetDeltaLength() const;
    // The effective timeline start: a negative start is a fraction of the
    // parent's length, 0 without a parent.
    float GetDeltaStart() const;
    bool IsVisible() const;
    // The tree's links as the checked trees check them: the node's parent
    // holds it, as the child of its number or as its external tree, and its
    // two child lists hold as many numbers.
    bool HeldByItsParent() const
    {
        return !m_parent || m_parent->GetChild(m_objectId) == this || m_parent->m_absolute.m_external.Get() == this;
    }
    bool ChildListsAgree() const { return m_children.Count() == m_childOrder.Count(); }

    // --- Drawing (VuriviruRenderTraversal.cpp) ---
    using TWindowList = TDynArray<IVuriviruWindowPtr, TaggedAllocator<MEMTAG_DYNARRAY>>;
    // Draws the tree on the screen (sort group 39) with its overall alpha.
    void Render(float alpha);
    // The traversal from this node into m_trisBuffer: counts receives each
    // bucket's triangle count, windows the window that ends each bucket;
    // the number of buckets.
    unsigned Render(TDynArray<unsigned>& counts, TWindowList& windows);
    // Turns the visible subtree into triangles of bucket (and later ones),
    // in drawing order: the node, its external tree, a new bucket after its
    // window, then its children from the last of m_childOrder to the first.
    // A text node's glyphs are printed into the text texture.
    void RenderInternal(unsigned& bucket, TDynArray<unsigned>& counts, TWindowList& windows, bool outline);
    // The walk RenderInternal and Draw's atlas batches share
    // (VuriviruWalk.h): what is drawn and in which order, each node's
    // triangles handed to the sink.
    template <class TSink>
    void Walk(TSink& sink, bool outline);
    // Before a tree is started or restarted: the timeline back to 0; full
    // also gives back the record, otherwise an external tree of a random
    // pool is dropped (a new pick follows) and a fixed one reset.
    void Reset(bool full);
    // The triangles of the tree being drawn; shared by all trees.
    static CVuriviruTrisBuffer m_trisBuffer;

    // --- Run-time state every drawing's walk reads, beside the settings it reads ---
    CAbsoluteInfo* m_rootInfo = nullptr; // the manager's record of the tree; not owned
    float m_delta = 0.0f;
    int32_t m_loopCount = 0;

    // The node's name for scripts, events and FindItem; need not be unique.
    String id = StringEmpty;

    // --- Source ---
    String m_fileName = StringEmpty; // only the root of a read tree holds it
    float m_stereoDepth = 0.0f;

    // --- The settings' values as read from the file; restarts go back to them ---
    float m_startDelta = 0.0f;
    float m_deltaLength = 10.0f;
    bool m_reversedOriginal = false;
    bool m_visibleOriginal = true;

    // --- Curves: four paths (position, clipping, uv_left_top,
    // uv_right_bottom) and thirteen values over time ---
    CVuriviruCurvePtr position;
    CVuriviruCurvePtr speed;
    CVuriviruCurvePtr clipping;
    CVuriviruCurvePtr rotation;
    CVuriviruCurvePtr scale;
    CVuriviruCurvePtr scale_y;
    CVuriviruCurvePtr alpha;
    CVuriviruCurvePtr alpha_test_ref;
    CVuriviruCurvePtr color;
    CVuriviruCurvePtr intensity;
    CVuriviruCurvePtr uv_left_top;
    CVuriviruCurvePtr uv_right_bottom;
    CVuriviruCurvePtr chromatc_aberration_x;
    CVuriviruCurvePtr chromatc_aberration_y;
    CVuriviruCurvePtr distortion_position;
    CVuriviruCurvePtr distortion_height;
    CVuriviruCurvePtr desaturation_strength;

    // --- Run-time state ---
    CVuriviruAtlasPtr m_atlas;
    IVuriviruWindowPtr m_window;
    int32_t m_objectId = -1; // given by AddItem
    float m_parentDelta = 0.0f;
    CAbsoluteInfo m_absolute;
    bool m_paused = false;
    float m_pausedDelta = 0.0f;
    float m_pausedParentDelta = 0.0f;
    TChildren m_children;                                // keyed by m_objectId
    TDynArray<int32_t, TVuriviruAllocator> m_childOrder; // m_objectId of each child, in draw order
    CVuriviruObjectPtr m_parent;

private:
    static std::atomic<uint32_t> m_treeChanges;
    static void NoteTreeChange() { m_treeChanges.fetch_add(1, std::memory_order_relaxed); }
    // The length of a node without a parent whose length is a fraction.
    static constexpr float RootFractionLength = 10.0f;
    // What the state steps of one SetDelta hand on to each other.
    struct SStateFrame
    {
        float m_viewportX = 0.0f;
        float m_viewportY = 0.0f;
        float m_viewportWidth = 0.0f;
        float m_viewportHeight = 0.0f;
        float m_start = 0.0f; // S and L, worked out once by SetDelta
        float m_length = 0.0f;
        float m_progress = 0.0f;      // p: place on the timeline, 0 to 1
        float m_easedProgress = 0.0f; // q: p through the speed curve
        bool m_textCopied = false;    // the text state came from the parent
        const CVuriviruAtlas::CAtlasEntry* m_spriteEntry = nullptr;
        const CVuriviruAtlas::CAtlasEntry* m_maskEntry = nullptr;
        Vec2 m_pivot{0.0f, 0.0f};  // the turning point's offset from the centre
        Vec2 m_centre{0.0f, 0.0f}; // the turning point on the screen
    };
    // The steps of the accumulated state, in the order StateSteps runs them
    // for SetDelta (with the sounds, the external tree and the random child
    // at their places). parent is parentInfo: the parent's record, or the
    // manager's for a root.
    void StateSteps(SStateFrame& frame, const CAbsoluteInfo& parent, CVuriviruAtlasPtr& atlas);
    // The inline ones are defined beside StateSteps and inlined into it.
    inline void StateAtlas(SStateFrame& frame, CVuriviruAtlasPtr& atlas);
    inline void StateRootInfo(const CAbsoluteInfo& parent, const CVuriviruAtlasPtr& atlas);
    inline void StateProgress(SStateFrame& frame) const;
    inline void StatePosition(const SStateFrame& frame, const CAbsoluteInfo& parent);
    inline void StateRotation(const SStateFrame& frame, const CAbsoluteInfo& parent);
    inline void StateAlpha(const SStateFrame& frame, const CAbsoluteInfo& parent);
    inline void StatePostProcess(const SStateFrame& frame);
    inline void StateColor(const SStateFrame& frame, const CAbsoluteInfo& parent);
    inline void StateScale(const SStateFrame& frame);
    inline void StateUVRects(const SStateFrame& frame);
    inline void StateTextureNames(SStateFrame& frame);
    void StateTexturesAndSize(SStateFrame& frame, const CAbsoluteInfo& parent, const CVuriviruAtlasPtr& atlas);
    inline void StateAspectAndMargins(const SStateFrame& frame, const CAbsoluteInfo& parent);
    inline void StateUVLinks(const SStateFrame& frame, const CVuriviruAtlasPtr& atlas);
    inline void StatePolygon(SStateFrame& frame);
    inline void StateClip(const SStateFrame& frame, const CAbsoluteInfo& parent);
    // A text node's glyphs printed into the text texture; its text group.
    uint32_t PrintText(bool outline);
    // Asks for the lines of a node the walk reads first, ahead of its
    // visit: the nodes lie apart in memory.
    static void PrefetchForDrawing(const CVuriviruObject* node);
    // The video of the main slot (CreateTexture without a name, no text).
    void CreateVideoTexture(CTexture& slot);
    // The text of the main slot (VuriviruTextLayout.cpp): font, size,
    // markup, lines and measures, redone only when an input changed.
    // TextLayoutChanged: the font family rewritten, and whether an input
    // changed (then the new inputs are kept, with the font and its scale);
    // LayOutTextLines: the rest, once the slot shows the text texture;
    // PlaceTextInTexture: the text's share of the text texture, from the
    // slot's size and the texture's (empty while the texture has none).
    bool TextLayoutChanged(const CTexture& slot);
    void SearchFontSize(float reference);
    void LayOutTextLines(CTexture& slot);
    void PlaceTextInTexture(const CTexture& slot);
    void SetTextPrintf(const String& key, const String* parameters, int count);
    // --- Timeline helpers (VuriviruPlayback.cpp) ---
    // The tree's top node, through m_parent.
    CVuriviruObject* GetRoot();
    // Plays each sound not yet played once the local time reaches its delta.
    void CheckSounds(float time, float start, float length);
    // "child_finished" of this node to the manager.
    void SendFinished();
    // A random start offset within timeline_loop_start_random_pos.
    float DrawRandomStart() const;
    // The sprite name of the sprite pool for this frame.
    void PickSprite();
    // On a new loop, enables one child drawn at random.
    void PickRandomChild();
    // Whether an external tree of that path may be loaded below this node:
    // not the file of a tree it is inside, at most 16 nested.
    bool CanLoadExternal(const String& path) const;
    // The node's box holds the point.
    bool BoxHolds(const Vec2& point) const;
    // A new run: no event or sound sent yet, no loop counted, and the
    // subtree back to its file timelines.
    void RestartRun(float speed);

    // The child of that number; null when there is none.
    CVuriviruObject* GetChild(int32_t objectId) const;
    // Every child destroyed and released, both containers emptied.
    void DestroyChildren();
    struct SCopyOf
    {
    };
    // A node whose settings are copies of other's; the rest as constructed.
    CVuriviruObject(const CVuriviruObject& other, SCopyOf);
    // operator= after the settings: source, id, curves, order, children.
    void CopyFrom(const CVuriviruObject& other);
    // Search without reference counting; only the result becomes a Ptr.
    CVuriviruObject* FindItemPlain(const String& name, bool visibleOnly);
    // SetXML and GetXML at a nesting level (1 for the root).
    bool ReadTree(const CFileDataSimpleXMLNode& element, const String& fileName, int level, String* reason);
    CFileDataSimpleXMLNodePtr WriteTree(int level) const;
    void ReadAttributes(const CFileDataSimpleXMLNode& element);
    void WriteAttributes(CFileDataSimpleXMLNode& element) const;
};

// Inline: every walk over a tree asks them of every node.
inline float CVuriviruObject::GetDeltaLength() const
{
    if (timeline_length >= 0.0f)
        return timeline_length;
    if (m_parent)
        return -timeline_length * m_parent->GetDeltaLength();
    return RootFractionLength;
}

inline float CVuriviruObject::GetDeltaStart() const
{
    if (timeline_start >= 0.0f)
        return timeline_start;
    if (m_parent)
        return -timeline_start * m_parent->GetDeltaLength();
    return 0.0f;
}

inline bool CVuriviruObject::IsVisible() const
{
    const float start = GetDeltaStart();
    if (!timeline_visible_before_start && start > m_delta)
        return false;
    if (!timeline_keep_final_visible && m_delta > start + GetDeltaLength())
        return false;
    if (!visible || !m_absolute.m_enabled)
        return false;
    if (!timeline_keep_final_visible && timeline_loops_repeat > 0 && m_loopCount >= timeline_loops_repeat)
        return false;
    return true;
}
