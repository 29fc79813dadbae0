#pragma once
// CScriptTemplate: the native record of one script template, a table of game
// data that inherits from a parent template and may list named instances in
// its "Objects" array. The record holds the table with two derived forms that
// the template scripts compute on demand (the raw and the simplified
// template), plus flags that template paths read. Most of the template system
// is script code in the root-table objects q_Templates, q_Editor and q_Common;
// this record offers the structural operations that editing tools need:
// queries, the derived forms, instances, editor properties with layers and
// shards, and saving to the template's script files.
//
// Records are values: copies share the tables but keep their own caches and
// flags. Edits that would land in a table the template only inherits
// (adding instances, editor properties) first give the template its own
// copy, so an ancestor's data never changes through them; deleting an
// instance is the exception and removes it where it is listed.
//
// Failure: a failed call into script is logged by the call layer and answers
// as null would (false, "", an invalid record). An invalid record (null
// table) finds nothing and stores nothing. Saving logs its own failures.
//
// Threads: only the thread that runs the VM; nothing is locked.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CTemplatePath;

class CScriptTemplate
{
public:
    enum eFlags : uint32_t
    {
        ReadOnly = 1,         // a path entering this template becomes read-only
        Instance = 2,         // an entry of some template's "Objects"
        InheritedInstance = 8 // listed by an ancestor, not yet redefined by the lister
    };

    // An invalid template.
    CScriptTemplate() = default;
    // Instance is set when the table's own "_is_subtemplate_" counts as true.
    explicit CScriptTemplate(const CScriptObject& table);
    CScriptTemplate(const CScriptObject& table, uint32_t flags);

    // --- Queries ---
    bool IsInvalid() const { return m_table.IsNull(); }
    bool CheckIsInstanceTemplate() const;
    // "TemplateName" through delegates; "" when missing or not a string.
    const char* GetTemplateName() const;
    bool IsOfType(const char* typeName) const;
    // The derived forms, computed by the template scripts on first use.
    CScriptObject& ComputeRawTemplate() const;
    CScriptObject& ComputeSimplifiedTemplate() const;
    // Drops both derived forms; they are computed again on the next use.
    void RecomputeTemplate() const;
    // The first entry of "Objects" whose "ObjectName" is the name.
    bool GetInstance(const char* name, CScriptObject& instance, int& index) const;
    CScriptTemplate GetInstance(const char* name) const;
    // The record of the own "_parent_template_" slot; invalid when missing.
    CScriptTemplate GetParentTemplate() const;
    bool IsEditorPropertiesInitialized() const;
    static bool IsFieldExtendable(const char* name);
    static bool IsFieldVisible(const char* name);
    bool IsFieldReadOnly(const char* name) const;

    // --- Structure ---
    // Makes the template own its "Objects" array (and the simplified form too).
    void EnsureInstanceList();
    // Removes the named instance from the list that holds it (an ancestor's
    // when the template only inherits it), and its "ObjectToLayer" entry from
    // the editor properties found through delegates; false when there is none.
    bool DeleteInstance(const char* name);
    // Adds the instance's table to the own list and marks the record Instance.
    void NewInstance(CScriptTemplate& instance);
    // A copy of the named instance under a fresh name, added to the list;
    // invalid when there is no such instance or the copy failed.
    CScriptTemplate CloneInstance(const char* name);
    // Makes the template own the field and mirrors it into the simplified form.
    void EnsureExtendableField(const char* name);
    // Brings the table in line after the simplified form was edited: the
    // named field, or every extendable field with a null name.
    void OnSimplifiedVersionModified(const char* name);
    void HandleDuplicateNames();
    void InitializeEditorProperties();

    // --- Layers and shards (TemplateLayers.cpp) ---
    void InitializeShardData();
    bool NewLayer(const char* layer, const char* value);
    bool SetLayer(const char* layer, const char* value);
    bool RenameLayer(const char* oldName, const char* newName);
    bool DeleteLayer(const char* layer);
    bool LayerExists(const char* layer);
    void GetLayers(TMap<String, String>& layers);
    bool SetInstanceLayer(const char* instance, const char* layer);
    String GetInstanceLayer(const char* instance);
    void LayerExportToShard(const char* layer, const char* shard);
    void ResetLayerShard(const char* layer);

    // --- Files (TemplateFiles.cpp) ---
    // Writes the template file and, when needed, its ".editor" companion;
    // a failure leaves the previous files in place.
    bool SaveTemplate();

    // --- The whole set of templates ---
    static CScriptTemplate GetTemplateByName(const char* name);
    static bool IsTemplateExisting(const char* name);
    static bool IsTemplateGlobal(const char* name);
    static String GetUniqueName(const CTemplatePath& path, const char* name);
    static bool IsNameUnique(const CTemplatePath& path, const char* name);
    static int GetEntityId(const char* name, bool flag);
    // Lower-cased template name to lower-cased parent name.
    static void GetAllTemplatesNames(TMap<String, String>& names, bool flag);
    // The root and its descendants, depth first, parents before children;
    // each name once, so a listing that loops still ends.
    static void GetAllTemplatesNames(TDynArray<String>& names, String root);

    CScriptObject m_table;                      // null: an invalid template
    mutable CScriptObject m_rawTemplate;        // null until computed
    mutable CScriptObject m_simplifiedTemplate; // null until computed
    uint32_t m_flags = 0;                       // eFlags bits

private:
    // The "EditorProperties" table that layer edits go to (own, made on demand).
    CScriptObject EditorProperties();
};
