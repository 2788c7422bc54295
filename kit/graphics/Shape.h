#pragma once

#include <vector>

#include <Rect.h>

// A path of lines and cubic Bézier curves in view coordinates, possibly with several closed
// or open figures. Drawing places its points on pixel centres, like every other outline.
class BShape
{
public:
    enum class Op : uint8 { MoveTo, LineTo, BezierTo, Close };

    BShape() = default;

    void Clear();
    // The smallest rectangle holding every point, control points included; invalid for an
    // empty shape.
    BRect Bounds() const;

    status_t MoveTo(BPoint point);
    status_t LineTo(BPoint point);
    // Three points: two control points and the end.
    status_t BezierTo(const BPoint* controlPoints);
    status_t BezierTo(BPoint control1, BPoint control2, BPoint end);
    status_t Close();

    // The path as recorded: each MoveTo and LineTo takes one point, each BezierTo three,
    // Close none.
    const std::vector<Op>& Ops() const { return fOps; }
    const std::vector<BPoint>& Points() const { return fPoints; }

    bool operator==(const BShape& other) const = default;

private:
    std::vector<Op> fOps;
    std::vector<BPoint> fPoints;
};
