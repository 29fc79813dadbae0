/* Arithmetic, comparison, conversion, bit and control-flow instructions as
 * GLSL statements. Texture and memory instructions are in toGLSLTexture.c. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLInstruction.h"

#include <string.h>

static const char kLetters[] = "xyzw";

static int IsDX9(const TranslationContext* context) { return context->shader->majorVersion < 4; }

static uint32_t Width(const Operand* operand) { return GetNumSwizzleElements(operand); }

static ByteString* Text(TranslationContext* context) { return *context->current; }

/* A constructor for types the operand helpers do not cover. */
static const char* ConstructorFor(uint32_t type, uint32_t count)
{
    static const char* const kBool[] = {"bool", "bvec2", "bvec3", "bvec4"};
    static const char* const kDouble[] = {"double", "dvec2", "dvec3", "dvec4"};
    const uint32_t i = count >= 1 && count <= 4 ? count - 1 : 3;
    if (type == SVT_BOOL)
        return kBool[i];
    if (type == SVT_DOUBLE)
        return kDouble[i];
    return GetConstructorForType(type, (int)(i + 1));
}

void AppendPhaseEpilogue(TranslationContext* context)
{
    if (context->hasPhaseEpilogue[context->phase])
        bconcat(*context->current, context->phaseEpilogue[context->phase]);
}

int AddOpAssignToDestWithMask(Operand* destination, TranslationContext* context, uint32_t sourceType,
                              uint32_t sourceWidth, const char* op, uint32_t mask)
{
    ByteString* text = Text(context);
    AddIndentation(context);
    /* A destination that writes all four components (DX9 leaves those
     * without a selection) still names the components a masked statement
     * writes. */
    Operand masked;
    if (!destination->selectionEnabled && destination->componentCount == 4 && (mask & 0xF) != 0xF)
    {
        masked = *destination;
        masked.selectionEnabled = 1;
        masked.selectionMode = OPERAND_4_COMPONENT_MASK_MODE;
        masked.componentMask = mask & 0xF;
        destination = &masked;
    }
    TranslateOperandWithMask(context, destination, XLATE_DESTINATION, mask);
    const uint32_t destinationType = GetOperandDataType(context, destination);
    const uint32_t n = GetNumSwizzleElementsWithMask(destination, mask);
    const int modern = !IsDX9(context);

    if (destinationType == sourceType)
    {
        if (sourceWidth >= n)
        {
            bformata(text, " %s ", op);
            return 0;
        }
        bformata(text, " %s %s(", op, ConstructorFor(sourceType, n));
        return 1;
    }
    switch (destinationType)
    {
        case SVT_UINT:
        case SVT_INT:
        {
            const int isUint = destinationType == SVT_UINT;
            if (sourceType == SVT_FLOAT && modern)
            {
                bformata(text, " %s %s(", op, isUint ? "floatBitsToUint" : "floatBitsToInt");
                if (sourceWidth < n)
                {
                    bformata(text, "%s(", GetConstructorForType(SVT_FLOAT, (int)n));
                    return 2;
                }
                return 1;
            }
            bformata(text, " %s %s(", op, GetConstructorForType(destinationType, (int)n));
            return 1;
        }
        case SVT_FLOAT:
            if (!modern)
            {
                bformata(text, " %s %s(", op, GetConstructorForType(SVT_FLOAT, (int)n));
                return 1;
            }
            bformata(text, " %s %s(", op, sourceType == SVT_INT ? "intBitsToFloat" : "uintBitsToFloat");
            if (sourceWidth < n)
            {
                bformata(text, "%s(", ConstructorFor(sourceType, n));
                return 2;
            }
            return 1;
        default:
            /* bool and double destinations take a value conversion. */
            bformata(text, " %s %s(", op, ConstructorFor(destinationType, n));
            return 1;
    }
}

int AddAssignToDest(Operand* destination, TranslationContext* context, uint32_t sourceType, uint32_t sourceWidth)
{
    return AddOpAssignToDestWithMask(destination, context, sourceType, sourceWidth, "=", OPERAND_4_COMPONENT_MASK_ALL);
}

void AddAssignPrologue(TranslationContext* context, int opened)
{
    for (int i = 0; i < opened; i++)
        bconchar(Text(context), ')');
    bcatcstr(Text(context), ";\n");
}

static void CallBinaryOp(TranslationContext* context, const char* op, Instruction* instruction, int d, int s0, int s1,
                         uint32_t type)
{
    Operand* operands = instruction->operands;
    const uint32_t mask = GetOperandWriteMask(&operands[d]);
    const int opened = AddAssignToDest(&operands[d], context, type, Width(&operands[d]));
    TranslateOperandWithMask(context, &operands[s0], SVTTypeToFlag(type), mask);
    bformata(Text(context), " %s ", op);
    TranslateOperandWithMask(context, &operands[s1], SVTTypeToFlag(type), mask);
    AddAssignPrologue(context, opened);
}

