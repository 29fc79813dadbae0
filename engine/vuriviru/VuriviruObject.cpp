// The tree of Vuriviru nodes. m_children and m_childOrder always hold the
// same set of numbers: m_children sorted by m_objectId (the order of
// attachment), m_childOrder in draw order. A child's order is its index in
// m_childOrder when it was attached; deletions do not renumber the others.

#include "engine/vuriviru/VuriviruObject.h"

#include "core/base/StringBuffer.h"
#include "core/log/Assert.h"
#include "core/log/Log.h"

std::atomic<int32_t> CVuriviruObject::m_uniqueId{0};
std::atomic<uint32_t> CVuriviruObject::m_treeChanges{0};

void CVuriviruObject::AddItem(const CVuriviruObjectPtr& child, bool atEnd)
{
    if (!child)
        return;
    // A second parent would give the node a second number and entry while
    // its first parent still holds it.
    if (child->m_parent)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "[Vuriviru] AddItem: '%s' already has a parent\n", child->id.c_str());
        return;
    }
    // A node attached below itself would make the tree a loop.
    for (const CVuriviruObject* above = this; above; above = above->m_parent.Get())
    {
        if (above == child.Get())
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "[Vuriviru] AddItem: '%s' cannot hold itself\n", child->id.c_str());
            return;
        }
    }
    NoteTreeChange();
    child->m_objectId = m_uniqueId.fetch_add(1, std::memory_order_relaxed);
    if (child->id.IsEmpty())
        child->id = String("#") + String(CStringBuffer::FromInt(child->m_objectId));
    m_children.Insert(child->m_objectId, child);
    child->m_parent = this;
    if (atEnd)
    {
        child->order = static_cast<int32_t>(m_childOrder.Count());
        m_childOrder.PushBack(child->m_objectId);
        IRONVALE_ASSERT(child->HeldByItsParent());
        IRONVALE_ASSERT(ChildListsAgree());
        return;
    }
    child->order = -1;
    for (auto& pair : m_children)
        ++pair.second->order;
    m_childOrder.InsertAt(0, child->m_objectId);
    IRONVALE_ASSERT(child->HeldByItsParent());
    IRONVALE_ASSERT(ChildListsAgree());
}

CVuriviruObjectPtr CVuriviruObject::CreateItem(const String& name)
{
    CVuriviruObjectPtr node(new CVuriviruObject(name));
    AddItem(node, true);
    return node;
}

bool CVuriviruObject::DeleteChild(const CVuriviruObjectPtr& child)
{
    if (!child || GetChild(child->m_objectId) != child.Get())
        return false;
    const int32_t number = child->m_objectId;
    child->Destroy();
    m_children.Erase(number);
    m_childOrder.RemoveAt(static_cast<uint32_t>(m_childOrder.FindIndex(number)));
    IRONVALE_ASSERT(ChildListsAgree());
    return true;
}

CVuriviruObject* CVuriviruObject::GetChild(int32_t objectId) const
{
    const auto* found = m_children.Find(objectId);
    return found == m_children.end() ? nullptr : found->second.Get();
}

CVuriviruObjectPtr CVuriviruObject::FindItem(const String& name, bool visibleOnly)
{
    return CVuriviruObjectPtr(FindItemPlain(name, visibleOnly));
}

CVuriviruObject* CVuriviruObject::FindItemKept(const String& name, SItemLookup& lookup)
{
    const uint32_t changes = TreeChanges();
    if (lookup.m_tree != this || lookup.m_changes != changes)
    {
        lookup.m_tree = this;
        lookup.m_found = FindItemPlain(name, false);
        lookup.m_changes = changes;
    }
    return lookup.m_found;
}

CVuriviruObject* CVuriviruObject::FindItemPlain(const String& name, bool visibleOnly)
{
    if (visibleOnly && !IsVisible())
        return nullptr;
    if (id == name)
        return this;
    for (auto& pair : m_children)
        if (CVuriviruObject* found = pair.second->FindItemPlain(name, visibleOnly))
            return found;
    if (m_absolute.m_external)
        return m_absolute.m_external->FindItemPlain(name, visibleOnly);
    return nullptr;
}

String CVuriviruObject::GetFullName() const
{
    if (!m_parent)
        return id;
    return m_parent->GetFullName() + "." + id;
}
