#include "squirrel/host/ScriptStrings.h"

#include "squirrel/host/ScriptInterface.h"

// The host comes first: the constants are built after it and destroyed before
// it, while its VM is still open.
CScriptInterface GSquirrel;

// Each constant, then its record, so the list head ends at the last text.
#define IRONVALE_DEFINE_SCRIPT_STRING(text)                                                                    \
    CScriptString GSQStr_##text;                                                                               \
    SqStringIntializer GSQStrInitializer_##text(GSQStr_##text, #text);
IRONVALE_SCRIPT_STRINGS(IRONVALE_DEFINE_SCRIPT_STRING)
#undef IRONVALE_DEFINE_SCRIPT_STRING

// Defined beside the constants so that whoever initialises them links them.
void InitializeSquirrelStrings()
{
    for (SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
        record->m_object->Set(record->m_text);
}
