/*
 * Does the arithmetic of rectangles whose right and bottom edges belong to them, so a width is
 * right - left + 1. Sums and differences of coordinates are formed in 64 bits and then clamped to
 * the 32-bit range, so they saturate instead of overflowing. Union and intersection change the
 * rectangle in place and treat empty operands first, since the edges of an empty rectangle do not
 * describe an area.
 */
#include "rtools/Rectangle.h"

#include <algorithm>
#include <utility>

namespace {

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// SetSize computes from left_ and top_, so both must be set before it runs.
Rectangle::Rectangle(const Point& pos, const Size& size) : left_(pos.x), top_(pos.y) { SetSize(size); }

int32_t Rectangle::GetWidth() const { return IsEmpty() ? 0 : Clamp32(int64_t(right_) - left_ + 1); }

int32_t Rectangle::GetHeight() const { return IsEmpty() ? 0 : Clamp32(int64_t(bottom_) - top_ + 1); }

void Rectangle::SetPos(const Point& pos) { Move(Clamp32(int64_t(pos.x) - left_), Clamp32(int64_t(pos.y) - top_)); }

void Rectangle::SetSize(const Size& size) {
    // One side of zero or less empties both directions.
    if (size.width <= 0 || size.height <= 0) {
        right_ = Clamp32(int64_t(left_) - 1);
        bottom_ = Clamp32(int64_t(top_) - 1);
        // At the lowest coordinate left - 1 does not exist: empty by the other side.
        if (right_ >= left_) {
            left_ = 0;
            right_ = -1;
        }
        if (bottom_ >= top_) {
            top_ = 0;
            bottom_ = -1;
        }
        return;
    }
    // Left 10 and width 5 give right 14.
    right_ = Clamp32(int64_t(left_) + size.width - 1);
    bottom_ = Clamp32(int64_t(top_) + size.height - 1);
}

bool Rectangle::IsInside(const Point& p) const {
    return !IsEmpty() && p.x >= left_ && p.x <= right_ && p.y >= top_ && p.y <= bottom_;
}

// Two opposite corners are enough, because both areas are axis-parallel.
bool Rectangle::IsInside(const Rectangle& r) const {
    return !r.IsEmpty() && IsInside(r.TopLeft()) && IsInside(r.BottomRight());
}

bool Rectangle::IsOver(const Rectangle& r) const { return !GetIntersection(r).IsEmpty(); }

Rectangle& Rectangle::Union(const Rectangle& r) {
    if (r.IsEmpty()) return *this;
    if (IsEmpty()) return *this = r;
    left_ = std::min(left_, r.left_);
    top_ = std::min(top_, r.top_);
    right_ = std::max(right_, r.right_);
    bottom_ = std::max(bottom_, r.bottom_);
    return *this;
}

Rectangle& Rectangle::Intersection(const Rectangle& r) {
    if (IsEmpty() || r.IsEmpty()) return *this = Rectangle();
    left_ = std::max(left_, r.left_);
    top_ = std::max(top_, r.top_);
    right_ = std::min(right_, r.right_);
    bottom_ = std::min(bottom_, r.bottom_);
    // Columns 0..4 and 10..14 give left 10 and right 4; such crossed edges are replaced by the
    // default rectangle.
    if (IsEmpty()) *this = Rectangle();
    return *this;
}

void Rectangle::Move(int32_t dx, int32_t dy) {
    left_ = Clamp32(int64_t(left_) + dx);
    right_ = Clamp32(int64_t(right_) + dx);
    top_ = Clamp32(int64_t(top_) + dy);
    bottom_ = Clamp32(int64_t(bottom_) + dy);
}

// Puts crossed edges in order: left 5, right 2 becomes 2..5, a width of 4.
void Rectangle::Justify() {
    if (right_ < left_) std::swap(left_, right_);
    if (bottom_ < top_) std::swap(top_, bottom_);
}
