#pragma once
// An animation's properties script: "<animation name>.nut", run as a full
// path (not under the scripts folder); the table it returns holds the
// animation's "Events" and whatever else scripts keep with it. Animation
// definitions and the custom animation cache's slots read it alike.
//
// Failure: a missing file is no error (false, nothing logged); a script
// that fails to run logs "Problem loading animation properties %s!\n"
// (priority 4, the name) and answers false.
//
// Threads: main thread (it runs a script).

class CScriptObject;
class String;

// True when the script exists and ran, with its returned value in
// properties; otherwise properties is left as it was.
bool RunAnimationProperties(const String& name, CScriptObject& properties);
