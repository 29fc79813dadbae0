// The math library.
#include "external/squirrel/sqstdlib/sqstdmath.h"

#include "external/squirrel/sqstdlib/sqstdstream.h"

#include <cmath>
#include <cstdlib>

namespace
{

// f stays 0 if the value cannot be read as a number; the type masks in mathlib_funcs already
// demand one.
SQFloat FloatArgument(HSQUIRRELVM v, SQInteger idx)
{
    SQFloat f = 0;
    sq_getfloat(v, idx, &f);
    return f;
}

SQInteger PushFloat(HSQUIRRELVM v, SQFloat f)
{
    sq_pushfloat(v, f);
    return 1;
}

// A C library double function of one argument, computed in double precision.
template <double (*F)(double)>
SQInteger Unary(HSQUIRRELVM v)
{
    // Each function given as F makes a distinct native function with the signature the table
    // needs. The result is rounded to SQFloat only after the double computation.
    return PushFloat(v, static_cast<SQFloat>(F(static_cast<double>(FloatArgument(v, 2)))));
}

template <double (*F)(double, double)>
SQInteger Binary(HSQUIRRELVM v)
{
    return PushFloat(
        v, static_cast<SQFloat>(F(static_cast<double>(FloatArgument(v, 2)), static_cast<double>(FloatArgument(v, 3)))));
}

// The wrappers fix the double overload of each std function, as Unary and Binary take a double
// function as template argument.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Tan(double x) { return std::tan(x); }
double Atan(double x) { return std::atan(x); }
double Exp(double x) { return std::exp(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Pow(double x, double y) { return std::pow(x, y); }

// These four call the float versions directly. floor and ceil still push a float: floor(-1.5) is
// -2.0, not the integer -2.
SQInteger math_sqrt(HSQUIRRELVM v) { return PushFloat(v, sqrtf(FloatArgument(v, 2))); }
SQInteger math_floor(HSQUIRRELVM v) { return PushFloat(v, floorf(FloatArgument(v, 2))); }
SQInteger math_ceil(HSQUIRRELVM v) { return PushFloat(v, ceilf(FloatArgument(v, 2))); }
SQInteger math_fabs(HSQUIRRELVM v) { return PushFloat(v, fabsf(FloatArgument(v, 2))); }

SQInteger math_srand(HSQUIRRELVM v)
{
    SQInteger seed = 0;
    if (sq_getinteger(v, 2, &seed) < 0)
        return sq_throwerror(v, "invalid param");
    // The C library's generator is shared, so seeding here also changes the sequence that other
    // code on this thread gets from rand.
    srand(static_cast<unsigned>(seed));
    return 0;
}

SQInteger math_rand(HSQUIRRELVM v)
{
    sq_pushinteger(v, rand());
    return 1;
}

SQInteger math_abs(HSQUIRRELVM v)
{
    SQInteger n = 0;
    sq_getinteger(v, 2, &n);
    // The most negative integer has no positive counterpart and stays.
    const uint32_t magnitude = n > 0 ? static_cast<uint32_t>(n) : 0u - static_cast<uint32_t>(n);
    // For -5 the unsigned subtraction gives 5. Negating the signed n instead would overflow for
    // the lowest value.
    sq_pushinteger(v, static_cast<SQInteger>(magnitude));
    return 1;
}

// rand has no type mask, since its one entry is `this`.
const SQRegFunction mathlib_funcs[] = {
    {"sqrt", math_sqrt, 2, ".n"},       {"sin", Unary<Sin>, 2, ".n"},   {"cos", Unary<Cos>, 2, ".n"},
    {"asin", Unary<Asin>, 2, ".n"},     {"acos", Unary<Acos>, 2, ".n"}, {"log", Unary<Log>, 2, ".n"},
    {"log10", Unary<Log10>, 2, ".n"},   {"tan", Unary<Tan>, 2, ".n"},   {"atan", Unary<Atan>, 2, ".n"},
    {"atan2", Binary<Atan2>, 3, ".nn"}, {"pow", Binary<Pow>, 3, ".nn"}, {"floor", math_floor, 2, ".n"},
    {"ceil", math_ceil, 2, ".n"},       {"exp", Unary<Exp>, 2, ".n"},   {"srand", math_srand, 2, ".n"},
    {"rand", math_rand, 1, nullptr},    {"fabs", math_fabs, 2, ".n"},   {"abs", math_abs, 2, ".n"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v)
{
    sqstd_registerfunctions(v, mathlib_funcs, true);
    sq_pushstring(v, "RAND_MAX", -1);
    sq_pushinteger(v, RAND_MAX);
    // sq_newslot takes the key and the value off the stack, so the target table, at -3 here, is on
    // top again for the next pair.
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "PI", -1);
    sq_pushfloat(v, 3.14159265358979323846f);
    sq_newslot(v, -3, SQFalse);
    return SQ_OK;
}