static void CallTernaryOp(TranslationContext* context, Instruction* instruction, uint32_t flags)
{
    Operand* operands = instruction->operands;
    const uint32_t mask = GetOperandWriteMask(&operands[0]);
    const int opened = AddAssignToDest(&operands[0], context, TypeFlagsToSVTType(flags), Width(&operands[0]));
    TranslateOperandWithMask(context, &operands[1], flags, mask);
    bcatcstr(Text(context), " * ");
    TranslateOperandWithMask(context, &operands[2], flags, mask);
    bcatcstr(Text(context), " + ");
    TranslateOperandWithMask(context, &operands[3], flags, mask);
    AddAssignPrologue(context, opened);
}

static void CallHelper2(TranslationContext* context, const char* name, Instruction* instruction, int useMask)
{
    Operand* operands = instruction->operands;
    const uint32_t mask = useMask ? GetOperandWriteMask(&operands[0]) : OPERAND_4_COMPONENT_MASK_ALL;
    const uint32_t width = strcmp(name, "dot") == 0 ? 1 : Width(&operands[0]);
    const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, width);
    bformata(Text(context), "%s(", name);
    TranslateOperandWithMask(context, &operands[1], XLATE_BITCAST_FLOAT, mask);
    bcatcstr(Text(context), ", ");
    TranslateOperandWithMask(context, &operands[2], XLATE_BITCAST_FLOAT, mask);
    AddAssignPrologue(context, opened + 1);
}

static void CallHelper2Int(TranslationContext* context, const char* name, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    const uint32_t mask = GetOperandWriteMask(&operands[0]);
    const int opened = AddAssignToDest(&operands[0], context, SVT_INT, Width(&operands[0]));
    bformata(Text(context), "%s(", name);
    TranslateOperandWithMask(context, &operands[1], XLATE_BITCAST_INT, mask);
    bcatcstr(Text(context), ", ");
    TranslateOperandWithMask(context, &operands[2], XLATE_BITCAST_INT, mask);
    AddAssignPrologue(context, opened + 1);
}

/* A one-argument float function of source into destination. */
static void CallHelper1(TranslationContext* context, const char* name, Operand* destination, Operand* source)
{
    const int opened = AddAssignToDest(destination, context, SVT_FLOAT, Width(destination));
    bformata(Text(context), "%s(", name);
    TranslateOperandWithMask(context, source, XLATE_BITCAST_FLOAT, GetOperandWriteMask(destination));
    AddAssignPrologue(context, opened + 1);
}

static uint32_t ExpandFlag(uint32_t width)
{
    switch (width)
    {
        case 2: return XLATE_EXPAND_VEC2;
        case 3: return XLATE_EXPAND_VEC3;
        case 4: return XLATE_EXPAND_VEC4;
        default: return 0;
    }
}

static void AddComparision(TranslationContext* context, Instruction* instruction, int comparison, uint32_t flags,
                           Instruction* next)
{
    static const char* const kFunctions[] = {"equal", "lessThan", "greaterThanEqual", "notEqual"};
    static const char* const kOperators[] = {"==", "<", ">=", "!="};
    Operand* operands = instruction->operands;
    const int modern = !IsDX9(context);
    const uint32_t resultType = modern ? SVT_UINT : SVT_FLOAT;
    const uint32_t width = Width(&operands[0]);
    const uint32_t w0 = Width(&operands[1]), w1 = Width(&operands[2]);
    if (w0 != w1)
        flags |= ExpandFlag(w0 > w1 ? w0 : w1);
    const uint32_t mask = GetOperandWriteMask(&operands[0]);

    if (width == 1)
    {
        if (instruction->opcode == OPCODE_IGE && next != NULL && next->opcode == OPCODE_BREAKC &&
            next->operands[0].registerNumber == operands[0].registerNumber)
        {
            AddIndentation(context);
            bcatcstr(Text(context), "// IGE+BREAKC opt\n");
            AddIndentation(context);
            bcatcstr(Text(context), next->testNonZero ? "if ((" : "if (!(");
            TranslateOperand(context, &operands[1], flags);
            bformata(Text(context), "%s ", ">=");
            TranslateOperand(context, &operands[2], flags);
            bcatcstr(Text(context), ")) { break; }\n");
            next->opcode = OPCODE_NOP;
        }
        const int opened = AddAssignToDest(&operands[0], context, resultType, 1);
        bcatcstr(Text(context), "(");
        TranslateOperandWithMask(context, &operands[1], flags, mask);
        bcatcstr(Text(context), kOperators[comparison]);
        TranslateOperandWithMask(context, &operands[2], flags, mask);
        bcatcstr(Text(context), modern ? ") ? 0xFFFFFFFFu : 0u" : ") ? 1.0 : 0.0");
        AddAssignPrologue(context, opened);
        return;
    }
    const int opened = AddAssignToDest(&operands[0], context, resultType, width);
    bformata(Text(context), "%s(%s(", GetConstructorForType(resultType, (int)width), kFunctions[comparison]);
    TranslateOperandWithMask(context, &operands[1], flags, mask);
    bcatcstr(Text(context), ", ");
    TranslateOperandWithMask(context, &operands[2], flags, mask);
    bcatcstr(Text(context), "))");
    if (modern)
        bcatcstr(Text(context), " * 0xFFFFFFFFu");
    AddAssignPrologue(context, opened);
}

