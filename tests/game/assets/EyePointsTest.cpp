#include "game/assets/EyePoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The eyes of a creature frame: found in the warm, bright patch of its face, at the dark pixels
// inside it or, without any, at points of the patch.
namespace
{

using Points = std::vector<Point>;

struct Rgba {
    uint8 r, g, b, a = 255;
};

const Rgba Grey{100, 100, 100};
// warm and bright
const Rgba Skin{200, 150, 110};
// warm but not bright
const Rgba Dull{120, 90, 70};
const Rgba Black{0, 0, 0};

// A 64 x 64 frame: a grey body from (10, 10) to (53, 60), which puts the face search above row 38.
class Frame
{
public:
    Frame() : m_image(new Image(Size(64, 64))) { fill(10, 10, 53, 60, Grey); }

    Frame& fill(int x0, int y0, int x1, int y1, Rgba colour)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, colour);
        return *this;
    }
    Frame& set(int x, int y, Rgba colour)
    {
        const uint8 pixel[4] = {colour.r, colour.g, colour.b, colour.a};
        m_image->setPixel(x, y, pixel);
        return *this;
    }
    // the face of most cases: 14 x 8 pixels, anchored at row 18
    Frame& face(Rgba colour = Skin) { return fill(20, 14, 33, 21, colour); }

    const Image& image() const { return *m_image; }

private:
    ImagePtr m_image;
};

struct EyeCase {
    std::string name;
    std::function<Frame()> frame;
    int direction;
    int lookType;
    Points eyes;
};

std::ostream& operator<<(std::ostream& out, const EyeCase& c)
{
    return out << c.name;
}

std::vector<EyeCase> eyeCases()
{
    // a second face low and to the right, inside the fixed face's part of the frame
    const auto twoFaces = [] { return Frame().fill(12, 12, 22, 17, Skin).fill(32, 36, 40, 41, Skin); };
    return {
        {"NothingOpaque",
         [] {
             return Frame().fill(0, 0, 63, 63, Rgba{255, 255, 255, 127});
         },
         2,
         128,
         {}},
        {"NoFace", [] { return Frame(); }, 2, 128, {}},
        {"DullFace", [] { return Frame().face(Dull); }, 2, 128, {}},
        {"FaceWiderThanTwoThirdsOfTheBody", [] { return Frame().fill(12, 14, 45, 18, Skin); }, 2, 128, {}},
        {"SouthBothDarkPointsFourApart",
         [] { return Frame().face().set(24, 18, Black).set(28, 18, Black); },
         2,
         128,
         {{24, 18}, {28, 18}}},
        {"SouthDarkPointsOneApartOnlyTheNearer",
         [] { return Frame().face().set(25, 17, Black).set(26, 18, Black); },
         2,
         128,
         {{26, 18}}},
        {"EastTheDarkPointNearestTheRightEdge",
         [] { return Frame().face().set(24, 18, Black).set(28, 18, Black); },
         1,
         128,
         {{28, 18}}},
        // touching the face's edge: not inside it
        {"DarkPointOnTheEdgeIsNoEye", [] { return Frame().face().set(20, 18, Black); }, 0, 128, {{26, 18}}},
        {"EastWithoutDarkPointsAtEightyPercent", [] { return Frame().face(); }, 1, 128, {{30, 18}}},
        {"NorthWithoutDarkPointsAtTheMiddle", [] { return Frame().face(); }, 0, 128, {{26, 18}}},
        {"SouthWithoutDarkPointsAtTheQuarters", [] { return Frame().face(); }, 2, 128, {{23, 18}, {30, 18}}},
        {"TheHigherFaceWins", twoFaces, 0, 128, {{17, 15}}},
        {"AFixedFaceIsSearchedInItsPartOnly", twoFaces, 0, 1065, {{36, 39}}},
        {"AFixedFaceTakesTheDarkestPointFirst",
         [] {
             return Frame().fill(32, 36, 40, 41, Skin).set(37, 38, Rgba{60, 60, 60}).set(39, 38, Black);
         },
         0,
         1066,
         {{39, 38}}},
        {"AFixedFaceHasItsDarkPointsInTheMiddle",
         [] { return Frame().fill(32, 36, 40, 41, Skin).set(34, 38, Black); },
         0,
         1065,
         {{36, 39}}},
    };
}

class EyePointsCases : public testing::TestWithParam<EyeCase>
{
};

TEST_P(EyePointsCases, AreFound)
{
    const Frame frame = GetParam().frame();
    const Points eyes = EyePoints::find(frame.image(), GetParam().direction, GetParam().lookType);
    ASSERT_EQ(eyes.size(), GetParam().eyes.size());
    for (size_t i = 0; i < eyes.size(); ++i) {
        EXPECT_EQ(eyes[i].x, GetParam().eyes[i].x) << i;
        EXPECT_EQ(eyes[i].y, GetParam().eyes[i].y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EyePoints, EyePointsCases, testing::ValuesIn(eyeCases()),
                         [](const testing::TestParamInfo<EyeCase>& info) { return info.param.name; });

} // namespace
