#pragma once
// CVisualDebug: debug shapes that scripts place by name (lines, spheres,
// boxes, cones and screen texts in the world), each optionally following an
// entity and each with a lifetime. Render ages the shapes and draws them
// through the line renderer and the font printer. The scripts' add and remove
// calls do nothing in this game, so the lists stay empty and only Clear acts;
// nothing in the frame calls Render.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

#include <cstdint>

class CVisualDebug
{
public:
    // One shape.
    struct Entry
    {
        // The shape's world placement: its own matrix on the attached
        // entity's transform (withLocal), or the entity's alone.
        void GetMatrix(Matrix& out, bool withLocal) const;

        Matrix matrix = {};   // line: rows 0 and 1 the end points; text: row 3 the anchor
        float params[3] = {}; // radius; box size; cone angle (degrees) and length; text offset
        String name;
        String text;
        uint32_t entityId = 0; // 0: not attached
        uint32_t color = 0;
        float lifetime = 0.0f; // seconds left; negative: until removed
    };
    using EntryList = TDynArray<Entry>;

    ~CVisualDebug();

    void AddLine(const char* name, unsigned entityId, const Vec3& a, const Vec3& b, unsigned color, float lifetime);
    void AddSphere(const char* name, unsigned entityId, const Vec3& centre, float radius, unsigned color,
                   float lifetime);
    void AddBox(const char* name, unsigned entityId, const Vec3& centre, const Vec3& size, unsigned color,
                float lifetime);
    void AddBoxMatrix(const char* name, unsigned entityId, const Matrix& m, const Vec3& size, unsigned color,
                      float lifetime);
    void AddCone(const char* name, unsigned entityId, const Vec3& pos, const Vec3& dir, float angle, float length,
                 unsigned color, float lifetime);
    void AddText(const char* name, unsigned entityId, const Vec3& pos, const String& text, float offsetX, float offsetY,
                 unsigned color, float lifetime);
    void RemoveLine(const char* name, unsigned entityId);
    void RemoveSphere(const char* name, unsigned entityId);
    void RemoveBox(const char* name, unsigned entityId);
    void RemoveCone(const char* name, unsigned entityId);
    void RemoveText(const char* name, unsigned entityId);
    // Destroys every entry; the lists keep their storage.
    void Clear();

    // The first entry whose name is a prefix of name with the same entity,
    // or a new default entry appended for it.
    Entry* GetEntry(EntryList& list, const char* name, unsigned entityId);
    // Removes the first entry that GetEntry would find; the others keep
    // their order.
    void RemoveEntry(EntryList& list, const char* name, unsigned entityId);
    // Ages the entries by dt and removes those whose time ran out or whose
    // entity is gone.
    void Update(EntryList& list, float dt);
    // Updates and draws the five lists.
    void Render();
    void Foreach(EntryList& list, void (*fn)(const Entry&));

    EntryList m_lines;
    EntryList m_spheres;
    EntryList m_boxes;
    EntryList m_cones;
    EntryList m_texts;
};

extern CVisualDebug GVisualDebug;
