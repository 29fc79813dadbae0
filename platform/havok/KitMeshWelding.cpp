#include "platform/havok/KitMeshWelding.h"

hkResult hkpMeshWeldingUtility::computeWeldingInfo(const hkpExtendedMeshShape* mesh, const hkpMoppBvTreeShape* tree,
                                                   hkpWeldingUtility::WeldingType, bool, bool)
{
    return mesh && tree && tree->getShapeCollection() == mesh ? HK_SUCCESS : HK_FAILURE;
}