static void AddMOVCBinaryOp(TranslationContext* context, Operand* destination, Operand* condition, Operand* whenTrue,
                            Operand* whenFalse)
{
    const uint32_t type = GetOperandDataType(context, destination);
    const uint32_t flags = SVTTypeToFlag(type);
    const char* test = IsDX9(context) ? " >= 0) ? " : " != 0) ? ";
    const uint32_t width = Width(destination);
    ByteString* text = Text(context);

    if (Width(condition) == 1 || IsSwizzleReplicated(condition))
    {
        const uint32_t mask = GetOperandWriteMask(destination);
        const int opened = AddAssignToDest(destination, context, type, width);
        bcatcstr(text, "(");
        TranslateOperandWithMask(context, condition, XLATE_BITCAST_INT, OPERAND_4_COMPONENT_MASK_X);
        bcatcstr(text, test);
        Operand* values[2] = {whenTrue, whenFalse};
        for (int v = 0; v < 2; v++)
        {
            if (v == 1)
                bcatcstr(text, " : ");
            if (Width(values[v]) == 1 && width > 1)
                TranslateOperand(context, values[v], flags | ExpandFlag(width));
            else
                TranslateOperandWithMask(context, values[v], flags, mask);
        }
        AddAssignPrologue(context, opened);
        return;
    }
    uint32_t written = GetOperandWriteMask(destination);
    if (written == 0)
        written = OPERAND_4_COMPONENT_MASK_ALL;
    for (int i = 0; i < 4; i++)
    {
        const uint32_t component = 1u << i;
        if (!(written & component))
            continue;
        const int opened = AddOpAssignToDestWithMask(destination, context, type, 1, "=", component);
        bcatcstr(text, "(");
        TranslateOperandWithMask(context, condition, XLATE_BITCAST_INT, component);
        bcatcstr(text, test);
        TranslateOperandWithMask(context, whenTrue, flags, component);
        bcatcstr(text, " : ");
        TranslateOperandWithMask(context, whenFalse, flags, component);
        AddAssignPrologue(context, opened);
    }
}

static void TranslateConditional(TranslationContext* context, Instruction* instruction, const char* keyword)
{
    ByteString* text = Text(context);
    Operand* operands = instruction->operands;
    AddIndentation(context);
    if (!IsDX9(context))
    {
        bcatcstr(text, "if((");
        TranslateOperand(context, &operands[0], XLATE_UINT);
        const char* test = instruction->testNonZero ? ")!=0u)" : ")==0u)";
        if (instruction->opcode == OPCODE_IF)
            bformata(text, "%s{\n", test);
        else
            bformata(text, "%s{%s;}\n", test, keyword);
        return;
    }
    static const char* const kOperators[8] = {"", " > ", " == ", " >= ", " < ", " != ", " <= ", " != 0"};
    bcatcstr(text, "if(");
    TranslateOperand(context, &operands[0], SVTTypeToFlag(GetOperandDataType(context, &operands[0])));
    const uint32_t comparison = instruction->dx9Comparison;
    if (comparison >= 1 && comparison <= 7)
        bcatcstr(text, kOperators[comparison]);
    if (comparison != 7 && instruction->operandCount > 1)
        TranslateOperand(context, &operands[1], XLATE_DEFAULT);
    if (instruction->opcode == OPCODE_IF)
        bcatcstr(text, "){\n");
    else
        bformata(text, "){ %s; }\n", keyword);
}

/* A line at the current indentation. */
static void Line(TranslationContext* context, const char* line)
{
    AddIndentation(context);
    bcatcstr(Text(context), line);
}

static void TranslateConversion(TranslationContext* context, Instruction* instruction, uint32_t type,
                                uint32_t readFlags)
{
    Operand* operands = instruction->operands;
    const uint32_t destinationWidth = Width(&operands[0]), sourceWidth = Width(&operands[1]);
    const int opened = AddAssignToDest(&operands[0], context, type, sourceWidth);
    bformata(Text(context), "%s(",
             GetConstructorForType(type, sourceWidth == destinationWidth ? (int)destinationWidth : 4));
    TranslateOperand(context, &operands[1], readFlags);
    bcatcstr(Text(context), ")");
    if (sourceWidth != destinationWidth)
        AddSwizzleUsingElementCount(context, destinationWidth);
    AddAssignPrologue(context, opened);
}

