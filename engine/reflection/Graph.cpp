/*
 * Saves, loads and frees the blocks of a node graph and works out default block sizes and
 * connection midpoints. Each block is stored as an indexed table; loading reads its class name,
 * has the class manager create the object, and lets that object read the rest. Both directions
 * must keep the same order of brackets. Accepted blocks join the owned array, which DeleteAll,
 * also called by the destructor, frees.
 */
#include "engine/reflection/Graph.h"

#include "core/log/Log.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/ObjectSerializer.h"
#include "engine/reflection/PropertyList.h"

#include <algorithm>

namespace
{
// Shared by the items and the graph, so GetProperties answers a valid empty list and not null.
const TDynArray<CProperty> kNoProperties;

// A block of the graph's description for the plain classes, which have none.
struct CPlainBlock final : CGraphBlock
{
};
} // namespace

const Vec2 CGraphBlock::HALF_SIZE = {30.0f, 20.0f};
const Vec2 CGraphConnection::ARROW_SIZE = {6.0f, 10.0f};

void CGraphItem::FillProperties(TDynArray<CProperty>& properties)
{
    AppendProperty<CPlainBlock, Vec2>(properties, "Vec2", "editorPos", &CGraphItem::m_position, PROPERTY_READ_ONLY);
}

const TDynArray<CProperty>* CGraphItem::GetProperties() const { return &kNoProperties; }

Vec2 CGraphBlock::GetHalfSize(const Vec2& textSize) const
{
    // A text 40 wide gives 25 and stays at the minimum of 30; one 100 wide gives 55. The height
    // ignores the text.
    return {std::max(HALF_SIZE.x, textSize.x * 0.5f + 5.0f), HALF_SIZE.y};
}

void CGraphConnection::SetPositionMiddle()
{
    if (m_from && m_to)
        m_position = (m_from->m_position + m_to->m_position) * 0.5f;
}

CGraph::~CGraph() { DeleteAll(); }

const TDynArray<CProperty>* CGraph::GetProperties() const { return &kNoProperties; }

void CGraph::Serialize(IObjectSerializer& serializer)
{
    CObject::Serialize(serializer);
    serializer.WriteArrayBegin(String("Blocks"), static_cast<int>(m_blocks.Count()));
    for (unsigned i = 0; i < m_blocks.Count(); ++i)
    {
        serializer.WriteTableBegin(static_cast<int>(i));
        m_blocks[i]->Serialize(serializer);
        serializer.WriteTableEnd();
    }
    serializer.WriteArrayEnd();
}

void CGraph::Deserialize(IObjectSerializer& serializer)
{
    CObject::Deserialize(serializer);
    const int count = serializer.ReadArrayBegin(String("Blocks"));
    for (int i = 0; i < count; ++i)
    {
        serializer.ReadTableBegin(i);
        const String className = serializer.ReadClassName();
        CObject* object = GClassManager.CreateObject(className);
        // The cast of a null object is null, so it may precede the test. Keeping both pointers
        // tells an unregistered class from a wrong one.
        auto* item = dynamic_cast<CGraphItem*>(object);
        if (!object)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "CGraph::Deserialize class '%s' not registered, skipping\n",
                              className.c_str());
        }
        else if (!item || !item->IsBlock() || !AcceptsBlock(*item))
        {
            // A registered class that is no block of this graph would be
            // kept as one of its items: it is dropped instead.
            GLogSystem.PrintF(nullptr, LOG_ERROR, "CGraph::Deserialize class '%s' is no block of %s, skipping\n",
                              className.c_str(), GetClassName());
            delete object;
        }
        else
        {
            item->Deserialize(serializer);
            // The parent is set after loading, so an item cannot count on it in its Deserialize.
            item->SetParent(this);
            m_blocks.PushBack(item);
        }
        serializer.ReadTableEnd();
    }
    serializer.ReadArrayEnd();
}

// Connections go first because m_from and m_to point at blocks, which stay alive until no
// connection is left.
void CGraph::DeleteAll()
{
    for (CGraphItem* item : m_connections)
        delete item;
    for (CGraphItem* item : m_blocks)
        delete item;
    m_connections.Clear();
    m_blocks.Clear();
}
