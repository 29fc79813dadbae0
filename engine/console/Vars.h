#pragma once
// CVars: the registry of console variables by name. It serves lookups, the
// prefix search and column listing of the console, the configuration lines
// (name, blank, the value in double quotes) and the restoring of defaults.
// The map does not own the variables: they are globals that enter on
// construction and leave on destruction. Its order is that of the interned
// names, not alphabetical.
//
// Every variable's two commands, its name and "default:" followed by its
// name, are handled by GVarsConsoleFunction: a report without a value, the
// value (or the default) set with one.
//
// Failure: FindVar gives null, GGetVarInt 0 and GSetVarInt false for an
// unknown name; SaveToFile writes nothing to an invalid file.
//
// Thread safety: none; main thread (and the "Init" thread during start-up).

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "engine/console/Commands.h"

class CVar;
class CFileWriterContainer;

class CVars
{
public:
    // The most names one prefix search returns.
    static constexpr unsigned MaxFoundNames = 1000;

    CVars() = default;
    CVars(const CVars&) = delete;
    CVars& operator=(const CVars&) = delete;

    CVar* FindVar(String name) const;
    // For names known to be registered; null for any other.
    CVar* GetVar(String name) const { return FindVar(name); }

    // Writes "name \"value\"\r\n" for every variable that is neither
    // read-only nor not stored; the value is quoted so that it reads back
    // exactly (CCommands::QuoteValue). A line cannot carry a line feed: it
    // is left out of the value, with a warning naming the variable.
    void SaveToFile(Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> file);
    // One configuration line: the command (a variable's name, or its
    // "default:" command), a blank, the value quoted as above, CR LF.
    static String ConfigLine(const String& command, const String& value);
    // Every registered variable by name, in the registry's order.
    const TMap<String, CVar*>& GetVars() const { return m_vars; }
    // Whether variable is the one registered under its name. The pointer is
    // compared, never followed, so it may name a variable long gone.
    bool Holds(const CVar* variable) const { return m_registered.Contains(variable); }
    // The writable variables whose names begin with prefix (byte-wise), at
    // most MaxFoundNames, sorted without regard to case, written to
    // GStringsBuffer; commonPrefix is their longest common beginning.
    String* FindVarsByPrefix(String prefix, unsigned& count, String& commonPrefix);
    // Rewrites out: each name, blanks up to the next multiple of 20 columns,
    // and a terminating zero.
    void PrintVars(TDynArray<char>& out, const String* names, unsigned count);
    // ForceSet of the default on every variable that is not read-only.
    void RestoreDefaults();

    // Called by CVar's constructor and destructor. A second variable under a
    // taken name replaces the first; a variable leaves only its own entry.
    void Register(CVar* variable);
    void Unregister(CVar* variable);

    // Set when the globals' teardown begins (CVarsDestroyer).
    static bool IsTornDown() { return s_tornDown; }

private:
    friend class CVarsDestroyer;
    static inline bool s_tornDown = false;

    TMap<String, CVar*> m_vars;
    // The variables of m_vars by address.
    TSet<const CVar*> m_registered;
};

int GGetVarInt(const char* name);
// ForceSet, regardless of the read-only flag.
bool GSetVarInt(const char* name, int value);

bool GVarsConsoleFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                          CCommands::CCommandCallReturn& result);

// --- Built before every console variable, in this order, after GCommands
// (see ConsoleRegistries.cpp) ---
// Results of the prefix searches, valid until the next search.
extern String GStringsBuffer[1024];
extern CVars GVars;
extern const String GVarDefaultPrefix; // "default:"

// The last object of the globals unit, and so the first destroyed: marks
// GVars as being torn down.
class CVarsDestroyer
{
public:
    ~CVarsDestroyer();
};
