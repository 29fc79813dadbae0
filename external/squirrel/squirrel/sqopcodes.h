#pragma once
// The instruction word of compiled functions. The opcodes and their effects
// come with the execution loop.

#include "external/squirrel/include/squirrel.h"

// 8 bytes: the wide operand W, the opcode, then the byte operands A, B and C.
struct SQInstruction
{
    SQInstruction() : _arg1(0), op(0), _arg0(0), _arg2(0), _arg3(0) {}
    SQInstruction(unsigned char o, unsigned char a0 = 0, SQInt32 a1 = 0, unsigned char a2 = 0, unsigned char a3 = 0)
        : _arg1(a1), op(o), _arg0(a0), _arg2(a2), _arg3(a3)
    {
    }

    SQInt32 _arg1;
    unsigned char op;
    unsigned char _arg0;
    unsigned char _arg2;
    unsigned char _arg3;
};

static_assert(sizeof(SQInstruction) == 8, "instruction words are 8 bytes");
