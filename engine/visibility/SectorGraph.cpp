/*
 * Keeps a set of named world-space boxes and the visibility links between them. Regeneration takes
 * box definitions, drops sectors that are no longer named, has AddSector create or re-box the
 * defined ones, restores the links by name and lets CreateIntersections derive the overlap
 * sectors. FindSectorByPos and InsertObject scan the block array in order, so a sector's place in
 * it decides which of two overlapping sectors wins. The code leans on the array's layout:
 * m_numSectors must be current before a loop trusts it, and a connection must be destroyed before
 * the sector it starts from.
 */
#include "engine/visibility/SectorGraph.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/reflection/ClassManager.h"
#include "engine/reflection/PropertyList.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/SectorManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

extern CVar VVisShowSector;

const String CSector::SECTOR_TYPE_REGULAR("reg");
const String CSector::SECTOR_TYPE_INTERSECTION("int");

namespace
{
// Half height of a graph block on the editor's canvas: intersections sit five
// of them below the pair they join.
constexpr float kBlockHalfHeight = 20.0f;

// Bounds included, so a box fits inside itself and one flush with a face still counts as held.
bool Contains(const Box& outer, const Box& inner)
{
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

// Bounds included: boxes that only touch overlap.
bool Overlaps(const Box& a, const Box& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

// Byte by byte with signed bytes, so the order does not depend on the
// platform's char or on the locale.
const TDynArray<CProperty>* PropertiesOf(const CClassDescription* description)
{
    // The description is null until RegisterClasses has stored it, so GetProperties gives null
    // before that.
    return description ? description->GetProperties() : nullptr;
}

bool NameLess(const String& a, const String& b)
{
    const signed char* pa = reinterpret_cast<const signed char*>(a.c_str());
    const signed char* pb = reinterpret_cast<const signed char*>(b.c_str());
    while (*pa != 0 && *pa == *pb)
    {
        ++pa;
        ++pb;
    }
    // The loop stops at the first difference or at the end of a. The terminator counts as 0, so
    // "ab" sorts before "abc", but a byte from 0x80 up is negative here: "ab" followed by 0x80
    // sorts before plain "ab".
    return *pa < *pb;
}
} // namespace

void CSectorRegular::FillProperties(TDynArray<CProperty>& properties)
{
    AppendProperty<CSectorRegular, Vec2>(properties, "Vec2", "editorPos", &CSectorRegular::m_editorPos,
                                         PROPERTY_READ_ONLY);
    AppendProperty<CSectorRegular, String>(properties, "String", "name", &CSectorRegular::m_name, PROPERTY_READ_ONLY);
    // Priority and noIntersections are the two members OnPropertyChangedInEditor reacts to; a
    // further editable one that shapes the graph has to be added there too.
    AppendProperty<CSectorRegular, int32_t>(properties, "Int", "priority", &CSectorRegular::m_priority, 0);
    AppendProperty<CSectorRegular, bool>(properties, "Bool", "noIntersections", &CSectorRegular::m_noIntersections, 0);
}

void CSectorIntersection::FillProperties(TDynArray<CProperty>& properties)
{
    AppendProperty<CSectorIntersection, Vec2>(properties, "Vec2", "editorPos", &CSectorIntersection::m_editorPos,
                                              PROPERTY_READ_ONLY);
    AppendProperty<CSectorIntersection, String>(properties, "String", "name", &CSectorIntersection::m_name,
                                                PROPERTY_READ_ONLY);
}

void CSectorConnection::FillProperties(TDynArray<CProperty>& properties)
{
    AppendProperty<CSectorConnection, Vec2>(properties, "Vec2", "editorPos", &CSectorConnection::m_editorPos,
                                            PROPERTY_READ_ONLY);
}

void CSectorGraph::RegisterClasses()
{
    CSectorRegular::s_classDesc = GClassManager.RegisterDescribedClass<CSectorRegular>("CSectorRegular");
    CSectorIntersection::s_classDesc = GClassManager.RegisterDescribedClass<CSectorIntersection>("CSectorIntersection");
    CSectorConnection::s_classDesc = GClassManager.RegisterDescribedClass<CSectorConnection>("CSectorConnection");
    CSectorGraph::s_classDesc = GClassManager.RegisterDescribedClass<CSectorGraph>("CSectorGraph");
}

const TDynArray<CProperty>* CSectorRegular::GetProperties() const { return PropertiesOf(s_classDesc); }
const TDynArray<CProperty>* CSectorIntersection::GetProperties() const { return PropertiesOf(s_classDesc); }
const TDynArray<CProperty>* CSectorConnection::GetProperties() const { return PropertiesOf(s_classDesc); }
const TDynArray<CProperty>* CSectorGraph::GetProperties() const { return PropertiesOf(s_classDesc); }

// The caller owns the new sector, which has an empty box and index 0xFFFF until it is filled in
// and placed in a graph.
CSector* CSector::CreateSector(const String& type)
{
    if (type == SECTOR_TYPE_REGULAR)
        return new CSectorRegular();
    if (type == SECTOR_TYPE_INTERSECTION)
        return new CSectorIntersection();
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Unknown sector type %s\n", type.c_str());
    return nullptr;
}

uint32_t CSector::GetBodyColor() const
{
    // FLAG_CURRENT matters only together with FLAG_VISIBLE; alone it still gives the default
    // colour.
    if (m_flags & FLAG_VISIBLE)
        return (m_flags & FLAG_CURRENT) ? COLOR_CURRENT : COLOR_VISIBLE;
    return COLOR_DEFAULT;
}

bool CSector::PointInside(const Vec3& p) const
{
    return p.x >= m_box.min.x && p.y >= m_box.min.y && p.z >= m_box.min.z && p.x <= m_box.max.x && p.y <= m_box.max.y &&
           p.z <= m_box.max.z;
}

// Undefined for an intersection sector: test IsRegular first, or stay below m_numSectors, where
// each block is regular.
CSectorRegular* CSector::AsRegular() { return static_cast<CSectorRegular*>(this); }

void CSector::DebugRender() const
{
    if (!(m_box.min.x < kFloatMax && m_box.min.y < kFloatMax && m_box.min.z < kFloatMax))
        return;
    const uint32_t color = GetBodyColor();
    // The edges drop the top bit of each colour byte to look darker than the faces, which keep the
    // colour but get 80 as top byte: 0xFF55FFF7 becomes 0xFF557F77 for edges and 0x8055FFF7 for
    // faces.
    GLineRender.DrawBox(static_cast<int>(color & 0xFF7F7F7F), m_box, SG_ComposeMaterial);
    GLineRender.DrawFilledBox(static_cast<int>(color & 0x80FFFFFF), m_box, Matrix::Identity(), SG_Translucent1);
}

void CSectorRegular::OnPropertyChangedInEditor(void* member, int)
{
    if (member != &m_priority && member != &m_noIntersections)
        return;
    // The definitions are copied out first because Regeneration rebuilds the graph they come from.
    // Sectors are matched by name and keep their objects, so the value just edited survives the
    // rebuild.
    TDynArray<CSectorGraph::SSectorDef> defs;
    GSectorManager.GetSectorDefs(defs);
    GSectorManager.Regeneration(defs);
}

bool CSectorRegular::HasConnection(const CSector* sector) const
{
    for (const CSector* linked : m_linkedSectors)
    {
        if (linked == sector)
            return true;
    }
    return false;
}

CSectorConnection::CSectorConnection(CSector* source, CSector* target)
    : m_source(source)
    , m_target(target)
{
    UpdateSource();
}

// Reads m_source, so the source sector must still be alive; m_target is only compared as a
// pointer. One entry goes per connection, so a second connection between the same two sectors
// keeps its own.
CSectorConnection::~CSectorConnection()
{
    if (m_source == nullptr || !m_source->IsRegular())
        return;
    TDynArray<CSector*>& links = m_source->AsRegular()->m_linkedSectors;
    for (uint32_t i = 0; i < links.Count(); ++i)
    {
        if (links[i] == m_target)
        {
            links.RemoveAt(i);
            return;
        }
    }
}

// Appends without looking for an existing entry. The constructor with two ends has already called
// it, so a further call would list the target twice while the destructor removes it once.
void CSectorConnection::UpdateSource()
{
    if (m_source != nullptr && m_source->IsRegular())
        m_source->AsRegular()->m_linkedSectors.PushBack(m_target);
}

void CSectorConnection::SetPositionMiddle()
{
    if (m_source == nullptr || m_target == nullptr)
        return;
    m_editorPos = Vec2((m_source->m_editorPos.x + m_target->m_editorPos.x) * 0.5f,
                       (m_source->m_editorPos.y + m_target->m_editorPos.y) * 0.5f);
}

// Links to intersections are generated by CreateIntersections, so only links between regular
// sectors can be deleted by hand.
bool CSectorConnection::AllowDelete() const { return m_target != nullptr && m_target->IsRegular(); }

uint32_t CSectorConnection::GetBodyColor() const
{
    const bool lit = m_source != nullptr && m_target != nullptr && (m_source->m_flags & CSector::FLAG_CURRENT) &&
                     (m_target->m_flags & CSector::FLAG_VISIBLE);
    return lit ? CSector::COLOR_VISIBLE : CSector::COLOR_DEFAULT;
}

CSectorGraph::CSectorGraph()
{
    // The global sector takes slot 0 for the graph's whole life; lookups start at 1 and return
    // index 0 or null to mean that no sector was found.
    CSectorRegular* global = new CSectorRegular();
    global->m_name = String("null");
    global->m_index = 0;
    m_blocks.PushBack(global);
    UpdateNumSectors();
}

CSectorGraph::~CSectorGraph()
{
    // Connections first: they unlink themselves from their sources.
    for (CSectorConnection* connection : m_connections)
        delete connection;
    for (CSector* sector : m_blocks)
        delete sector;
}

// Counts up to the first block that is not regular: null, A, B, "A x B" gives 3. Call it after
// adding or removing blocks, before anything loops up to m_numSectors.
void CSectorGraph::UpdateNumSectors()
{
    uint32_t count = 0;
    while (count < m_blocks.Count() && m_blocks[count]->IsRegular())
        ++count;
    m_numSectors = count;
}

// Intersection names are not searched, and a sector named "null" is never confused with the global
// one. With duplicate names the first in order wins.
CSector* CSectorGraph::FindSectorByName(const String& name) const
{
    for (uint32_t i = 1; i < m_numSectors; ++i)
    {
        if (m_blocks[i]->m_name == name)
            return m_blocks[i];
    }
    return nullptr;
}

// Never returns an intersection, which lets the sector manager use AsRegular on the result. Where
// sectors overlap, the earlier one in the array is returned.
CSector* CSectorGraph::FindSectorByPos(const Vec3& p) const
{
    for (uint32_t i = 1; i < m_numSectors; ++i)
    {
        if (m_blocks[i]->PointInside(p))
            return m_blocks[i];
    }
    return nullptr;
}

// With A spanning 0 to 10 and B 8 to 15 on x, and A first, a box from 8.5 to 9.5 gets "A x B", one
// from 7 to 9 gets A, and one from 9 to 11 sticks out of A and gets B.
uint16_t CSectorGraph::InsertObject(const Box& b) const
{
    for (uint32_t i = 1; i < m_numSectors; ++i)
    {
        CSectorRegular* sector = m_blocks[i]->AsRegular();
        if (!Contains(sector->m_box, b))
            continue;
        for (const CSectorIntersection* intersection : sector->m_intersections)
        {
            if (Contains(intersection->m_box, b))
                return intersection->m_index;
        }
        return sector->m_index;
    }
    return 0;
}

// Staying put takes one containment test instead of a scan. An object of A that moves into "A x B"
// keeps A as long as A's box holds it.
uint16_t CSectorGraph::UpdateObject(const Box& b, uint16_t sector) const
{
    return Contains(GetSectorBox(sector), b) ? sector : InsertObject(b);
}

Box CSectorGraph::GetSectorBox(uint16_t sector) const
{
    return sector < m_blocks.Count() ? m_blocks[sector]->m_box : Box::Empty();
}

void CSectorGraph::GetSectorDefs(TDynArray<SSectorDef>& out) const
{
    for (uint32_t i = 1; i < m_blocks.Count(); ++i)
    {
        const CSector* sector = m_blocks[i];
        // The stored box is already in world space, hence the identity transform: passing the
        // definition back to AddSector gives the same box.
        if (sector->IsRegular())
            out.PushBack(SSectorDef{sector->m_name, Matrix::Identity(), sector->m_box});
    }
}

void CSectorGraph::Sort()
{
    if (m_numSectors > 2)
    {
        // Only the regular sectors after the global one move. Priorities A 0, B 5, C 0 give B, A,
        // C, so B now wins wherever it overlaps the others.
        std::stable_sort(m_blocks.Data() + 1, m_blocks.Data() + m_numSectors,
                         [](CSector* a, CSector* b)
                         {
                             const int32_t pa = a->AsRegular()->m_priority;
                             const int32_t pb = b->AsRegular()->m_priority;
                             if (pa != pb)
                                 return pa > pb;
                             return NameLess(a->m_name, b->m_name);
                         });
    }
    Renumber();
}

// Sector numbers held elsewhere, such as by objects, go stale when a block changes place here.
void CSectorGraph::Renumber()
{
    for (uint32_t i = 0; i < m_blocks.Count(); ++i)
        m_blocks[i]->m_index = static_cast<uint16_t>(i);
}

// A known name keeps its object, priority and editor position and just gets a new box, so of two
// definitions with one name the later box stays. Intersections must be gone before a new name is
// added: behind one, the sector would fall outside the run UpdateNumSectors counts.
void CSectorGraph::AddSector(const String& name, const Matrix& transform, const Box& box)
{
    CSector* sector = FindSectorByName(name);
    if (sector == nullptr || !sector->IsRegular())
    {
        sector = new CSectorRegular();
        sector->m_index = static_cast<uint16_t>(m_blocks.Count());
        m_blocks.PushBack(sector);
        UpdateNumSectors();
        sector->m_editorPos = Vec2(20.0f * transform(3, 0), -20.0f * transform(3, 1));
        sector->m_name = name;
    }

    // The axis-aligned world box around the transformed box.
    const Vec3 c = box.Center();
    // The centre is transformed as a point, while the half size sums the absolute axes so that
    // each corner is covered. Half sizes of 1 turned 45 degrees about z give 0.707 + 0.707 = 1.414
    // on x and y.
    const Vec3 e = (box.max - box.min) * 0.5f;
    Vec3 worldCenter(transform(3, 0), transform(3, 1), transform(3, 2));
    Vec3 worldExtent(0.0f, 0.0f, 0.0f);
    const float centre[3] = {c.x, c.y, c.z};
    const float extent[3] = {e.x, e.y, e.z};
    for (int row = 0; row < 3; ++row)
    {
        const Vec3 axis(transform(row, 0), transform(row, 1), transform(row, 2));
        worldCenter = worldCenter + axis * centre[row];
        worldExtent = worldExtent + Vec3(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)) * extent[row];
    }
    sector->m_box = Box(worldCenter - worldExtent, worldCenter + worldExtent);

    // An unrotated, unscaled transform has one 1 in each column, so each sum is 1; a 45 degree
    // turn about z gives a sum of 0 for one column. The test only warns, once per sector: the box
    // is already set.
    for (int column = 0; column < 3; ++column)
    {
        const float sum = transform(0, column) + transform(1, column) + transform(2, column);
        if (std::fabs(sum - 1.0f) > 1e-5f)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Sector %s not aligned to worldspace, expanding bounding box!\n",
                              name.c_str());
            break;
        }
    }
}

