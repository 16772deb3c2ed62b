/*
 * Provides the D3DX matrix helpers in the row-vector convention, where a point is multiplied as v
 * x M and translation sits in _41.._43. The right-handed view looks down -z. Both projections map
 * depth from -zNear to -zFar onto 0..1. Every builder overwrites all of out before filling the
 * entries it needs.
 */
#include "Platforms/Direct3D8/D3DX8.h"

#include "Platforms/Direct3D8/DeviceState.h"

#include <cmath>

namespace Zobrel {
namespace {

D3DXVECTOR3 Subtract(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

D3DXVECTOR3 Normalize(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(Dot(v, v));
    // A zero-length vector is returned as it is, which avoids dividing by zero.
    return length > 0.0f ? D3DXVECTOR3(v.x / length, v.y / length, v.z / length) : v;
}

} // namespace

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& right) const
{
    D3DXMATRIX result;
    D3DXMatrixMultiply(&result, this, &right);
    return result;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = Detail::IdentityMatrix();
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // The product goes into a local first, so out may alias a or b.
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column]
                                    + a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    D3DXMatrixIdentity(out);
    // For example, with l=0 and r=640, _11 is 2/640 and _41 is -1, so x=0 maps to -1 and x=640
    // maps to 1. With t=0 and b=480, _22 is -1/240 and _42 is 1, which flips y so that the top is
    // +1.
    out->_11 = 2.0f / (r - l);
    out->_22 = 2.0f / (t - b);
    // z' = (z + zn)/(zn - zf), which is 0 at z=-zn and 1 at z=-zf.
    out->_33 = 1.0f / (zn - zf);
    out->_41 = (l + r) / (l - r);
    out->_42 = (t + b) / (b - t);
    out->_43 = zn / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    *out = D3DXMATRIX();
    out->_11 = 2.0f * zn / (r - l);
    out->_22 = 2.0f * zn / (t - b);
    out->_31 = (l + r) / (r - l);
    out->_32 = (t + b) / (t - b);
    out->_33 = zf / (zn - zf);
    // This makes w = -z. Together with _33 and _43, depth is 0 at z=-zn and (zf(zn - zf)/(zn -
    // zf))/zf = 1 at z=-zf.
    out->_34 = -1.0f;
    out->_43 = zn * zf / (zn - zf);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // zAxis points from the target back to the eye. If up is parallel to it, the cross product is
    // zero and Normalize leaves it zero, so the x and y axes come out zero.
    const D3DXVECTOR3 zAxis = Normalize(Subtract(*eye, *at));
    const D3DXVECTOR3 xAxis = Normalize(Cross(*up, zAxis));
    // This needs no normalizing, because zAxis and xAxis are unit vectors at right angles.
    const D3DXVECTOR3 yAxis = Cross(zAxis, xAxis);
    D3DXMatrixIdentity(out);
    out->_11 = xAxis.x;
    out->_21 = xAxis.y;
    out->_31 = xAxis.z;
    out->_12 = yAxis.x;
    out->_22 = yAxis.y;
    out->_32 = yAxis.z;
    out->_13 = zAxis.x;
    out->_23 = zAxis.y;
    out->_33 = zAxis.z;
    // The translation row is the eye position in camera axes, negated, so the eye maps to the
    // origin.
    out->_41 = -Dot(xAxis, *eye);
    out->_42 = -Dot(yAxis, *eye);
    out->_43 = -Dot(zAxis, *eye);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    out->_11 = x;
    out->_22 = y;
    out->_33 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    D3DXMatrixIdentity(out);
    const float c = std::cos(angle), s = std::sin(angle);
    out->_11 = c;
    // With row vectors, (1,0) maps to (cos, sin), so a positive angle turns x toward y.
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

} // namespace Zobrel
