// The force record's script-table form.
#include "engine/physics/ForceInfo.h"

#include "squirrel/host/ScriptObject.h"

namespace
{
void ForceField(CScriptObject& table, const char* key, const CScriptObject& value)
{
    table.CreateField(CScriptObject(key), value);
}
} // namespace

// Writes a flat table, with both vectors split into single floats. The keys must match those
// Deserialize reads, so a new field has to be added in both places.
CScriptObject CForceInfo::Serialize() const
{
    CScriptObject table = CScriptObject::CreateTable();
    ForceField(table, "m_fRange", CScriptObject(m_fRange));
    ForceField(table, "m_childIndex", CScriptObject(m_childIndex));
    ForceField(table, "m_boneHit", CScriptObject(m_boneHit));
    ForceField(table, "m_type", CScriptObject(m_type));
    ForceField(table, "m_posX", CScriptObject(m_pos.x));
    ForceField(table, "m_posY", CScriptObject(m_pos.y));
    ForceField(table, "m_posZ", CScriptObject(m_pos.z));
    ForceField(table, "m_dirX", CScriptObject(m_dir.x));
    ForceField(table, "m_dirY", CScriptObject(m_dir.y));
    ForceField(table, "m_dirZ", CScriptObject(m_dir.z));
    return table;
}

bool CForceInfo::Deserialize(const CScriptObject& table)
{
    *this = CForceInfo();
    // m_fRange marks a filled table. Without it no other key is read, the record keeps the
    // defaults just assigned, and the call still succeeds, so a true result does not mean that
    // data was found. Resetting first also keeps values of an earlier force from surviving in a
    // reused record.
    if (!table.Exist("m_fRange"))
        return true;
    m_fRange = table.GetFloat("m_fRange");
    m_childIndex = table.GetInt("m_childIndex");
    m_boneHit = table.GetInt("m_boneHit");
    m_type = table.GetInt("m_type");
    m_pos.x = table.GetFloat("m_posX");
    m_pos.y = table.GetFloat("m_posY");
    m_pos.z = table.GetFloat("m_posZ");
    m_dir.x = table.GetFloat("m_dirX");
    m_dir.y = table.GetFloat("m_dirY");
    m_dir.z = table.GetFloat("m_dirZ");
    return true;
}
