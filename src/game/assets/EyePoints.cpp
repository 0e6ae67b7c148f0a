/*
 * Estimates where the eyes are in an image of four bytes per pixel and returns no, one or two
 * points. The opaque body is narrowed to a search area, warm-coloured patches in it are grown and
 * labelled, and the best-scoring one is taken as the face. Dark pixels enclosed by that patch are
 * the preferred eyes; without them the points are placed by the proportions of the patch. The
 * label grid ties the steps together: growing fills it, and the test for enclosed pixels reads it.
 */
#include "game/assets/EyePoints.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>

namespace
{

constexpr int Opaque = 128;

struct Pixel {
    int r, g, b, a;
};

// The frame read pixel by pixel; nothing outside it is opaque.
class Frame
{
public:
    // Keeps only a reference, so the image must outlive the frame.
    explicit Frame(const Image& image) : m_image(image) {}

    int width() const { return m_image.getWidth(); }
    int height() const { return m_image.getHeight(); }
    Pixel at(int x, int y) const
    {
        // Unchecked: x and y must lie inside the image, and the factor 4 relies on find having
        // refused other pixel sizes.
        const uint8* p = m_image.getPixels().data() + (size_t(y) * width() + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    }

private:
    const Image& m_image;
};

// Both ends are inclusive. It starts inverted, so the first add sets all four sides, and a box
// clipped to nothing also reads as empty.
struct Box {
    int x0 = std::numeric_limits<int>::max();
    int x1 = std::numeric_limits<int>::min();
    int y0 = std::numeric_limits<int>::max();
    int y1 = std::numeric_limits<int>::min();

