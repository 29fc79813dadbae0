#pragma once
// The base of the engine's editable node graphs: a graph holds blocks and
// connections (graph items) placed on a 2D canvas plane and stores its blocks
// through an object serializer, each block a table with its class name and
// properties under the array "Blocks". Connections are not stored: a graph
// that has them builds them itself.
//
// The graph owns every item of both arrays and deletes them with itself.
// Loading appends to the blocks already there; a stored block whose class is
// not registered, or is no block this graph accepts, is logged (error) and
// skipped, and the rest loads.
//
// A plain graph, block or connection has no registered description; its
// GetProperties answers an empty list.
//
// Drawing and hit tests go through a canvas control of the toolkit, which
// stands above this library: the toolkit installs the plain block's and
// connection's drawing into GGraphDrawing (InstallGraphDrawing of
// engine/ui/GraphCanvas.h, which defines CGraph::Render). Until it
// does, items draw nothing and a block contains no point.
//
// Threads: a graph and its items belong to one thread at a time.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/reflection/RTTIObject.h"

#include <cstdint>

class CGraph;
class CGraphBlock;
class CGraphConnection;
class CUIControlCanvas;

// The drawing of the plain block and connection, which the toolkit plugs in.
class IGraphDrawing
{
public:
    virtual void RenderBlock(const CGraphBlock&, CUIControlCanvas&) {}
    virtual bool IsPointInsideBlock(const CGraphBlock&, CUIControlCanvas&, const Vec2&) { return false; }
    virtual void RenderConnection(const CGraphConnection&, CUIControlCanvas&) {}

protected:
    ~IGraphDrawing() = default;
};

extern constinit TInstalledService<IGraphDrawing> GGraphDrawing;

class CGraphItem : public CObject
{
public:
    enum : uint8_t
    {
        FLAG_SELECTED = 1, // the other bits belong to the derived classes
    };

    // "editorPos", read-only.
    static void FillProperties(TDynArray<CProperty>& properties);

    CGraphItem() = default;
    CGraphItem(const CGraphItem&) = delete;
    CGraphItem& operator=(const CGraphItem&) = delete;
    ~CGraphItem() override = default;

    const TDynArray<CProperty>* GetProperties() const override;

    // Items that need their graph keep it.
    virtual void SetParent(CGraph*) {}
    virtual String GetLabel() const { return String(); }
    // An item with a sub-graph answers it; a canvas can enter it.
    virtual CGraph* GetSubGraph() const { return nullptr; }
    virtual uint32_t GetBodyColor() const = 0;
    virtual bool IsBlock() const = 0;
    virtual bool IsConnection() const = 0;
    // Whether the user may delete the item from a canvas.
    virtual bool AllowDelete() const { return false; }
    virtual bool IsRenderable() const { return true; }
    virtual void Move(const Vec2& delta) { m_position = m_position + delta; }
    virtual void Render(CUIControlCanvas& canvas) = 0;
    // The point in canvas units.
    virtual bool IsPointInside(CUIControlCanvas& canvas, const Vec2& point) const = 0;

    Vec2 m_position = {0.0f, 0.0f}; // canvas units: a block's centre, a connection's middle
    uint8_t m_flags = 0;
};

class CGraphBlock : public CGraphItem
{
public:
    static const Vec2 HALF_SIZE; // (30, 20)

    const char* GetClassName() const override { return "CGraphBlock"; }
    uint32_t GetBodyColor() const override { return 0xFF7F7F7F; }
    bool IsBlock() const override { return true; }
    bool IsConnection() const override { return false; }
    // The body, outlined white when selected, with the label on top.
    void Render(CUIControlCanvas& canvas) override;
    // Within the body, edges included.
    bool IsPointInside(CUIControlCanvas& canvas, const Vec2& point) const override;

    // (max(30, text width x 0.5 + 5), 20) for a label of that size.
    Vec2 GetHalfSize(const Vec2& textSize) const;
};

class CGraphConnection : public CGraphItem
{
public:
    static const Vec2 ARROW_SIZE; // (6, 10)

    const char* GetClassName() const override { return "CGraphConnection"; }
    uint32_t GetBodyColor() const override { return 0xFF7F7F7F; }
    bool IsBlock() const override { return false; }
    bool IsConnection() const override { return true; }
    // The curve or line from its blocks with an arrow, the circle, the label.
    void Render(CUIControlCanvas& canvas) override;
    // Within 20 units of the position.
    bool IsPointInside(CUIControlCanvas& canvas, const Vec2& point) const override;

    // The arrow in canvas units at a zoom: its screen size down to zoom 0.125.
    static Vec2 ArrowSizeAt(float zoom);
    // The middle of the two blocks' positions; nothing unless both are set.
    void SetPositionMiddle();

    CGraphBlock* m_from = nullptr;
    CGraphBlock* m_to = nullptr;
};

// The items of a graph's array seen as the class a derived graph keeps in
// it (that graph guarantees the class).
template <class T>
class TGraphItems
{
public:
    class Iterator
    {
    public:
        explicit Iterator(CGraphItem* const* item)
            : m_item(item)
        {
        }
        T* operator*() const { return static_cast<T*>(*m_item); }
        Iterator& operator++()
        {
            ++m_item;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_item != other.m_item; }

    private:
        CGraphItem* const* m_item;
    };

    explicit TGraphItems(const TDynArray<CGraphItem*>& items)
        : m_items(items)
    {
    }
    Iterator begin() const { return Iterator(m_items.Data()); }
    Iterator end() const { return Iterator(m_items.Data() + m_items.Count()); }

private:
    const TDynArray<CGraphItem*>& m_items;
};

class CGraph : public CObject
{
public:
    CGraph() = default;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;
    ~CGraph() override;

    const char* GetClassName() const override { return "CGraph"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // The graph's own properties, then the blocks under "Blocks".
    void Serialize(IObjectSerializer& serializer) override;
    // Appends the stored blocks behind those already there.
    void Deserialize(IObjectSerializer& serializer) override;

    // Deletes every connection, then every block, and empties both arrays.
    void DeleteAll();
    // The renderable connections, then the renderable blocks, in array order.
    void Render(CUIControlCanvas& canvas);

    TDynArray<CGraphItem*> m_blocks;      // owned, saved with the graph
    TDynArray<CGraphItem*> m_connections; // owned, not saved

protected:
    // Whether a loaded block of this class may join the graph; any block
    // unless a derived graph narrows it.
    virtual bool AcceptsBlock(const CGraphItem&) const { return true; }
};
