#pragma once
// CTemplatePath: one place in the script template hierarchy. A path starts at
// a root template, enters zero or more instance templates (each an entry of
// the previous template's "Objects"), then follows field names and element
// indexes into the data of the template it reached. Editing tools read, test,
// list, write, insert, delete, clone and describe template data through it.
//
// Reads follow delegates, so they see what a template inherits. Writes go to
// the template's own slots: an inherited top-level field is deep-copied into
// the template before it changes, and an inherited instance on the way is
// first redefined in the template that lists it.
//
// Failure: reads report nothing (a null value, false); writes log a refused
// write (read-only path, root element, unknown inherited element) and answer
// false. A failed call into script yields null.
//
// Threads: only the thread that runs the VM; the structural counter is a
// plain integer.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "squirrel/templates/ScriptTemplate.h"

#include <cstdint>

class CTemplatePath
{
public:
    enum eFlags : uint32_t
    {
        UseFlattenValue = 1,    // a missing field on the way to a write is filled from the template for read
        ReadOnly = 2,           // every write is refused
        UseSimplifiedValue = 4, // reads and writes go through the simplified template
        InheritedInstances = 8  // the stack holds inherited instances not yet redefined
    };

    struct PathNode
    {
        enum eType : uint32_t
        {
            NodeIndex = 0,
            NodeName = 1,
            NodeNone = 2
        };
        uint32_t m_type = NodeNone;
        int32_t m_index = -1;
        String m_name;
    };

    // How an editor shows the value at a path (TemplatePathTypes.cpp).
    class CValueTypeInfo
    {
    public:
        enum eType : uint32_t
        {
            TypeNone,
            TypeColor,
            TypeMesh,
            TypeHkt,
            TypeTexture,
            TypeParticle,
            TypeOccluder,
            TypePath,
            TypeTemplate,
            TypeTemplateAI,
            TypeObject,
            TypeInt,
            TypeFloat,
            TypeString,
            TypeStringMulti,
            TypeBool,
            TypeCurve,
            TypeCurveColor,
            TypeRgb,
            TypeRgba,
            TypeVec3,
            TypeVec2,
            TypeQuaternion,
            TypeEvent,
            TypeVuriviru,
            TypeSound,
            TypeReverb,
            TypeFile
        };
        uint32_t m_type = TypeNone;
        String m_extra;
        float m_min = -1.0f;
        float m_max = -1.0f;
        int32_t m_order = -1;
        String m_values;
        UniString m_hint;
        UniString m_group;
        bool m_readOnly = false;
    };

    // Groups of attributes, each named after the template that introduces them.
    using CAttributeList = TDynArray<TPair<String, TDynArray<CTemplatePath>>>;

    // Read-only when the root template is.
    explicit CTemplatePath(const CScriptTemplate& root, uint32_t flags = 0);

    // --- Building (each returns the path itself) ---
    CTemplatePath& Index(const PathNode& node);
    CTemplatePath& Index(int index);
    CTemplatePath& Index(const String& name);
    // Enters an instance template.
    CTemplatePath& Index(const CScriptTemplate& instance);
    CTemplatePath& SetReadOnly();
    CTemplatePath& SetUseFlattenValue();
    CTemplatePath& SetUseSimplifiedValue();
    template <class T>
    CTemplatePath New(const T& step) const
    {
        CTemplatePath copy(*this);
        copy.Index(step);
        return copy;
    }
    // Without the last entered template / without the last node.
    CTemplatePath Previous() const;
    CTemplatePath PathParent() const;

    // --- Inspection ---
    const CScriptTemplate& GetCurrentTemplate() const;
    PathNode Last() const;
    String Description() const;
    String GetObjectRootField() const;
    // The entered templates' "ObjectName"s joined by '.'; "ROOT" for none.
    String GetObjectName() const;
    // The node texts joined by '.', after the object name when asked.
    String GetPathEx(bool withObjectName) const;
    // Same roots, templates and nodes; flags are not compared.
    bool operator==(const CTemplatePath& other) const;
    uint32_t GetFlags() const { return m_flags; }
    const TDynArray<PathNode>& GetNodes() const { return m_nodes; }
    const TDynArray<CScriptTemplate>& GetTemplates() const { return m_templates; }

    // --- Reading ---
    CScriptObject GetTemplateForRead() const;
    // Null when a node does not resolve.
    CScriptObject GetValue() const;
    bool Exists() const;
    // Appends the paths one node deeper; false when the value has no parts.
    bool GetPossibleSuccessors(TDynArray<CTemplatePath>& successors) const;
    // A read-only copy whose current template is the computed template.
    CTemplatePath Flatten() const;

    // --- Writing (TemplatePathWrite.cpp) ---
    CScriptObject GetTemplateForWrite();
    // The writable leaf (true) or its container (false); null when refused.
    CScriptObject GetObjectToEdit(bool toLeaf);
    bool SetValue(const CScriptObject& value);
    bool ArrayInsert(int index, const CScriptObject& value);
    // Removes the field or element the path ends in, or, for a path without
    // nodes, the instance it ends in.
    bool Delete();

    // --- Instances (TemplatePathInstances.cpp) ---
    bool GetInstanceList(TDynArray<CTemplatePath>& instances) const;
    bool GetInheritedInstanceList(TDynArray<CTemplatePath>& instances) const;
    CTemplatePath CreateNewInstance(CScriptTemplate& instance) const;
    CTemplatePath CloneInstance();
    void ReconnectToInstances();
    CScriptTemplate GetParentTemplate() const;

    // --- Types and attributes (TemplatePathTypes.cpp) ---
    CValueTypeInfo GetTypeInfo() const;
    void GetInheritedAttributesList(CAttributeList& attributes) const;
    void GetObjectHooks(TDynArray<Vec3>& hooks) const;

    // Counts instance additions, clones and redefinitions, so paths know when
    // their inherited instances may have to be looked at again.
    static uint32_t s_currentStructuralVersion;

private:
    // Walks the nodes from the template for read; false when one fails.
    bool Walk(CScriptObject& value) const;
    // Brings the template in line after a write through its simplified form.
    void AfterSimplifiedEdit();
    // The current template, writable from the read side (caches, fields).
    CScriptTemplate& Current() const { return m_templates.Empty() ? m_root : m_templates.Back(); }
    // The parent of stack entry i: the entry before it, or the root.
    CScriptTemplate& ParentOf(uint32_t i) const;
    // The parent of the current template (the root for an empty stack).
    CScriptTemplate& CurrentParent() const { return ParentOf(m_templates.Empty() ? 0 : m_templates.Count() - 1); }

    mutable CScriptTemplate m_root; // its caches and lists change under reads
    TDynArray<PathNode> m_nodes;
    mutable TDynArray<CScriptTemplate> m_templates;
    mutable uint32_t m_flags = 0;
    mutable uint32_t m_structuralVersion = 0;
};
