#pragma once
// The sector graph: named axis-aligned boxes placed by the level designers.
// Regular sectors list the sectors that can be seen from them; where two
// regular sectors overlap, an intersection sector covers the overlap and is
// linked from every regular sector that touches it. Each object of the
// visibility grids lies in one sector, found from its box.
//
// Block array: entry 0 is the global sector "null" (empty box, in no link or
// intersection); then the other regular sectors, highest priority first,
// equal priorities by name; then the intersection sectors in the order made.
// Every sector's m_index is its position. m_numSectors counts the leading
// regular sectors, the global one included.
//
// Sectors, connections and the graph are described classes, so an editor can
// show and change their properties; CSectorGraph::RegisterClasses adds them
// to the class registry. They are the blocks, connections and graph of the
// node-graph base (engine/reflection/Graph.h): the graph owns both arrays.
//
// Single-threaded: the main thread changes the graph while no job reads the
// grids' sectors.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/reflection/Graph.h"

#include <cstdint>
#include <memory>

class CFileReaderContainer;
class CFileWriterContainer;
class ISectorSerializer;
class CSectorRegular;
class CSectorIntersection;

class CClassDescription;

class CSector : public CGraphBlock
{
public:
    static const String SECTOR_TYPE_REGULAR;      // "reg"
    static const String SECTOR_TYPE_INTERSECTION; // "int"
    static constexpr uint32_t COLOR_CURRENT = 0xFF7FFF7F;
    static constexpr uint32_t COLOR_VISIBLE = 0xFF55FFF7;
    static constexpr uint32_t COLOR_DEFAULT = 0xFF7F7F7F;

    // m_sectorFlags.
    enum : uint8_t
    {
        FLAG_VISIBLE = 1,
        FLAG_CURRENT = 2,
    };

    // editorPos and name, read-only (the list of an intersection).
    static void FillProperties(TDynArray<CProperty>& properties);

    CSector() = default;
    CSector(const CSector&) = delete;
    CSector& operator=(const CSector&) = delete;
    ~CSector() override = default;

    const char* GetClassName() const override { return "CSector"; }

    // "reg" or "int" make a sector in its constructed state; any other type
    // logs an error and gives null.
    static CSector* CreateSector(const String& type);

    virtual bool AllowConnection() const = 0;
    virtual bool HasConnection(const CSector* sector) const = 0;
    virtual String GetSectorType() const = 0;

    String GetLabel() const override { return m_name; }
    uint32_t GetBodyColor() const override;
    bool IsRegular() const { return GetSectorType() == SECTOR_TYPE_REGULAR; }
    // p within the box, bounds included.
    bool PointInside(const Vec3& p) const;
    // No check of the type.
    CSectorRegular* AsRegular();
    // Edges and faces of the box; nothing for an empty box.
    void DebugRender() const;

    Box m_box = Box::Empty();
    String m_name;
    uint16_t m_index = 0xFFFF;
    uint8_t m_sectorFlags = 0;
};

class CSectorRegular : public CSector
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    // editorPos and name read-only, priority, noIntersections.
    static void FillProperties(TDynArray<CProperty>& properties);

    const char* GetClassName() const override { return "CSectorRegular"; }
    const TDynArray<CProperty>* GetProperties() const override;
    // A new priority or noIntersections regenerates the sector manager's graph
    // from its own definitions, so that the order, the intersections and the
    // objects' sectors follow.
    void OnPropertyChangedInEditor(void* member, int index) override;
    bool AllowConnection() const override { return m_index != 0; }
    bool HasConnection(const CSector* sector) const override;
    String GetSectorType() const override { return SECTOR_TYPE_REGULAR; }

    TDynArray<CSector*> m_linkedSectors;             // targets of this sector's connections
    TDynArray<CSectorIntersection*> m_intersections; // the overlaps this sector takes part in
    int32_t m_priority = 0;                          // higher first
    bool m_noIntersections = false;
};

class CSectorIntersection : public CSector
{
public:
    static inline CClassDescription* s_classDesc = nullptr;

    const char* GetClassName() const override { return "CSectorIntersection"; }
    const TDynArray<CProperty>* GetProperties() const override;
    bool AllowConnection() const override { return false; }
    bool HasConnection(const CSector*) const override { return false; }
    String GetSectorType() const override { return SECTOR_TYPE_INTERSECTION; }
};

// Makes target visible from source: while it exists, target is in source's
// m_linkedSectors.
class CSectorConnection : public CGraphConnection
{
public:
    static inline CClassDescription* s_classDesc = nullptr;

