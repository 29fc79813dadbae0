#include "squirrel/host/ScriptStrings.h"

#include "squirrel/host/ScriptInterface.h"

// The host comes first (right after the event manager): the constants are
// built after it and destroyed before it, while its VM is still open. Each
// constant, then its record, so the list head ends at the last text; they come
// before the console's registries.
__attribute__((init_priority(131))) CScriptInterface GSquirrel;

#define IRONVALE_DEFINE_SCRIPT_STRING(text)                          \
    __attribute__((init_priority(132))) CScriptString GSQStr_##text; \
    __attribute__((init_priority(132))) SqStringIntializer GSQStrInitializer_##text(GSQStr_##text, #text);
IRONVALE_SCRIPT_STRINGS(IRONVALE_DEFINE_SCRIPT_STRING)
#undef IRONVALE_DEFINE_SCRIPT_STRING

// Defined beside the constants so that whoever initialises them links them.
void InitializeSquirrelStrings()
{
    for (SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
        record->m_object->Set(record->m_text);
}