// Expects a graph without intersections, since it adds to whatever is there and a second run would
// make each of them again.
uint32_t CSectorGraph::CreateIntersections()
{
    if (m_numSectors <= 1)
        return 0;

    TDynArray<CSector*> made;
    const uint32_t firstIndex = m_blocks.Count();
    for (uint32_t ia = 1; ia < m_numSectors; ++ia)
    {
        CSectorRegular* a = m_blocks[ia]->AsRegular();
        if (a->m_noIntersections)
            continue;
        for (uint32_t ib = ia + 1; ib < m_numSectors; ++ib)
        {
            CSectorRegular* b = m_blocks[ib]->AsRegular();
            if (b->m_noIntersections)
                continue;
            const Box overlap(Vec3(std::max(a->m_box.min.x, b->m_box.min.x), std::max(a->m_box.min.y, b->m_box.min.y),
                                   std::max(a->m_box.min.z, b->m_box.min.z)),
                              Vec3(std::min(a->m_box.max.x, b->m_box.max.x), std::min(a->m_box.max.y, b->m_box.max.y),
                                   std::min(a->m_box.max.z, b->m_box.max.z)));
            // The strict test lets touching boxes through: 0 to 10 and 10 to 15 give a flat
            // overlap from 10 to 10.
            if (overlap.max.x < overlap.min.x || overlap.max.y < overlap.min.y || overlap.max.z < overlap.min.z)
                continue;

            CSectorIntersection* intersection = new CSectorIntersection();
            intersection->m_box = overlap;
            // The new sectors join m_blocks after the loops, so the final position is worked out
            // ahead: with 4 blocks, the first gets 4 and the next 5.
            intersection->m_index = static_cast<uint16_t>(firstIndex + made.Count());
            intersection->m_name = a->m_name + " x " + b->m_name;
            // Must be set before link runs, which places each connection half way to it. Pair
            // members at (0, 0) and (40, 0) put the intersection at (20, 100) and the first link
            // at (10, 50).
            intersection->m_editorPos = Vec2((a->m_editorPos.x + b->m_editorPos.x) * 0.5f,
                                             (a->m_editorPos.y + b->m_editorPos.y) * 0.5f + 5.0f * kBlockHalfHeight);
            made.PushBack(intersection);

            auto link = [&](CSectorRegular* from)
            {
                // The constructor also adds the intersection to the sector's m_linkedSectors;
                // m_intersections is filled separately, for InsertObject.
                CSectorConnection* connection = new CSectorConnection(from, intersection);
                connection->SetPositionMiddle();
                m_connections.PushBack(connection);
                from->m_intersections.PushBack(intersection);
            };
            link(a);
            link(b);
            // A third sector reaching into the overlap must see it as well. Three sectors that all
            // overlap each other make 3 intersections with 3 links each, 9 connections in total.
            for (uint32_t ic = 1; ic < m_numSectors; ++ic)
            {
                CSectorRegular* c = m_blocks[ic]->AsRegular();
                if (ic == ia || ic == ib || c->m_noIntersections || !Overlaps(c->m_box, overlap))
                    continue;
                link(c);
            }
        }
    }
    for (CSector* intersection : made)
        m_blocks.PushBack(intersection);
    return made.Count();
}

