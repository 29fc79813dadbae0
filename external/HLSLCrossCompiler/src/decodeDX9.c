/* Stand-in for the DX9 program decoder: DX9 vertex and pixel programs are
 * recognised by DecodeDXBC but refused until their decoder exists. */
#include "external/HLSLCrossCompiler/src/internal/decode.h"

Shader* DecodeDX9BC(const uint8_t* bytecode, uint32_t size)
{
    (void)bytecode;
    (void)size;
    return NULL;
}
