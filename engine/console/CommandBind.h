#pragma once
// CCommandBind: one key binding as the input client lists it
// (CClient::GetAllBindings) and the save system keeps it: the bound command
// and the key's primary flag. A plain value.

#include "core/base/String.h"

struct CCommandBind
{
    String m_command;
    bool m_primary = true;
};