void CSectorGraph::Regeneration(const TDynArray<SSectorDef>& defs)
{
    // Holds names instead of pointers, because either end may be deleted before the link is
    // restored.
    struct SKeptLink
    {
        String m_source;
        String m_target;
        Vec2 m_editorPos;
    };
    TDynArray<SKeptLink> keptLinks;
    for (const CSectorConnection* connection : m_connections)
    {
        if (connection->m_source != nullptr && connection->m_target != nullptr && connection->m_target->IsRegular())
            keptLinks.PushBack(
                SKeptLink{connection->m_source->m_name, connection->m_target->m_name, connection->m_editorPos});
    }
    // Has to come before the sectors are deleted, as each destructor edits its source's list.
    for (CSectorConnection* connection : m_connections)
        delete connection;
    m_connections.Clear();

    std::map<std::string, Vec2> keptIntersections;
    // Runs backwards so that a removal does not disturb the blocks still to be visited, and stops
    // before the global sector: 4 blocks are visited as 3, 2, 1.
    for (uint32_t i = m_blocks.Count(); i-- > 1;)
    {
        CSector* sector = m_blocks[i];
        bool keep = false;
        if (sector->IsRegular())
        {
            for (const SSectorDef& def : defs)
                keep = keep || def.m_name == sector->m_name;
        }
        else
        {
            // Intersections are always remade; the exact name, order of the pair included, finds
            // the old editor position again.
            keptIntersections[sector->m_name.c_str()] = sector->m_editorPos;
        }
        if (keep)
        {
            // These lists may still point to sectors deleted in this loop; the new connections and
            // CreateIntersections refill them.
            sector->AsRegular()->m_linkedSectors.Clear();
            sector->AsRegular()->m_intersections.Clear();
        }
        else
        {
            delete sector;
            m_blocks.RemoveAt(i);
        }
    }

    CSectorRegular* global = GetGlobalSector()->AsRegular();
    global->m_linkedSectors.Clear();
    global->m_intersections.Clear();
    // The removals left the count stale, and Sort and FindSectorByName depend on it.
    UpdateNumSectors();
    Sort();

    for (const SSectorDef& def : defs)
        AddSector(def.m_name, def.m_transform, def.m_box);

    for (const SKeptLink& link : keptLinks)
    {
        CSector* source = FindSectorByName(link.m_source);
        CSector* target = FindSectorByName(link.m_target);
        // A link is dropped when either end has no definition any more.
        if (source == nullptr || target == nullptr)
            continue;
        CSectorConnection* connection = new CSectorConnection(source, target);
        connection->m_editorPos = link.m_editorPos;
        m_connections.PushBack(connection);
    }

    const uint32_t made = CreateIntersections();
    // Blocks from m_numSectors on are the new intersections; one without a saved position keeps
    // the default from CreateIntersections.
    for (uint32_t i = m_numSectors; i < m_blocks.Count(); ++i)
    {
        const auto kept = keptIntersections.find(m_blocks[i]->m_name.c_str());
        if (kept != keptIntersections.end())
            m_blocks[i]->m_editorPos = kept->second;
    }

    GLogSystem.PrintF(nullptr, LOG_INFO, "Sector graph regeneration: %d intersections created\n", int(made));
}

void CSectorGraph::DebugRender() const
{
    const int level = VVisShowSector.GetInt();
    if (level < 1)
        return;
    for (const CSector* sector : m_blocks)
    {
        if (level >= 2 || (sector->m_selected & 1))
            sector->DebugRender();
    }
}
