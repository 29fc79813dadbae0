#pragma once
// SquirrelTemplatesManager: operations on the template system as a whole
// rather than on one record: templates by name, cloning, creating a template
// under a parent, computed values, the current level and area, the template
// folders, the redefinition of inherited instances, and two walks over a
// template and all its descendants (removing a field, simplifying and saving).
// It keeps no state; everything goes through the root-table objects
// q_Templates and q_Editor.
//
// Failure: failed script calls are logged by the call layer and give null
// (empty texts, invalid templates); the walks log what they skip or fail and
// still answer true.
//
// Threads: only the thread that runs the VM.

#include "core/base/String.h"
#include "squirrel/templates/ScriptTemplate.h"

class CTemplatePath;

class SquirrelTemplatesManager
{
public:
    static CScriptTemplate CloneTemplate(const CScriptTemplate& source);
    static CScriptTemplate GetTemplate(const char* name);
    // A new table linked to the named parent; with a file path it is also
    // registered under the path's file name and saved.
    static CScriptTemplate CreateNewTemplate(const char* parentName, const char* filePath);
    static CScriptObject GetComputedValue(const CTemplatePath& path);
    static CScriptTemplate GetComputedTemplate(const CTemplatePath& path);
    static CScriptTemplate GetCurrentAreaTemplate();
    static String GetCurrentLevelName();
    static String GetLevelTemplatesDirectory();
    static String GetGlobalTemplatesDirectory();

    // Whether the parent lists its own instance of that name; if so the
    // instance is rebound to it.
    static bool CheckIfInstanceIsAllreadyRedefined(const CScriptTemplate& parent, const String& name,
                                                   CScriptTemplate& instance);
    // Turns the inherited instance into the parent's own redefinition; false
    // when one existed already or the inherited entry is gone.
    static bool CreateInstanceRedefinition(CScriptTemplate& parent, const String& name, CScriptTemplate& instance);

    static bool RemoveTemplateFieldInWholeHierarchy(const char* rootName, const char* fieldName);
    static bool SimplifyTemplatesInWholeHierarchy(const char* rootName);
};