/* D = name(S0) with D written raw. */
static void CallRawFunction(TranslationContext* context, Instruction* instruction, uint32_t flags, const char* call)
{
    AddIndentation(context);
    TranslateOperand(context, &instruction->operands[0], XLATE_DESTINATION | flags);
    bcatcstr(Text(context), call);
    TranslateOperand(context, &instruction->operands[1], flags);
    bcatcstr(Text(context), ");\n");
}

static void TranslateSinCos(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    const int cosineFirst =
        operands[0].type == operands[2].type && operands[0].registerNumber == operands[2].registerNumber;
    for (int pass = 0; pass < 2; pass++)
    {
        const int cosine = cosineFirst ? pass == 0 : pass == 1;
        Operand* destination = &operands[cosine ? 1 : 0];
        if (destination->type != OPERAND_TYPE_NULL)
            CallHelper1(context, cosine ? "cos" : "sin", destination, &operands[2]);
    }
}

static void TranslateBitfieldInsert(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    uint32_t n = Width(&operands[0]);
    if (Width(&operands[1]) < n)
        n = Width(&operands[1]);
    if (Width(&operands[2]) < n)
        n = Width(&operands[2]);
    AddIndentation(context);
    TranslateOperand(context, &operands[0], XLATE_DESTINATION | XLATE_INT);
    bformata(text, " = ivec%u(", n);
    uint32_t written = GetOperandWriteMask(&operands[0]);
    if (written == 0)
        written = OPERAND_4_COMPONENT_MASK_ALL;
    uint32_t calls = 0;
    for (int c = 0; c < 4 && calls < n; c++)
    {
        if (!(written & (1u << c)))
            continue;
        if (calls > 0)
            bcatcstr(text, ", ");
        bcatcstr(text, "bitfieldInsert(");
        static const int kOrder[4] = {4, 3, 2, 1};
        for (int k = 0; k < 4; k++)
        {
            Operand* operand = &operands[kOrder[k]];
            if (k > 0)
                bcatcstr(text, ",");
            if (Width(operand) == 1)
                TranslateOperand(context, operand, XLATE_INT);
            else
            {
                bcatcstr(text, " (");
                TranslateOperand(context, operand, XLATE_INT);
                bformata(text, " ).%c", kLetters[c]);
            }
        }
        bcatcstr(text, ") ");
        calls++;
    }
    bcatcstr(text, ").");
    bcatblk(text, kLetters, (int)n);
    bcatcstr(text, ";\n");
}

/* One statement per written component of the half-float conversions, each
 * converted to the type its destination register holds. */
static void TranslateHalfConversion(TranslationContext* context, Instruction* instruction, int pack)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    uint32_t written = GetOperandWriteMask(&operands[0]);
    if (written == 0)
        written = OPERAND_4_COMPONENT_MASK_ALL;
    for (int c = 0; c < 4; c++)
    {
        const uint32_t component = 1u << c;
        if (!(written & component))
            continue;
        const int opened =
            AddOpAssignToDestWithMask(&operands[0], context, pack ? SVT_UINT : SVT_FLOAT, 1, "=", component);
        bcatcstr(text, pack ? "packHalf2x16(vec2(" : "unpackHalf2x16(");
        TranslateOperandWithMask(context, &operands[1], pack ? XLATE_BITCAST_FLOAT : XLATE_UINT | XLATE_BITCAST_UINT,
                                 component);
        bcatcstr(text, pack ? ")) & 0xFFFFu" : ").x");
        AddAssignPrologue(context, opened);
    }
}

static void TranslateInterfaceCall(TranslationContext* context, Instruction* instruction)
{
    Operand* operand = &instruction->operands[0];
    const ShaderVar* variable = NULL;
    const uint32_t id = operand->indices[0];
    if (!GetInterfaceVarFromOffset(id, &context->shader->info, &variable) || variable == NULL)
    {
        context->untranslated++;
        return;
    }
    AddIndentation(context);
    bcatcstr(Text(context), variable->name);
    TranslateOperandIndexMAD(context, operand, 1, id < MAX_INTERFACES ? context->shader->interfaces[id].arraySize : 0,
                             instruction->interfaceFunctionIndex);
    bcatcstr(Text(context), "();\n");
}

/* The interpolation functions take the declared input itself; its
 * selection follows the call. The snapped offset counts sixteenths of a
 * pixel, the offset of interpolateAtOffset pixels. */
