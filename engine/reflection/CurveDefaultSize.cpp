// Stand-in: the default of "a_curve_default_size" until the console variable
// it stands for is built.
#include "engine/reflection/CurveDefaultSize.h"

int CurveDefaultSize()
{
    return 64;
}