    bool empty() const { return x0 > x1 || y0 > y1; }
    void add(int x, int y)
    {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// Red must lead green and green lead blue, within set proportions: (200, 150, 110) passes, while a
// grey such as (150, 150, 150) fails because red has no lead.
bool isWarm(const Pixel& p)
{
    return p.a >= Opaque && p.r > 95 && p.r > p.g + 8 && p.g > p.b + 5 && p.g * 100 >= p.r * 60 &&
           p.b * 100 >= p.r * 37 && p.r - p.b <= 110 && p.g - p.b <= 2 * (p.r - p.g);
}

bool isDark(const Pixel& p)
{
    return p.a >= Opaque && std::max({p.r, p.g, p.b}) <= 65;
}

// The part of the frame searched for the face, and the largest face it may hold.
struct Search {
    Box area;
    int widest = 0;
    int tallest = 0;

    bool contains(int x, int y) const { return x >= area.x0 && x <= area.x1 && y >= area.y0 && y <= area.y1; }
};

// false when the frame has no body to search
bool searchOf(const Frame& frame, int lookType, Search& search)
{
    Box body;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.at(x, y).a >= Opaque) body.add(x, y);
    if (body.empty() || body.y1 <= body.y0) return false;

    search.widest = (2 * (body.x1 - body.x0 + 1)) / 3;
    search.area = body;
    // Keeps about the upper 56 percent of the body: rows 10 to 60 are searched down to row 38.
    search.area.y1 = body.y0 + (body.y1 - body.y0) * 56 / 100;
    if (EyePoints::hasFixedFace(lookType)) {
        search.area.x0 = std::max(search.area.x0, 30);
        search.area.x1 = std::min(search.area.x1, 44);
        search.area.y0 = std::max(search.area.y0, 34);
        // Measured from the whole body again, since the cut above could end before row 44. The
        // clipping may leave an empty area, which find checks for.
        search.area.y1 = std::min(body.y1, 44);
    }
    // Must follow the clipping, as it counts from the final top row: with rows 10 to 60 a face may
    // be 25 rows tall.
    search.tallest = (body.y1 - search.area.y0 + 1) / 2;
    return true;
}

struct Area {
    std::vector<Point> points;
    Box box;
    bool bright = false;
};

// One patch of warm pixels from its first in scan order, grown over its 4-neighbours; every
// pixel taken is labelled with the area's number.
Area grow(const Frame& frame, const Search& search, std::vector<int>& labels, int label, Point start)
{
    Area area;
    std::deque<Point> open{start};
    // Pixels are labelled when queued, not when taken out, so none enters the queue twice. Labels
    // start at 1 because 0 means not yet visited.
    labels[size_t(start.y) * frame.width() + start.x] = label;
    while (!open.empty()) {
        const Point p = open.front();
        open.pop_front();
        area.points.push_back(p);
        area.box.add(p.x, p.y);
        const Pixel pixel = frame.at(p.x, p.y);
        if (pixel.r >= 135 && pixel.g >= 100) area.bright = true;
        for (const Point step : {Point(1, 0), Point(-1, 0), Point(0, 1), Point(0, -1)}) {
            const Point next = p + step;
            // This test must come first: it keeps the index into labels inside the frame.
            if (!search.contains(next.x, next.y)) continue;
            int& mark = labels[size_t(next.y) * frame.width() + next.x];
            if (mark != 0 || !isWarm(frame.at(next.x, next.y))) continue;
            mark = label;
            open.push_back(next);
        }
    }
    return area;
}

// false for an area too small, too large or too dull to be a face
bool scoreOf(const Area& area, const Search& search, int& score)
{
    const int width = area.box.x1 - area.box.x0 + 1;
    const int height = area.box.y1 - area.box.y0 + 1;
    const bool fits = area.bright && area.points.size() >= 4 && width >= 2 && height >= 2 && width <= search.widest &&
                      height <= search.tallest;
    // Size counts up to 25 points and each row below the top of the search costs 2, so 30 points
    // three rows down score 19 and beat 40 points eight rows down with 9.
    score = std::min<int>(int(area.points.size()), 25) - 2 * (area.box.y0 - search.area.y0);
    return fits;
}

// the face and its label; no points when none fits
Area findFace(const Frame& frame, const Search& search, std::vector<int>& labels, int& faceLabel)
{
    Area face;
    int best = std::numeric_limits<int>::min();
    int label = 0;
    for (int y = search.area.y0; y <= search.area.y1; ++y) {
        for (int x = search.area.x0; x <= search.area.x1; ++x) {
            if (labels[size_t(y) * frame.width() + x] != 0 || !isWarm(frame.at(x, y))) continue;
            Area area = grow(frame, search, labels, ++label, Point(x, y));
            int score = 0;
            // On equal scores the patch met first in scan order stays. Refused patches keep their
            // labels, so they are not grown again.
            if (!scoreOf(area, search, score) || score <= best) continue;
            best = score;
            face = std::move(area);
            faceLabel = label;
        }
    }
    return face;
}

struct Dark {
    Point point;
    int brightness;
    int distance;
};

// Needs at least one dark point. The best comes first in the result, so two eyes are not ordered
// left to right.
std::vector<Point> fromDarkPoints(std::vector<Dark> darks, int direction, bool fixedFace)
{
    // A fixed face prefers the darkest point and uses distance to break ties; other faces go by
    // distance alone. The stable sort leaves full ties in scan order.
    std::stable_sort(darks.begin(), darks.end(), [fixedFace](const Dark& a, const Dark& b) {
        if (fixedFace && a.brightness != b.brightness) return a.brightness < b.brightness;
        return a.distance < b.distance;
    });
    const Point first = darks.front().point;
    std::vector<Point> eyes{first};
    if (direction != 2) return eyes;
    for (const Dark& dark : darks) {
        // A second eye must be at least two columns away and at most two rows off; if none is, one
        // eye is returned.
        if (std::abs(dark.point.x - first.x) >= 2 && std::abs(dark.point.y - first.y) <= 2) {
            eyes.push_back(dark.point);
            break;
        }
    }
    return eyes;
}

// the first point of the area nearest to the target column on the anchor row
Point nearest(const Area& face, int targetX, int anchorY)
{
    Point found = face.points.front();
    int best = std::numeric_limits<int>::max();
    for (const Point& p : face.points) {
        // A row off the anchor costs as much as two columns, which holds the choice near the eye
        // line.
        const int distance = 2 * std::abs(p.y - anchorY) + std::abs(p.x - targetX);
        if (distance < best) {
            best = distance;
            found = p;
        }
    }
    return found;
}

std::vector<Point> fromFace(const Area& face, int direction, int anchorY)
{
    const Box& box = face.box;
    const int width = box.x1 - box.x0;
    if (direction == 2 && width > 2) {
        // The targets lie a quarter in from each side: a box from 10 to 18 aims at columns 12 and
        // 16. Both may land on the same pixel, which is then returned once.
        const Point left = nearest(face, box.x0 + width / 4, anchorY);
        const Point right = nearest(face, box.x1 - width / 4, anchorY);
        if (left.x == right.x && left.y == right.y) return {left};
        return {left, right};
    }
    // For direction 1 the eye is sought towards the right edge: a box from 20 to 30 aims at column
    // 28 instead of 25.
    const int share = direction == 1 ? 80 : 50;
    return {nearest(face, box.x0 + width * share / 100, anchorY)};
}

} // namespace

std::vector<Point> EyePoints::find(const Image& image, int direction, int lookType)
{
    if (image.getBpp() != 4) return {};
    const Frame frame(image);
    Search search;
    if (!searchOf(frame, lookType, search) || search.area.empty()) return {};

    std::vector<int> labels(size_t(frame.width()) * frame.height(), 0);
    int faceLabel = 0;
    const Area face = findFace(frame, search, labels, faceLabel);
    if (face.points.empty()) return {};

    const Box& box = face.box;
    const int anchorY = box.y0 + (box.y1 - box.y0) * 60 / 100;
    const int anchorX = direction == 1 ? box.x1 : (box.x0 + box.x1) / 2;
    const bool fixedFace = hasFixedFace(lookType);
    const auto inFace = [&](int x, int y) {
        // Neighbours of a border pixel can lie outside the search area, so the bounds are tested
        // before the label is read.
        return search.contains(x, y) && labels[size_t(y) * frame.width() + x] == faceLabel;
    };

    std::vector<Dark> darks;
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            if (fixedFace && (x < 37 || x > 42 || y < 37 || y > 42)) continue;
            const Pixel pixel = frame.at(x, y);
            // A dark pixel is never warm, so it can only be a hole in the patch. All four
            // neighbours must belong to the face, which leaves out the outline and any dark spot
            // larger than one pixel.
            if (!isDark(pixel) || !inFace(x + 1, y) || !inFace(x - 1, y) || !inFace(x, y + 1) || !inFace(x, y - 1))
                continue;
            darks.push_back(
                {Point(x, y), pixel.r + pixel.g + pixel.b, std::abs(x - anchorX) + 2 * std::abs(y - anchorY)});
        }
    }
    if (!darks.empty()) return fromDarkPoints(std::move(darks), direction, fixedFace);
    return fromFace(face, direction, anchorY);
}
