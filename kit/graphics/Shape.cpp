/*
 * Records a path as two parallel lists, operations and points, that a reader walks together by
 * taking as many points as each operation needs. Methods that append have to keep the two in step.
 */
#include <Shape.h>

#include <algorithm>

void BShape::Clear()
{
    fOps.clear();
    fPoints.clear();
}

BRect BShape::Bounds() const
{
    if (fPoints.empty())
        return BRect();
    // Starts from the first point and not from the default rectangle, whose edges at 0 and -1
    // would pull the bounds towards the origin.
    BRect bounds(fPoints[0], fPoints[0]);
    for (const BPoint& point : fPoints) {
        bounds.left = std::min(bounds.left, point.x);
        bounds.top = std::min(bounds.top, point.y);
        bounds.right = std::max(bounds.right, point.x);
        bounds.bottom = std::max(bounds.bottom, point.y);
    }
    return bounds;
}

status_t BShape::MoveTo(BPoint point)
{
    fOps.push_back(Op::MoveTo);
    fPoints.push_back(point);
    return B_OK;
}

status_t BShape::LineTo(BPoint point)
{
    fOps.push_back(Op::LineTo);
    fPoints.push_back(point);
    return B_OK;
}

status_t BShape::BezierTo(const BPoint* controlPoints)
{
    if (controlPoints == nullptr)
        return B_BAD_VALUE;
    return BezierTo(controlPoints[0], controlPoints[1], controlPoints[2]);
}

status_t BShape::BezierTo(BPoint control1, BPoint control2, BPoint end)
{
    fOps.push_back(Op::BezierTo);
    fPoints.insert(fPoints.end(), {control1, control2, end});
    return B_OK;
}

status_t BShape::Close()
{
    // Adds no point, so the lists differ in length.
    fOps.push_back(Op::Close);
    return B_OK;
}
