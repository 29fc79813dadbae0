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

CScriptObject CForceInfo::Serialize() const
{
    CScriptObject table = CScriptObject::CreateTable();
    ForceField(table, "m_fRange", CScriptObject(m_fRange));
    ForceField(table, "m_childIndex", CScriptObject(m_childIndex));
    ForceField(table, "m_boneHit", CScriptObject(m_boneHit));
    ForceField(table, "m_type", CScriptObject(m_type));
    ForceField(table, "m_posX", CScriptObject(m_posX));
    ForceField(table, "m_posY", CScriptObject(m_posY));
    ForceField(table, "m_posZ", CScriptObject(m_posZ));
    ForceField(table, "m_dirX", CScriptObject(m_dirX));
    ForceField(table, "m_dirY", CScriptObject(m_dirY));
    ForceField(table, "m_dirZ", CScriptObject(m_dirZ));
    return table;
}

bool CForceInfo::Deserialize(const CScriptObject& table)
{
    *this = CForceInfo();
    if (!table.Exist("m_fRange"))
        return true;
    m_fRange = table.GetFloat("m_fRange");
    m_childIndex = table.GetInt("m_childIndex");
    m_boneHit = table.GetInt("m_boneHit");
    m_type = table.GetInt("m_type");
    m_posX = table.GetFloat("m_posX");
    m_posY = table.GetFloat("m_posY");
    m_posZ = table.GetFloat("m_posZ");
    m_dirX = table.GetFloat("m_dirX");
    m_dirY = table.GetFloat("m_dirY");
    m_dirZ = table.GetFloat("m_dirZ");
    return true;
}
