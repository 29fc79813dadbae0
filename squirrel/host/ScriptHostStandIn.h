#pragma once
// Stand-in for the script host's root-table handle until the VM owner exists.
// The handles and calls reach the root table only through
// GetScriptHostRootTable; the VM owner keeps the real handle (null until its
// Init) and replaces this file's definitions without touching any caller.
//
// Threads: only the thread that runs the VM.

class CScriptObject;

// The host's root-table handle; null until the host has taken the root table.
const CScriptObject& GetScriptHostRootTable();
// Sets or (with a null handle) clears the handle; the VM owner's Init and
// Shutdown do this, tests call it directly.
void SetScriptHostRootTable(const CScriptObject& root);