static void TranslateInterpolation(TranslationContext* context, Instruction* instruction)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const uint32_t mask = GetOperandWriteMask(&operands[0]);
    const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, Width(&operands[0]));
    switch (instruction->opcode)
    {
        case OPCODE_EVAL_SNAPPED: bcatcstr(text, "interpolateAtOffset("); break;
        case OPCODE_EVAL_SAMPLE_INDEX: bcatcstr(text, "interpolateAtSample("); break;
        default: bcatcstr(text, "interpolateAtCentroid("); break;
    }
    TranslateOperand(context, &operands[1], XLATE_DECLARATION_NAME | XLATE_NAME_ONLY);
    if (instruction->opcode == OPCODE_EVAL_SNAPPED)
    {
        bcatcstr(text, ", vec2(");
        TranslateOperandWithMask(context, &operands[2], XLATE_INT, 0x3);
        bcatcstr(text, ") / 16.0");
    }
    else if (instruction->opcode == OPCODE_EVAL_SAMPLE_INDEX)
    {
        bcatcstr(text, ", ");
        TranslateOperandWithMask(context, &operands[2], XLATE_INT, OPERAND_4_COMPONENT_MASK_X);
    }
    bcatcstr(text, ")");
    TranslateOperandSwizzleWithMask(context, &operands[1], mask);
    AddAssignPrologue(context, opened);
}

/* 0 when the opcode is not one of control flow. */
static int TranslateControlFlow(TranslationContext* context, Instruction* instruction)
{
    ByteString* text = Text(context);
    Operand* operands = instruction->operands;
    switch (instruction->opcode)
    {
        case OPCODE_IF:
            TranslateConditional(context, instruction, "");
            context->indent++;
            break;
        case OPCODE_ELSE:
            context->indent--;
            Line(context, "} else {\n");
            context->indent++;
            break;
        case OPCODE_ENDIF:
            context->indent--;
            Line(context, "//ENDIF\n");
            Line(context, "}\n");
            break;
        case OPCODE_LOOP:
            AddIndentation(context);
            if (instruction->operandCount == 2)
            {
                bcatcstr(text, "for(LoopCounter = ");
                TranslateOperand(context, &operands[1], XLATE_NAME_ONLY);
                bcatcstr(text, ".y, ZeroBasedCounter = 0;ZeroBasedCounter < ");
                TranslateOperand(context, &operands[1], XLATE_NAME_ONLY);
                bcatcstr(text, ".x;LoopCounter += ");
                TranslateOperand(context, &operands[1], XLATE_NAME_ONLY);
                bcatcstr(text, ".z, ZeroBasedCounter++){\n");
            }
            else
                bcatcstr(text, "while(true){\n");
            context->indent++;
            break;
        case OPCODE_ENDLOOP:
            context->indent--;
            Line(context, "}\n");
            break;
        case OPCODE_BREAK: Line(context, "break;\n"); break;
        case OPCODE_CONTINUE: Line(context, "continue;\n"); break;
        case OPCODE_BREAKC: TranslateConditional(context, instruction, "break"); break;
        case OPCODE_CONTINUEC: TranslateConditional(context, instruction, "continue"); break;
        case OPCODE_RETC:
            AppendPhaseEpilogue(context);
            TranslateConditional(context, instruction, "return");
            break;
        case OPCODE_SWITCH:
            AddIndentation(context);
            bcatcstr(text, "switch(int(");
            TranslateOperand(context, &operands[0], XLATE_INT);
            bcatcstr(text, ")){\n");
            context->indent += 2;
            break;
        case OPCODE_CASE:
            context->indent--;
            AddIndentation(context);
            bcatcstr(text, "case ");
            TranslateOperand(context, &operands[0], XLATE_INT);
            bcatcstr(text, ":\n");
            context->indent++;
            break;
        case OPCODE_DEFAULT:
            context->indent--;
            Line(context, "default:\n");
            context->indent++;
            break;
        case OPCODE_ENDSWITCH:
            context->indent -= 2;
            Line(context, "//ENDIF\n");
            Line(context, "}\n");
            break;
        case OPCODE_RET:
            AppendPhaseEpilogue(context);
            Line(context, "return;\n");
            break;
        case OPCODE_DISCARD:
            AddIndentation(context);
            if (!IsDX9(context))
            {
                bcatcstr(text, "if((");
                TranslateOperand(context, &operands[0], XLATE_INT);
                bcatcstr(text, instruction->testNonZero ? ")!=0){discard;}\n" : ")==0){discard;}\n");
            }
            else
            {
                bcatcstr(text, "if(any(lessThan((");
                TranslateOperand(context, &operands[0], XLATE_DEFAULT);
                bcatcstr(text, context->shader->majorVersion == 1 ? ").xyz, vec3(0)))){discard;}\n"
                                                                  : "), vec4(0)))){discard;}\n");
            }
            break;
        case OPCODE_EMIT:
            AppendPhaseEpilogue(context);
            Line(context, "EmitVertex();\n");
            break;
        case OPCODE_CUT: Line(context, "EndPrimitive();\n"); break;
        case OPCODE_EMITTHENCUT:
            AppendPhaseEpilogue(context);
            Line(context, "EmitVertex();\nEndPrimitive();\n");
            break;
        case OPCODE_EMIT_STREAM:
        case OPCODE_CUT_STREAM:
        case OPCODE_EMITTHENCUT_STREAM:
            if (instruction->opcode != OPCODE_CUT_STREAM)
                AppendPhaseEpilogue(context);
            AddIndentation(context);
            bcatcstr(text, instruction->opcode == OPCODE_CUT_STREAM ? "EndStreamPrimitive(" : "EmitStreamVertex(");
            TranslateOperand(context, &operands[0], XLATE_DESTINATION);
            bcatcstr(text, ");\n");
            if (instruction->opcode == OPCODE_EMITTHENCUT_STREAM)
            {
                bcatcstr(text, "EndStreamPrimitive(");
                TranslateOperand(context, &operands[0], XLATE_DESTINATION);
                bcatcstr(text, ");\n");
            }
            break;
        case OPCODE_LABEL:
            context->indent--;
            Line(context, "}\n");
            Line(context, "subroutine(SubroutineType)\n");
            AddIndentation(context);
            bcatcstr(text, "void ");
            TranslateOperand(context, &operands[0], XLATE_DESTINATION);
            bcatcstr(text, "(){\n");
            context->indent++;
            break;
        case OPCODE_INTERFACE_CALL: TranslateInterfaceCall(context, instruction); break;
        case OPCODE_DX9_REP:
            AddIndentation(context);
            bcatcstr(text, "RepCounter = ");
            TranslateOperandWithMask(context, &operands[0], XLATE_INT, OPERAND_4_COMPONENT_MASK_X);
            bcatcstr(text, ";\n");
            Line(context, "while(RepCounter!=0){\n");
            context->indent++;
            break;
        case OPCODE_DX9_ENDREP:
            Line(context, "RepCounter--;\n");
            context->indent--;
            Line(context, "}\n");
            break;
        default: return 0;
    }
    return 1;
}

