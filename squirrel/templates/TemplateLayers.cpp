// Layers and shards in a template's editor properties. All four tables are
// the template's own: an inherited "EditorProperties" (or a slot of it) is
// copied down before the first edit, so an ancestor's layers never change.
#include "core/base/StringBuffer.h"
#include "squirrel/templates/ScriptTemplate.h"
#include "squirrel/templates/TemplateScript.h"

#include <cstring>

namespace
{
// Whether the value is a string with exactly this text.
bool IsText(const CScriptObject& value, const char* text)
{
    // GetString can yield null, which counts as no match; without this test strcmp would be handed
    // a null pointer.
    const char* held = value.GetString();
    return held && std::strcmp(held, text) == 0;
}

// Gives every entry of the table holding `from` the text `to`.
void ReplaceValues(CScriptObject& table, const char* from, const char* to)
{
    // Matching keys are gathered first and written after the walk has ended, so the table is not
    // modified while it is being iterated.
    TDynArray<CScriptObject> keys;
    CScriptObjectIteration entry(table);
    while (entry.Next())
        if (IsText(entry.m_value, from))
            keys.PushBack(entry.m_key);
    for (const CScriptObject& key : keys)
        table.SetValue(key, CScriptObject(to));
}

// The position of the first string element equal to text; -1 when none.
int FindText(const CScriptObject& list, const char* text)
{
    const int size = list.GetSize();
    for (int i = 0; i < size; ++i)
        if (IsText(list.GetSubElement(i), text))
            return i;
    return -1;
}
} // namespace

// Creates only the slots that are missing, so repeated calls keep the shard data already there.
// The functions below that edit shards call it first and then rely on both slots existing.
void CScriptTemplate::InitializeShardData()
{
    CScriptObject properties = EditorProperties();
    if (OwnSlot(properties, "Shards").IsNull())
        properties.SetValue("Shards", CScriptObject::CreateArray(0));
    if (OwnSlot(properties, "LayerToShard").IsNull())
        properties.SetValue("LayerToShard", CScriptObject::CreateTable());
}

bool CScriptTemplate::NewLayer(const char* layer, const char* value)
{
    CScriptObject layers = EditorProperties().RawGetSubElement("Layers");
    // An existing layer is refused and keeps its value; SetLayer is the call that overwrites.
    if (layers.Exist(layer))
        return false;
    layers.Set(layer, value);
    return true;
}

bool CScriptTemplate::SetLayer(const char* layer, const char* value)
{
    EditorProperties().RawGetSubElement("Layers").Set(layer, value);
    return true;
}

bool CScriptTemplate::RenameLayer(const char* oldName, const char* newName)
{
    CScriptObject properties = EditorProperties();
    CScriptObject layers = properties.RawGetSubElement("Layers");
    if (!layers.Exist(oldName))
        return false;
    // Without this exit, the code below would write the entry onto itself and then delete it,
    // losing the layer.
    if (std::strcmp(oldName, newName) == 0)
        return true;
    layers.SetValue(newName, layers.GetSubElement(oldName));
    layers.DeleteField(oldName);
    CScriptObject objectToLayer = properties.RawGetSubElement("ObjectToLayer");
    // Instances refer to their layer by name, so their entries must follow: with "a" renamed to
    // "b", an entry lamp = "a" becomes lamp = "b".
    ReplaceValues(objectToLayer, oldName, newName);
    return true;
}

bool CScriptTemplate::DeleteLayer(const char* layer)
{
    CScriptObject properties = EditorProperties();
    // Runs before the check of "Layers", so a shard assignment is dropped even when the layer
    // itself is unknown and the result is false. The test also keeps ResetLayerShard from creating
    // shard slots for a layer that has no shard.
    if (properties.GetSubElement("LayerToShard").Exist(layer))
        ResetLayerShard(layer);
    CScriptObject layers = properties.RawGetSubElement("Layers");
    if (!layers.Exist(layer))
        return false;
    layers.DeleteField(layer);
    CScriptObject objectToLayer = properties.RawGetSubElement("ObjectToLayer");
    // The instances keep their entries, now with an empty layer name, whereas SetInstanceLayer
    // removes the entry when given an empty name.
    ReplaceValues(objectToLayer, layer, "");
    return true;
}

bool CScriptTemplate::LayerExists(const char* layer)
{
    return EditorProperties().RawGetSubElement("Layers").Exist(layer);
}

void CScriptTemplate::GetLayers(TMap<String, String>& layers)
{
    // Adds to the caller's map without clearing it; a layer already in the map gets its value
    // replaced.
    CScriptObjectIteration entry(EditorProperties().RawGetSubElement("Layers"));
    while (entry.Next())
        layers[ScriptText(entry.m_key)] = ScriptText(entry.m_value);
}

// An empty layer name takes the instance out of its layer. The name is not checked against
// "Layers", and the result is true in either case.
bool CScriptTemplate::SetInstanceLayer(const char* instance, const char* layer)
{
    CScriptObject objectToLayer = EditorProperties().RawGetSubElement("ObjectToLayer");
    if (*layer)
        objectToLayer.Set(instance, layer);
    else if (objectToLayer.Exist(instance))
        objectToLayer.DeleteField(instance);
    return true;
}

String CScriptTemplate::GetInstanceLayer(const char* instance)
{
    return ScriptText(EditorProperties().RawGetSubElement("ObjectToLayer").GetSubElement(instance));
}

void CScriptTemplate::LayerExportToShard(const char* layer, const char* shard)
{
    InitializeShardData();
    CScriptObject properties = m_table.RawGetSubElement("EditorProperties");
    // Shard names are stored in lower case, so "North" and "NORTH" share the single entry "north"
    // in "Shards".
    const String lower(CStringBuffer(shard).ToLower());
    properties.RawGetSubElement("LayerToShard").Set(layer, lower.c_str());
    CScriptObject shards = properties.RawGetSubElement("Shards");
    if (FindText(shards, lower.c_str()) < 0)
        shards.ArrayPush(CScriptObject(lower.c_str()));
}

// A shard stays listed as long as some layer maps to it. With a and b both on "north", resetting a
// keeps "north" in "Shards"; resetting b afterwards removes it.
void CScriptTemplate::ResetLayerShard(const char* layer)
{
    InitializeShardData();
    CScriptObject properties = m_table.RawGetSubElement("EditorProperties");
    CScriptObject layerToShard = properties.RawGetSubElement("LayerToShard");
    if (!layerToShard.Exist(layer))
        return;
    // The name is read before its entry goes, and the entry goes before the scan, which would
    // otherwise find this very layer and keep the shard.
    const String shard = ScriptText(layerToShard.GetSubElement(layer));
    layerToShard.DeleteField(layer);
    CScriptObjectIteration entry(layerToShard);
    while (entry.Next())
        if (IsText(entry.m_value, shard.c_str()))
            return;
    CScriptObject shards = properties.RawGetSubElement("Shards");
    const int found = FindText(shards, shard.c_str());
    if (found >= 0)
        shards.ArrayRemove(found);
}
