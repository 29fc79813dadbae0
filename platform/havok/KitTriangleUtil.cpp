#include "platform/havok/KitTriangleUtil.h"

#include <algorithm>
#include <cmath>

namespace hkcdTriangleUtil
{
bool isDegenerate(const hkVector4f& a, const hkVector4f& b, const hkVector4f& c, hkReal tolerance)
{
    hkVector4f ab;
    hkVector4f ac;
    hkVector4f bc;
    ab.setSub(b, a);
    ac.setSub(c, a);
    bc.setSub(c, b);
    const hkReal longest = std::sqrt(std::max({ab.lengthSquared3(), ac.lengthSquared3(), bc.lengthSquared3()}));
    if (!(longest >= tolerance))
        return true;
    hkVector4f normal;
    normal.setCross(ab, ac);
    // Twice the area over the longest edge is the height over it.
    return !(normal.length3() >= tolerance * longest);
}
} // namespace hkcdTriangleUtil
