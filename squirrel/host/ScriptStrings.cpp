#include "squirrel/host/ScriptStrings.h"

// Each constant, then its record, so the list head ends at the last text. They
// are built after the event manager and before the console's registries, and
// so destroyed before whatever closes the virtual machine at exit.
#define IRONVALE_DEFINE_SCRIPT_STRING(text)                                                                    \
    __attribute__((init_priority(132))) CScriptString GSQStr_##text;                                           \
    __attribute__((init_priority(132))) SqStringIntializer GSQStrInitializer_##text(GSQStr_##text, #text);
IRONVALE_SCRIPT_STRINGS(IRONVALE_DEFINE_SCRIPT_STRING)
#undef IRONVALE_DEFINE_SCRIPT_STRING

// Defined beside the constants so that whoever initialises them links them.
void InitializeSquirrelStrings()
{
    for (SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
        record->m_object->Set(record->m_text);
}
