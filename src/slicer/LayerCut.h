#pragma once

#include <QVector2D>

#include <cstdint>
#include <vector>

class SliceLayer;

// The final contours of one layer as the slicing pass cut them, kept in two
// flat arrays so that rendering the layer later costs no second cut. Each
// contour remembers which input list and element it came from, so a layer
// that lights only some parts takes only theirs.
class LayerCut
{
public:
    // The run's input lists.
    enum List : uint8_t { models = 0, supports = 1, rafts = 2 };

    // `kind` is the element's kind, which picks the layer list the contour
    // goes to; `kindMarker` and `value` are those of its SliceContour.
    void add(List list, int element, int kind, int32_t kindMarker, int32_t value, bool outer,
             const std::vector<QVector2D>& points);

    // Appends to the layer's contour lists every kept contour whose element
    // `lit(list, element)` accepts, in the order they were cut.
    template <typename Lit>
    void restoreInto(SliceLayer& layer, Lit lit) const;

    // Room for `contours` more contours of `points` points in all, so that
    // adding a layer's contours copies each point once.
    void reserve(size_t contours, size_t points);

    int contourCount() const { return int(contours_.size()); }
    size_t bytes() const { return contours_.capacity() * sizeof(Contour) + points_.capacity() * sizeof(QVector2D); }
    // Gives back the spare capacity once the layer is complete.
    void shrink();

private:
    struct Contour
    {
        uint32_t firstPoint;
        uint32_t pointCount;
        int32_t element;
        int32_t kindMarker;
        int32_t value;
        uint8_t list;
        uint8_t kind;
        bool outer;
    };

    void appendTo_(SliceLayer& layer, const Contour& c) const;

    std::vector<Contour> contours_;
    std::vector<QVector2D> points_;
};

template <typename Lit>
void LayerCut::restoreInto(SliceLayer& layer, Lit lit) const
{
    for (const Contour& c : contours_)
        if (lit(List(c.list), int(c.element)))
            appendTo_(layer, c);
}
