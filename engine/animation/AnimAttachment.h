#pragma once
// CAnimAttachment: a named point fixed to a bone of an animated skeleton,
// and the maths that turns a bone's model-space matrix into the local
// transform written to the attachment's transform (the skeleton's model
// space is the local space of the owning entity's transform).
//
// Failure: nothing fails; degenerate axes (length not above 1e-7) become
// (1, 0, 0). Thread-safety: plain values and pure functions.

#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

// Copied by value; the skeleton's list of them never changes after it is
// built, only transform ids and FOV flags do.
class CAnimAttachment
{
public:
    const String& GetName() const { return m_name; }
    int GetBoneIndex() const { return static_cast<int>(m_bone); }
    // -1 while the skeleton is not attached to a world.
    int GetTransformId() const { return m_transformId; }

    // A bone's own attachment bears the bone's name.
    String m_name;
    uint32_t m_bone = 0;
    // Relative to the bone (row vectors: rows 0 to 2 the axes, row 3 the
    // position); the identity for a bone's own attachment.
    Matrix m_offset = Matrix::Identity();
    int m_transformId = -1;
    // Takes part in the field-of-view correction while the skeleton's is on.
    bool m_fov = true;
};

namespace AnimAttachmentMath
{
// The attachment's matrix in model space: the offset's axes and position
// expressed through the bone's model-space matrix.
Matrix AttachmentMatrix(const Matrix& offset, const Matrix& bone);
// Rows 0 and 1 normalised, row 2 their normalised cross product (row 1 is
// not made orthogonal to row 0), row 3 kept.
Matrix Orthonormalised(const Matrix& m);
// Position from row 3; rotation from the orthonormalised axes; scale dropped.
void Decompose(const Matrix& m, Vec3& position, Quaternion& rotation);
// Carries a model-space matrix through the entity's world matrix, the
// first-person view-projection, the inverse world-field view-projection and
// back through the entity's inverse world matrix (full 4 x 4 products of
// the axes as directions and the position as a point, no division by w).
Matrix FovCorrected(const Matrix& m, const Matrix& world, const Matrix& firstPersonViewProj,
                    const Matrix& inverseWorldViewProj, const Matrix& inverseWorld);
} // namespace AnimAttachmentMath
