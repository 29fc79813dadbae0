// The variable registry: lookups, configuration lines, the prefix search,
// column listing and default restore.
#include "engine/console/Vars.h"

#include "core/base/CompareStringsLess.h"
#include "core/base/Sort.h"
#include "core/files/FileWriterContainer.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"

#include <cstring>

// Keeps the console variables findable by name through a map and by address through a set, which
// registering and unregistering change together. Saving, prefix search and default restore walk
// the map, while Holds asks only the set. When a name is taken over, the earlier variable's
// address leaves the set first, so Holds no longer answers for it. Prefix searches share
// GStringsBuffer, so each one overwrites the names of the last.
void CVars::Register(CVar* variable)
{
    if (const auto* entry = m_vars.Find(variable->GetName()))
        m_registered.Erase(entry->second);
    m_vars.Insert(variable->GetName(), variable);
    m_registered.Insert(variable);
}

void CVars::Unregister(CVar* variable)
{
    const auto* entry = m_vars.Find(variable->GetName());
    // If B has replaced A under one name, the entry points to B, and A's destruction must not
    // remove it.
    if (entry && entry->second == variable)
    {
        m_vars.Erase(variable->GetName());
        m_registered.Erase(variable);
    }
}

CVar* CVars::FindVar(String name) const
{
    const auto* entry = m_vars.Find(name);
    return entry ? entry->second : nullptr;
}

void CVars::SaveToFile(Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> file)
{
    if (!file || !file->IsValid())
        return;
    for (TMap<String, CVar*>::const_iterator it(m_vars); !it.IsEnd(); ++it)
    {
        if (it->second->GetFlags() & (CVar::eFlagReadOnly | CVar::eFlagNotStored))
            continue;
        // The line goes through "%s" because a percent sign in a value would otherwise be read as
        // a format.
        file->Printf("%s", ConfigLine(it->first, it->second->GetValue()).c_str());
    }
}

String CVars::ConfigLine(const String& command, const String& value)
{
    if (std::strchr(value.c_str(), '\n'))
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Variable %s: its line feeds are left out of the configuration line\n",
                          command.c_str());
    return command + StringSpace + CCommands::QuoteValue(value) + StringDOSNewLine;
}

String* CVars::FindVarsByPrefix(String prefix, unsigned& count, String& commonPrefix)
{
    count = 0;
    const size_t prefixLength = static_cast<size_t>(prefix.Length());
    // The limit of 1000 keeps the writes inside the 1024 slots of the buffer. It applies in map
    // order, before sorting, so the names cut off are not the alphabetically last ones.
    for (TMap<String, CVar*>::const_iterator it(m_vars); !it.IsEnd() && count < MaxFoundNames; ++it)
    {
        if (it->second->IsReadOnly() || std::strncmp(it->first.c_str(), prefix.c_str(), prefixLength) != 0)
            continue;
        GStringsBuffer[count++] = it->first;
    }
    HeapSort(GStringsBuffer, GStringsBuffer + count, CCompareStringsLess(false));

    // Starts at the whole first name and only shrinks. "s_scripts_compiled_dir" and
    // "s_scripts_dir" bring it from 22 to 10, "s_scripts_". A shorter name stops the comparison at
    // its terminating zero.
    int common = count ? GStringsBuffer[0].Length() : 0;
    for (unsigned i = 1; i < count; ++i)
    {
        const char* first = GStringsBuffer[0].c_str();
        const char* name = GStringsBuffer[i].c_str();
        int same = 0;
        while (same < common && first[same] == name[same])
            ++same;
        common = same;
    }
    commonPrefix = count ? GStringsBuffer[0].SubString(0, common) : StringEmpty;
    return GStringsBuffer;
}

void CVars::PrintVars(TDynArray<char>& out, const String* names, unsigned count)
{
    if (count == 0)
    {
        out.PushBack('\0');
        return;
    }
    out.Clear();
    for (unsigned i = 0; i < count; ++i)
    {
        for (const char* c = names[i].c_str(); *c; ++c)
            out.PushBack(*c);
        for (int blanks = 20 - names[i].Length() % 20; blanks > 0; --blanks)
            out.PushBack(' ');
    }
    out.PushBack('\0');
}

void CVars::RestoreDefaults()
{
    for (TMap<String, CVar*>::iterator it(m_vars); !it.IsEnd(); ++it)
    {
        // The default is the present one, which a "default:" command may have changed since
        // construction.
        if (!it->second->IsReadOnly())
            it->second->ForceSet(it->second->GetDefault());
    }
}

int GGetVarInt(const char* name)
{
    // A result of 0 can also be the value of a registered variable, so it does not prove the name
    // unknown.
    const CVar* variable = GVars.FindVar(String(name));
    return variable ? variable->GetInt() : 0;
}

bool GSetVarInt(const char* name, int value)
{
    CVar* variable = GVars.FindVar(String(name));
    if (!variable)
        return false;
    variable->ForceSet(value);
    return true;
}