    CSectorConnection() = default;
    CSectorConnection(CSector* source, CSector* target);
    CSectorConnection(const CSectorConnection&) = delete;
    CSectorConnection& operator=(const CSectorConnection&) = delete;
    // Removes the first occurrence of target from source's links.
    ~CSectorConnection() override;

    const char* GetClassName() const override { return "CSectorConnection"; }
    const TDynArray<CProperty>* GetProperties() const override;

    // Links target from source again, for ends set directly.
    void UpdateSource();
    // Puts the connection half way between its ends' editor positions.
    void SetPositionMiddle();
    bool AllowDelete() const override;
    uint32_t GetBodyColor() const override;

    CSector* m_source = nullptr;
    CSector* m_target = nullptr;
};

class CSectorGraph : public CGraph
{
public:
    static inline CClassDescription* s_classDesc = nullptr;
    static void FillProperties(TDynArray<CProperty>&) {}
    // Registers the sector classes and the graph in GClassManager (after its
    // Init).
    static void RegisterClasses();
    struct SSectorDef
    {
        String m_name;
        Matrix m_transform = Matrix::Identity(); // row vectors, translation in row 3
        Box m_box = Box::Empty();                // in the sector's own space
    };

    CSectorGraph();
    CSectorGraph(const CSectorGraph&) = delete;
    CSectorGraph& operator=(const CSectorGraph&) = delete;
    ~CSectorGraph() override = default;

    const char* GetClassName() const override { return "CSectorGraph"; }
    const TDynArray<CProperty>* GetProperties() const override;

    void UpdateNumSectors();
    CSector* GetGlobalSector() const { return Sector(0); }
    // The blocks and connections as the sector classes they are.
    CSector* Sector(uint32_t index) const { return static_cast<CSector*>(m_blocks[index]); }
    CSectorConnection* Connection(uint32_t index) const
    {
        return static_cast<CSectorConnection*>(m_connections[index]);
    }
    TGraphItems<CSector> Sectors() const { return TGraphItems<CSector>(m_blocks); }
    TGraphItems<CSectorConnection> Connections() const { return TGraphItems<CSectorConnection>(m_connections); }
    // Among the regular sectors after the global one; null if none.
    CSector* FindSectorByName(const String& name) const;
    CSector* FindSectorByPos(const Vec3& p) const;

    // The sector of an object: the first regular sector (in order) wholly
    // holding b, refined to the first of its intersections wholly holding b;
    // 0 when none holds it.
    uint16_t InsertObject(const Box& b) const;
    // sector while its box still wholly contains b, else InsertObject(b).
    uint16_t UpdateObject(const Box& b, uint16_t sector) const;
    // The world box of a sector; empty for an index out of range.
    Box GetSectorBox(uint16_t sector) const;

    // Appends {name, identity, box} of every regular sector but the global one.
    void GetSectorDefs(TDynArray<SSectorDef>& out) const;
    // Orders the regular sectors after the global one and renumbers them.
    void Sort();
    // Creates the regular sector name, or finds it, and sets its world box.
    void AddSector(const String& name, const Matrix& transform, const Box& box);
    // Makes the intersection sectors of the overlapping regular sectors;
    // returns how many.
    uint32_t CreateIntersections();
    // Rebuilds the graph from defs, keeping the links between the sectors
    // that stay and the editor positions of sectors and intersections.
    void Regeneration(const TDynArray<SSectorDef>& defs);
    // "v_show_sector": below 1 nothing, 1 the sectors selected in the editor,
    // 2 and above every sector.
    void DebugRender() const;

    // --- Sector file (engine/visibility/SectorFile.h) ---
    using CGraph::Deserialize;
    using CGraph::Serialize;
    // The file in the current version; false when a write fails.
    bool Serialize(CFileWriterContainer& writer) const;
    // Into a graph that holds only the global sector; sorted afterwards.
    // False, logged, for a file that cannot be read whole; the graph is then
    // partly read and must be discarded.
    bool Deserialize(CFileReaderContainer& reader);
    // The reader of a version (1 or 2); null, logged, for any other.
    static std::unique_ptr<ISectorSerializer> CreateSerializer(unsigned version);

    uint32_t m_numSectors = 0;

protected:
    bool AcceptsBlock(const CGraphItem& item) const override { return dynamic_cast<const CSector*>(&item) != nullptr; }

private:
    void Renumber();
};