/* Opcodes whose operands are all there: a decoded instruction has at least
 * as many operands as its opcode reads. */
static int TranslateArithmetic(TranslationContext* context, Instruction* instruction, Instruction* next)
{
    Operand* operands = instruction->operands;
    ByteString* text = Text(context);
    const uint32_t destinationType = GetOperandDataType(context, &operands[0]);
    switch (instruction->opcode)
    {
        case OPCODE_ADD: CallBinaryOp(context, "+", instruction, 0, 1, 2, SVT_FLOAT); break;
        case OPCODE_MUL: CallBinaryOp(context, "*", instruction, 0, 1, 2, SVT_FLOAT); break;
        case OPCODE_DIV: CallBinaryOp(context, "/", instruction, 0, 1, 2, SVT_FLOAT); break;
        case OPCODE_DADD: CallBinaryOp(context, "+", instruction, 0, 1, 2, SVT_DOUBLE); break;
        case OPCODE_AND: CallBinaryOp(context, "&", instruction, 0, 1, 2, SVT_UINT); break;
        case OPCODE_OR: CallBinaryOp(context, "|", instruction, 0, 1, 2, SVT_UINT); break;
        case OPCODE_XOR: CallBinaryOp(context, "^", instruction, 0, 1, 2, SVT_UINT); break;
        case OPCODE_IADD:
        case OPCODE_ISHL:
        case OPCODE_ISHR:
        {
            const char* op = instruction->opcode == OPCODE_IADD   ? "+"
                             : instruction->opcode == OPCODE_ISHL ? "<<"
                                                                  : ">>";
            CallBinaryOp(context, op, instruction, 0, 1, 2, destinationType == SVT_UINT ? SVT_UINT : SVT_INT);
            break;
        }
        case OPCODE_USHR: CallBinaryOp(context, ">>", instruction, 0, 1, 2, SVT_UINT); break;
        case OPCODE_IMUL:
            CallBinaryOp(context, "*", instruction, 1, 2, 3,
                         GetOperandDataType(context, &operands[1]) == SVT_UINT ? SVT_UINT : SVT_INT);
            break;
        case OPCODE_UDIV:
            CallBinaryOp(context, "/", instruction, 0, 2, 3, SVT_UINT);
            CallBinaryOp(context, "%", instruction, 1, 2, 3, SVT_UINT);
            break;
        case OPCODE_MAD: CallTernaryOp(context, instruction, XLATE_DEFAULT); break;
        case OPCODE_IMAD:
            CallTernaryOp(context, instruction, destinationType == SVT_UINT ? XLATE_UINT : XLATE_INT);
            break;
        case OPCODE_MIN: CallHelper2(context, "min", instruction, 1); break;
        case OPCODE_MAX: CallHelper2(context, "max", instruction, 1); break;
        case OPCODE_IMIN: CallHelper2Int(context, "min", instruction); break;
        case OPCODE_IMAX: CallHelper2Int(context, "max", instruction); break;
        case OPCODE_DP2:
        case OPCODE_DP3:
        {
            const uint32_t mask = instruction->opcode == OPCODE_DP2 ? 0x3 : 0x7;
            const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, 1);
            bcatcstr(text, "dot(");
            TranslateOperandWithMask(context, &operands[1], XLATE_BITCAST_FLOAT, mask);
            bcatcstr(text, ", ");
            TranslateOperandWithMask(context, &operands[2], XLATE_BITCAST_FLOAT, mask);
            bcatcstr(text, ")");
            AddAssignPrologue(context, opened);
            break;
        }
        case OPCODE_DP4: CallHelper2(context, "dot", instruction, 0); break;
        case OPCODE_EQ: AddComparision(context, instruction, 0, XLATE_DEFAULT, next); break;
        case OPCODE_NE: AddComparision(context, instruction, 3, XLATE_DEFAULT, next); break;
        case OPCODE_LT: AddComparision(context, instruction, 1, XLATE_DEFAULT, next); break;
        case OPCODE_GE: AddComparision(context, instruction, 2, XLATE_DEFAULT, next); break;
        case OPCODE_IEQ: AddComparision(context, instruction, 0, XLATE_INT, next); break;
        case OPCODE_INE: AddComparision(context, instruction, 3, XLATE_INT, next); break;
        case OPCODE_ILT: AddComparision(context, instruction, 1, XLATE_INT, next); break;
        case OPCODE_IGE: AddComparision(context, instruction, 2, XLATE_INT, next); break;
        case OPCODE_ULT: AddComparision(context, instruction, 1, XLATE_UINT, next); break;
        case OPCODE_UGE: AddComparision(context, instruction, 2, XLATE_UINT, next); break;
        case OPCODE_MOV:
        {
            const uint32_t type = GetOperandDataTypeEx(context, &operands[1], destinationType);
            const int opened = AddAssignToDest(&operands[0], context, type, Width(&operands[1]));
            TranslateOperandWithMask(context, &operands[1], SVTTypeToFlag(type), GetOperandWriteMask(&operands[0]));
            AddAssignPrologue(context, opened);
            break;
        }
        case OPCODE_MOVC: AddMOVCBinaryOp(context, &operands[0], &operands[1], &operands[2], &operands[3]); break;
        case OPCODE_SWAPC:
            AddMOVCBinaryOp(context, &operands[0], &operands[2], &operands[4], &operands[3]);
            AddMOVCBinaryOp(context, &operands[1], &operands[2], &operands[3], &operands[4]);
            break;
        case OPCODE_DERIV_RTX:
        case OPCODE_DERIV_RTX_COARSE:
        case OPCODE_DERIV_RTX_FINE: CallHelper1(context, "dFdx", &operands[0], &operands[1]); break;
        case OPCODE_DERIV_RTY:
        case OPCODE_DERIV_RTY_COARSE:
        case OPCODE_DERIV_RTY_FINE: CallHelper1(context, "dFdy", &operands[0], &operands[1]); break;
        case OPCODE_EXP: CallHelper1(context, "exp2", &operands[0], &operands[1]); break;
        case OPCODE_FRC: CallHelper1(context, "fract", &operands[0], &operands[1]); break;
        case OPCODE_LOG: CallHelper1(context, "log2", &operands[0], &operands[1]); break;
        case OPCODE_ROUND_NE: CallHelper1(context, "roundEven", &operands[0], &operands[1]); break;
        case OPCODE_ROUND_NI: CallHelper1(context, "floor", &operands[0], &operands[1]); break;
        case OPCODE_ROUND_PI: CallHelper1(context, "ceil", &operands[0], &operands[1]); break;
        case OPCODE_ROUND_Z: CallHelper1(context, "trunc", &operands[0], &operands[1]); break;
        case OPCODE_RSQ: CallHelper1(context, "inversesqrt", &operands[0], &operands[1]); break;
        case OPCODE_SQRT: CallHelper1(context, "sqrt", &operands[0], &operands[1]); break;
        case OPCODE_SINCOS: TranslateSinCos(context, instruction); break;
        case OPCODE_RCP:
            AddIndentation(context);
            TranslateOperand(context, &operands[0], XLATE_DESTINATION);
            bcatcstr(text, " = (vec4(1.0) / vec4(");
            TranslateOperand(context, &operands[1], XLATE_DEFAULT);
            bcatcstr(text, "))");
            AddSwizzleUsingElementCount(context, Width(&operands[0]));
            bcatcstr(text, ";\n");
            break;
        case OPCODE_FTOI: TranslateConversion(context, instruction, SVT_INT, XLATE_BITCAST_FLOAT); break;
        case OPCODE_FTOU: TranslateConversion(context, instruction, SVT_UINT, XLATE_BITCAST_FLOAT); break;
        case OPCODE_ITOF: TranslateConversion(context, instruction, SVT_FLOAT, XLATE_BITCAST_INT); break;
        case OPCODE_UTOF: TranslateConversion(context, instruction, SVT_FLOAT, XLATE_BITCAST_UINT); break;
        case OPCODE_INEG:
            AddIndentation(context);
            TranslateOperand(context, &operands[0], XLATE_DESTINATION | XLATE_INT);
            bcatcstr(text, " = 0 - ");
            TranslateOperand(context, &operands[1], XLATE_INT);
            bcatcstr(text, ";\n");
            break;
        case OPCODE_NOT:
        {
            const int opened = AddAssignToDest(&operands[0], context, SVT_INT, Width(&operands[1]));
            bcatcstr(text, "~");
            TranslateOperandWithMask(context, &operands[1], XLATE_INT, GetOperandWriteMask(&operands[0]));
            AddAssignPrologue(context, opened);
            break;
        }
        case OPCODE_COUNTBITS: CallRawFunction(context, instruction, XLATE_INT, " = bitCount("); break;
        case OPCODE_FIRSTBIT_HI: CallRawFunction(context, instruction, XLATE_UINT, " = findMSB("); break;
        case OPCODE_FIRSTBIT_LO: CallRawFunction(context, instruction, XLATE_UINT, " = findLSB("); break;
        case OPCODE_FIRSTBIT_SHI: CallRawFunction(context, instruction, XLATE_INT, " = findMSB("); break;
        case OPCODE_BFREV: CallRawFunction(context, instruction, XLATE_INT, " = bitfieldReverse("); break;
        case OPCODE_UBFE:
        case OPCODE_IBFE:
            /* bitfieldExtract takes the value as uint or int and the offset and
         * width as int. */
            AddIndentation(context);
            TranslateOperand(context, &operands[0], XLATE_DESTINATION);
            bcatcstr(text, " = bitfieldExtract(");
            TranslateOperand(context, &operands[3], instruction->opcode == OPCODE_UBFE ? XLATE_UINT : XLATE_INT);
            bcatcstr(text, ", ");
            TranslateOperand(context, &operands[2], XLATE_INT);
            bcatcstr(text, ", ");
            TranslateOperand(context, &operands[1], XLATE_INT);
            bcatcstr(text, ");\n");
            break;
        case OPCODE_BFI: TranslateBitfieldInsert(context, instruction); break;
        case OPCODE_F32TOF16: TranslateHalfConversion(context, instruction, 1); break;
        case OPCODE_F16TOF32: TranslateHalfConversion(context, instruction, 0); break;
        case OPCODE_DX9_POW:
            AddIndentation(context);
            TranslateOperand(context, &operands[0], XLATE_DESTINATION);
            bcatcstr(text, " = pow(abs(");
            TranslateOperand(context, &operands[1], XLATE_DEFAULT);
            bcatcstr(text, "), ");
            TranslateOperand(context, &operands[2], XLATE_DEFAULT);
            bcatcstr(text, ");\n");
            break;
        case OPCODE_DX9_DP2ADD:
            AddIndentation(context);
            TranslateOperand(context, &operands[0], XLATE_DESTINATION);
            bcatcstr(text, " = dot(vec2(");
            TranslateOperand(context, &operands[1], XLATE_DEFAULT);
            bcatcstr(text, "), vec2(");
            TranslateOperand(context, &operands[2], XLATE_DEFAULT);
            bcatcstr(text, ")) + ");
            TranslateOperand(context, &operands[3], XLATE_DEFAULT);
            bcatcstr(text, ";\n");
            break;
        case OPCODE_DX9_LRP:
        {
            const uint32_t mask = GetOperandWriteMask(&operands[0]);
            const int opened = AddAssignToDest(&operands[0], context, SVT_FLOAT, Width(&operands[0]));
            bcatcstr(text, "mix(");
            TranslateOperandWithMask(context, &operands[3], XLATE_BITCAST_FLOAT, mask);
            bcatcstr(text, ", ");
            TranslateOperandWithMask(context, &operands[2], XLATE_BITCAST_FLOAT, mask);
            bcatcstr(text, ", ");
            TranslateOperandWithMask(context, &operands[1], XLATE_BITCAST_FLOAT, mask);
            AddAssignPrologue(context, opened + 1);
            break;
        }
        case OPCODE_EVAL_SNAPPED:
        case OPCODE_EVAL_SAMPLE_INDEX:
        case OPCODE_EVAL_CENTROID: TranslateInterpolation(context, instruction); break;
        default: return 0;
    }
    return 1;
}

void TranslateInstruction(TranslationContext* context, Instruction* instruction, Instruction* next)
{
    if (!TranslateArithmetic(context, instruction, next) && !TranslateTextureInstruction(context, instruction) &&
        !TranslateControlFlow(context, instruction) && instruction->opcode != OPCODE_NOP &&
        instruction->opcode != OPCODE_CUSTOMDATA)
        context->untranslated++;
    if (instruction->saturate && instruction->operandCount > 0)
    {
        Operand* destination = &instruction->operands[0];
        const int opened = AddAssignToDest(destination, context, SVT_FLOAT, Width(destination));
        bcatcstr(Text(context), "clamp(");
        TranslateOperand(context, destination, XLATE_BITCAST_FLOAT);
        bcatcstr(Text(context), ", 0.0, 1.0)");
        AddAssignPrologue(context, opened);
    }
}
