// Points, sizes and rectangles in 32-bit coordinates.
//
// A Rectangle includes its right and bottom edges: (0, 0, 9, 9) is 10 by 10.
// It is empty when right < left or bottom < top; the default Rectangle is
// empty. Results that would leave the 32-bit range are clamped to it.
#pragma once

#include <cstdint>

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    Point() = default;
    Point(int32_t px, int32_t py) : x(px), y(py) {}
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;

    Size() = default;
    Size(int32_t w, int32_t h) : width(w), height(h) {}
    friend bool operator==(const Size&, const Size&) = default;
};

class Rectangle {
public:
    Rectangle() = default;
    Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom) {}
    Rectangle(const Point& topLeft, const Point& bottomRight)
        : Rectangle(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y) {}
    // A size of 0 or less gives an empty rectangle at pos.
    Rectangle(const Point& pos, const Size& size);

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Right() const { return right_; }
    int32_t Bottom() const { return bottom_; }
    Point TopLeft() const { return Point(left_, top_); }
    Point BottomRight() const { return Point(right_, bottom_); }
    // 0 for an empty rectangle.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    Size GetSize() const { return Size(GetWidth(), GetHeight()); }

    void SetLeft(int32_t v) { left_ = v; }
    void SetTop(int32_t v) { top_ = v; }
    void SetRight(int32_t v) { right_ = v; }
    void SetBottom(int32_t v) { bottom_ = v; }
    // Keeps the size.
    void SetPos(const Point& pos);
    void SetSize(const Size& size);
    void SetEmpty() { *this = Rectangle(); }

    bool IsEmpty() const { return right_ < left_ || bottom_ < top_; }
    // Edges count as inside; nothing is inside an empty rectangle.
    bool IsInside(const Point& p) const;
    bool IsInside(const Rectangle& r) const;
    // True when the two share at least one point.
    bool IsOver(const Rectangle& r) const;

    // The smallest rectangle holding both; an empty side is ignored.
    Rectangle& Union(const Rectangle& r);
    // The common part; empty when there is none.
    Rectangle& Intersection(const Rectangle& r);
    Rectangle GetUnion(const Rectangle& r) const { return Rectangle(*this).Union(r); }
    Rectangle GetIntersection(const Rectangle& r) const { return Rectangle(*this).Intersection(r); }
    void Move(int32_t dx, int32_t dy);
    // Swaps the edges so that left <= right and top <= bottom.
    void Justify();

    friend bool operator==(const Rectangle&, const Rectangle&) = default;

private:
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t right_ = -1;
    int32_t bottom_ = -1;
};
