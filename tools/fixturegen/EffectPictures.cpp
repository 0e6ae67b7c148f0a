/*
 * Paints pictures from formulas and packs them as PNG files. Each picture goes through painted,
 * which asks a colour function about one pixel at a time; those functions measure their shapes
 * from pixel centres and mix colours with blend. effectImageFiles joins the steps: it draws,
 * encodes with pngBytes and pairs the bytes with a path. There is no shared state and no random
 * input, so a picture depends on its arguments alone.
 */
#include "tools/fixturegen/EffectPictures.h"

#include "foundation/PngCodec.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

namespace fixturegen
{

namespace
{

constexpr float Pi = std::numbers::pi_v<float>;
// The back layer fills two rows of 48, so 96 to 191 stay empty before the front layer begins at
// FrontTop.
constexpr int FrameWidth = 64, FrameHeight = 48, Frames = 16, Columns = 8, FrontTop = 192;
// the ring's centre and radii in a frame: about the feet of the creature drawn over it
constexpr float RingX = 32.0f, RingY = 38.0f, RingRadiusX = 25.0f, RingRadiusY = 8.0f;

struct Palette {
    Rgba dark;
    Rgba bright;
};

Palette paletteOf(Element element)
{
    switch (element) {
    case Element::Fire:
        return {{220, 70, 10}, {255, 225, 90}};
    case Element::Water:
        return {{20, 90, 220}, {170, 230, 255}};
    case Element::Air:
        return {{150, 190, 210}, {255, 255, 255}};
    case Element::Earth:
        return {{110, 75, 35}, {180, 210, 90}};
    }
    return {};
}

// x and y must lie inside the image, as nothing here checks them.
void put(Image& image, int x, int y, Rgba colour)
{
    std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

Image painted(int width, int height, const std::function<Rgba(int, int)>& colourAt)
{
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(image, x, y, colourAt(x, y));
    return image;
}

std::uint8_t channel(float value)
{
    // The clamp comes before the cast because converting a float outside the byte's range is
    // undefined. Fractions are dropped: 237.5 becomes 237.
    return std::uint8_t(std::clamp(value, 0.0f, 255.0f));
}

// k runs from 0 for the first colour to 1 for the second. alpha is a share from 0 to 1, and the
// alpha of the two colours is ignored.
Rgba blend(Rgba from, Rgba to, float k, float alpha)
{
    return {channel(float(from.r) + (float(to.r) - float(from.r)) * k),
            channel(float(from.g) + (float(to.g) - float(from.g)) * k),
            channel(float(from.b) + (float(to.b) - float(from.b)) * k), channel(alpha * 255.0f)};
}

// One pixel of frame f of a layer: the ring's half of that layer, lit where the spot is.
Rgba sheetPixel(const Palette& palette, bool redrawn, bool front, int frame, float x, float y)
{
    // Dividing by the radii turns the ellipse into a unit circle, so along is 1 on the ring: the
    // point (57, 38) gives exactly that.
    const float dx = (x - RingX) / RingRadiusX, dy = (y - RingY) / RingRadiusY;
    const float along = std::sqrt(dx * dx + dy * dy);
    // the back layer holds the half above the centre line, the front one the half below
    if ((y >= RingY) != front) return {0, 0, 0, 0};
    // Frame 16 would equal frame 0, so the round closes. As y grows downwards the spot goes
    // clockwise, from the right in frame 0 to the bottom in frame 4.
    const float spot = float(frame) * 2.0f * Pi / float(Frames);
    const float angle = std::atan2(dy, dx);
    const float light = 0.5f + 0.5f * std::cos(angle - spot);
    // Opacity falls from 1 on the ring to 0 a sixth of the radius away: at 1.1 it is 0.4.
    float alpha = std::max(0.0f, 1.0f - std::abs(along - 1.0f) * 6.0f);
    if (redrawn) {
        // The inner ring is at 0.7 of the radius and at most 0.7 opaque. Taking the larger value,
        // not the sum, keeps alpha within 1 where shapes overlap.
        alpha = std::max(alpha, std::max(0.0f, 1.0f - std::abs(along - 0.7f) * 8.0f) * 0.7f);
        // four motes rising from the ring, a quarter of the way round apart
        for (int mote = 0; mote < 4; ++mote) {
            const float moteX = RingX + RingRadiusX * 0.8f * std::cos(spot + float(mote) * Pi / 2.0f);
            // In frame 0 the motes stand 0, 9, 18 and 27 pixels above the centre line. Each climbs
            // 2 a frame and starts again from the line after 30.
            const float moteY = RingY - float((frame * 2 + mote * 9) % 30);
            const float distance = std::hypot(x - moteX, y - moteY);
            alpha = std::max(alpha, std::max(0.0f, 1.0f - distance / 2.5f));
        }
    }
    // The side away from the spot keeps 0.55 of its opacity, so the ring stays visible all round.
    return alpha <= 0.0f ? Rgba{0, 0, 0, 0}
                         : blend(palette.dark, palette.bright, light, alpha * (0.55f + 0.45f * light));
}

bool insideStar(float x, float y)
{
    // the ten corners of a star with its top point up, tested by crossings
    float cornersX[10], cornersY[10];
    // Even corners are the tips and odd ones the notches, 36 degrees apart. Starting at -Pi / 2
    // puts the first tip at the top, at (6.5, 0.4).
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? 6.4f : 3.1f;
        const float angle = -Pi / 2.0f + float(i) * Pi / 5.0f;
        cornersX[i] = 6.5f + radius * std::cos(angle);
        cornersY[i] = 6.8f + radius * std::sin(angle);
    }
    bool inside = false;
    // j trails i and starts at the last corner, which closes the outline. An edge counts when it
    // spans the point's height and lies to its right; an odd count means inside. Level edges fail
    // the first test, so the division never meets a zero.
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((cornersY[i] > y) != (cornersY[j] > y) &&
            x < (cornersX[j] - cornersX[i]) * (y - cornersY[i]) / (cornersY[j] - cornersY[i]) + cornersX[i])
            inside = !inside;
    return inside;
}

} // namespace

Image elementalSheet(Element element, bool redrawn)
{
    const Palette palette = paletteOf(element);
    return painted(Columns * FrameWidth, FrontTop + 2 * FrameHeight, [&](int x, int y) {
        const bool front = y >= FrontTop;
        const int top = front ? y - FrontTop : y;
        if (top >= 2 * FrameHeight) return Rgba{0, 0, 0, 0};
        // Pixel (70, 50) is in the second row and second column, hence frame 9.
        const int frame = top / FrameHeight * Columns + x / FrameWidth;
        return sheetPixel(palette, redrawn, front, frame, float(x % FrameWidth) + 0.5f,
                          float(top % FrameHeight) + 0.5f);
    });
}

Image forgeStar(bool half)
{
    return painted(13, 13, [half](int x, int y) {
        if (!insideStar(float(x) + 0.5f, float(y) + 0.5f)) return Rgba{0, 0, 0, 0};
        // The outline is tested first, so the dim half keeps the star's shape. Column 6 is the
        // middle of 13 and stays gold.
        if (half && x > 6) return Rgba{110, 110, 125, 170};
        // lighter towards the middle
        const float k = std::min(1.0f, std::hypot(float(x) - 6.0f, float(y) - 6.5f) / 6.0f);
        return blend({255, 245, 170}, {225, 160, 30}, k, 1.0f);
    });
}

Image earthRocks()
{
    return painted(54, 18, [](int x, int y) {
        const int level = x / 18;
        const float dx = float(x % 18) - 8.5f, dy = float(y) - 8.5f;
        // a lumpy outline: the radius wanders with the angle
        const float angle = std::atan2(dy, dx);
        // Whole multiples of the angle make the outline meet itself without a step where atan2
        // jumps from Pi to -Pi. The level shifts the lumps, so the three rocks differ in shape as
        // well as size.
        const float radius =
            6.0f + 0.6f * float(level) + 1.1f * std::sin(3.0f * angle + float(level)) + 0.6f * std::cos(5.0f * angle);
        const float distance = std::hypot(dx, dy);
        if (distance > radius) return Rgba{0, 0, 0, 0};
        // lit from the top left
        const float light = std::clamp(0.6f - (dx + dy) / (2.5f * radius), 0.0f, 1.0f);
        const Rgba dark{uint8_t(70 + 12 * level), uint8_t(64 + 10 * level), uint8_t(58 + 6 * level)};
        const Rgba bright{uint8_t(160 + 18 * level), uint8_t(148 + 15 * level), uint8_t(128 + 10 * level)};
        return blend(dark, bright, light, 1.0f);
    });
}

std::string pngBytes(const Image& image)
{
    std::ostringstream out;
    savePng(out, std::uint32_t(image.width), std::uint32_t(image.height), 4, image.pixels.data());
    return out.str();
}

std::vector<ImageFile> effectImageFiles()
{
    struct Sheet {
        const char* name;
        Element element;
    };
    constexpr Sheet sheets[] = {
        {"fire", Element::Fire}, {"water", Element::Water}, {"air", Element::Air}, {"earth", Element::Earth}};
    std::vector<ImageFile> files;
    // The plain and the redrawn sheets share their file names and differ by directory only.
    for (const bool redrawn : {false, true})
        for (const Sheet& sheet : sheets)
            files.push_back(
                {std::string("images/elemental-auras/") + (redrawn ? "redesenhadas/" : "") + sheet.name + ".png",
                 pngBytes(elementalSheet(sheet.element, redrawn))});
    files.push_back({"game_vorlanforge/star-on.png", pngBytes(forgeStar(false))});
    files.push_back({"game_vorlanforge/star-half.png", pngBytes(forgeStar(true))});
    files.push_back({"images/earth-rock-orbit.png", pngBytes(earthRocks())});
    return files;
}

} // namespace fixturegen
