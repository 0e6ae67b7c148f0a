/*
 * Draws what floats around a creature: health bar, name, icons, tags and, for the local player, a
 * second bar. drawInformation settles the places of bar and name first and then hands the final
 * rectangles to drawNameMarks and drawIcons, so the marks follow when an edge pushes the name in.
 * Marks above the name stack upwards: drawNameMarks passes tagTop, the top of the stack so far,
 * through drawTag to drawSecondStatusBar. The painter's colour is shared by all these steps, so
 * each step sets the colour it needs before drawing.
 */
#include "foundation/Image.h"
#include "foundation/ResourceManager.h"
#include "game/assets/GameConst.h"
#include "game/assets/GameVersions.h"
#include "game/world/Creature.h"
#include "game/world/LocalPlayer.h"
#include "graphics/Painter.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <algorithm>
#include <array>
#include <string>

namespace
{

constexpr Color Gray(uint8(96), uint8(96), uint8(96));
constexpr Color NpcColor(uint8(255), uint8(102), uint8(0));
constexpr const char* TrainerName = "Treiner House";
constexpr const char* Administrator = "Yrsa On Ilvra";
constexpr const char* TagImage = "/images/ui/yrsa_adm_tag";
constexpr const char* AndroidImage = "/images/ui/android";
// Pixels from the name's top to the bar's top; drawInformation uses it in both directions, to
// place either one from the other.
constexpr int NameAbove = 12;
// Has to agree with drawIcons, which puts the skull at int(top - 29.5f): a bar top of 112 gives
// 82, 30 pixels higher.
constexpr int SkullRowAbove = 30;
// The 27 pixel bar of drawInformation less a one pixel border on both sides; change the two
// together.
constexpr int HealthBarWidth = 25;

// An image file as a texture, null when it cannot be loaded (the texture manager logs that once).
TexturePtr imageTexture(const char* file)
{
    TexturePtr texture = g_textures.getTexture(file);
    return texture && texture->getId() != 0 ? texture : nullptr;
}

// The null test comes first, so callers may pass a texture that was never found.
bool drawable(const TexturePtr& texture)
{
    return texture && texture->getId() != 0;
}

// The letters of the streamer tags, 5 columns by 7 rows, bit 4 the left column; the other
// letters and characters are blank.
using Glyph = std::array<uint8, 7>;
// Covers the letters of TWITCH and YOUTUBE; another word in buildStreamerTag needs its letters
// added here or they show as gaps.
Glyph glyphOf(char letter)
{
    switch (letter) {
    case 'B':
        return {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110};
    case 'C':
        return {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110};
    case 'E':
        return {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111};
    case 'H':
        return {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001};
    case 'I':
        return {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b11111};
    case 'O':
        return {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110};
    case 'T':
        return {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100};
    case 'U':
        return {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110};
    case 'W':
        return {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010};
    case 'Y':
        return {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100};
    default:
        return {};
    }
}

// each channel times 255, cut
void putColor(Image& image, int x, int y, const Color& color)
{
    const uint8 pixel[4] = {uint8(color.rF() * 255.0f), uint8(color.gF() * 255.0f), uint8(color.bF() * 255.0f),
                            uint8(color.aF() * 255.0f)};
    image.setPixel(x, y, pixel);
}

// Letters stand 6 pixels apart, 5 for the glyph and 1 for the gap, so the second letter at offset
// 0 starts at x = 10. The offset shifts the word right and down alike. Pixels of unset bits are
// left as they were, which keeps the frame visible behind the word.
void drawWord(Image& image, const std::string& word, int offset, const Color& color)
{
    for (size_t i = 0; i < word.size(); ++i) {
        const Glyph glyph = glyphOf(word[i]);
        const int left = 4 + offset + 6 * int(i);
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (glyph[size_t(row)] & (0x10 >> column)) putColor(image, left + column, 4 + offset + row, color);
    }
}

// The streamer's tag: the admin tag's frame stretched to the word and recoloured, the word
// written over it with a shadow. Null while the frame image is missing or not 30 × 15 RGBA.
TexturePtr buildStreamerTag(bool twitch)
{
    // drawNameMarks asks again on every draw while the tag is null, so this test spares a load
    // attempt each time the file is missing.
    if (!g_resources.fileExists(g_resources.guessFilePath(TagImage, "png"))) return nullptr;
    const ImagePtr frame = Image::load(TagImage);
    if (!frame || frame->getWidth() != 30 || frame->getHeight() != 15 || frame->getBpp() != 4) return nullptr;
    const std::string word = twitch ? "TWITCH" : "YOUTUBE";
    const int length = int(word.size());
    const ImagePtr image(new Image(Size(6 * length + 7, 15)));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < image->getWidth(); ++x) {
            // the frame's four columns at each end, its fourth stretched between them
            const int source = x <= 3 ? x : (x <= 6 * length + 2 ? 3 : x - 6 * length + 23);
            const uint8* p = frame->getPixel(source, y);
            // d is how far red exceeds green and base is what remains of red. Pixels without such
            // an excess become plain grey, the others get the new hue in proportion: red 174 and
            // green 0 give exactly the factors, 135, 55 and 205 for Twitch. The cut at 255 keeps
            // bright pixels from wrapping round in uint8.
            const int d = std::max(0, int(p[0]) - int(p[1])), base = int(p[0]) - d;
            const auto tint = [&](int factor) { return uint8(std::min(255, base + d * factor / 174)); };
            const Color color =
                twitch ? Color(tint(135), tint(55), tint(205), p[3]) : Color(tint(235), tint(235), tint(235), p[3]);
            putColor(*image, x, y, color);
        }
    // The shadow goes first, one pixel right and down, so that the word covers it where they
    // overlap.
    drawWord(*image, word, 1,
             twitch ? Color(uint8(25), uint8(10), uint8(38)) : Color(uint8(230), uint8(230), uint8(230)));
    drawWord(*image, word, 0, twitch ? Color::white : Color(uint8(25), uint8(25), uint8(25)));
    return TexturePtr(new Texture(image));
}

// Takes the value uncapped and tests from the highest step down, so the order matters: 80 fails
// the first test and stops at the second, 120 gets the full colour.
Color secondBarColor(int value)
{
    if (value >= 100) return Color(uint8(176), uint8(249), uint8(255));
    if (value >= 75) return Color(uint8(89), uint8(207), uint8(255));
    if (value >= 25) return Color(uint8(45), uint8(145), uint8(248));
    return Color(uint8(44), uint8(93), uint8(178));
}

} // namespace

void Creature::drawInformation(const Point& point, bool useGray, const Rect& parentRect, int drawFlags)
{
    // At zero health nothing at all is drawn, not even the name or the icons.
    if (m_healthPercent == 0) return;
    Color fillColor = useGray ? Gray : m_informationColor;
    Rect bar(int(float(point.x) - 13.5f), point.y, Size(27, 4));
    CachedText& nameCache = nameText();
    // Has to come before the size is read, since the name's rectangle is measured from this text.
    if (isTargetMarker() && nameCache.getText() != TrainerName) nameCache.setText(TrainerName);
    const Size& nameSize = nameCache.getTextSize();
    Rect name(int(float(point.x) - float(nameSize.width()) * 0.5f), point.y - NameAbove, nameSize);
    // Example: with parentRect's top at 0 and point.y at 5 the name would start at -7, is pushed
    // to 0, and the bar then moves to 12.
    name.keepInside(parentRect);
    // pushed in at the top, the bar goes with the name; at the bottom the name goes with the bar
    if (name.top() == parentRect.top()) bar.moveTop(name.top() + NameAbove);
    if (bar.bottom() == parentRect.bottom()) name.moveTop(bar.top() - NameAbove);
    // the server may send more than 100
    const int fill = int(float(std::min<int>(m_healthPercent, 100)) / 100.0f * float(HealthBarWidth));
    // The width was cut, not rounded: 50 percent gives 12 of 25 pixels and 3 percent gives 0, an
    // empty rectangle that the isValid test below keeps from being drawn.
    const Rect health(bar.left() + 1, bar.top() + 1, Size(fill, bar.height() - 2));
    // Gray wins over the NPC colour, and the NPC colour over m_informationColor.
    if (isNpc() && !useGray) fillColor = NpcColor;

    if ((drawFlags & Qrv::DrawFlagBars) && !(isNpc() && g_versions.getFeature(Qrv::GameNoNpcHealthBars))) {
        g_painter->setColor(Color::black);
        g_painter->drawFilledRect(bar);
        g_painter->setColor(fillColor);
        if (health.isValid()) g_painter->drawFilledRect(health);
    }
    if (drawFlags & Qrv::DrawFlagNames) {
        // After a drawn bar the painter already holds fillColor; the call is needed when the bar
        // was skipped.
        if (g_painter->getColor() != fillColor) g_painter->setColor(fillColor);
        nameCache.draw(name);
        drawNameMarks(name, bar, parentRect);
    }
    // Independent of drawFlags: icons appear even with bars and names switched off.
    drawIcons(bar);
}

void Creature::drawNameMarks(const Rect& nameRect, const Rect& barRect, const Rect& parentRect)
{
    if (m_vocationEmblemFlag) {
        // Looked up once, at the first creature that needs it; a null result is kept too, so a
        // failed load is not repeated.
        static const TexturePtr android = imageTexture(AndroidImage);
        const Point centre = nameRect.center();
        const Rect icon(Point(nameRect.right() + 4, centre.y - 9), Point(nameRect.right() + 21, centre.y + 8));
        if (android && icon.right() <= parentRect.right()) {
            g_painter->setColor(Color::white);
            g_painter->drawTexturedRect(icon, android);
        }
    }
    int tagTop = nameRect.top();
    // Example: a name at 100 has its bar at 112, so a skull raises tagTop to 82. A tag 15 high
    // then starts at 82 - 15 - 2 = 65, and the second bar covers rows 57 to 61.
    if (m_skull != 0 && drawable(icons().skull)) tagTop = std::min(nameRect.top(), barRect.top() - SkullRowAbove);
    if (isPlayer()) {
        if (m_auraFlags & AuraNameTag) {
            TexturePtr& tag = ownIcons().nameTag;
            // Bit 0x10 picks the word and is read only while the tag is being built; afterwards
            // the stored texture is used.
            if (!tag) tag = buildStreamerTag((m_auraFlags & 0x10) != 0);
            tagTop = drawTag(tag, nameRect, tagTop, parentRect);
        } else if (m_name == Administrator) {
            tagTop = drawTag(imageTexture(TagImage), nameRect, tagTop, parentRect);
        }
    }
    drawSecondStatusBar(nameRect, tagTop, parentRect);
}

// Returns the top for the next mark. A tag that is missing or would pass parentRect's top is left
// out whole and tagTop comes back unchanged, so no gap stays for it.
int Creature::drawTag(const TexturePtr& tag, const Rect& nameRect, int tagTop, const Rect& parentRect)
{
    if (!drawable(tag)) return tagTop;
    const Rect rect(Point(nameRect.center().x - tag->getWidth() / 2, tagTop - tag->getHeight() - 2), tag->getSize());
    if (rect.top() < parentRect.top()) return tagTop;
    g_painter->setColor(Color::white);
    g_painter->drawTexturedRect(rect, tag);
    return std::min(tagTop, rect.top());
}

void Creature::drawSecondStatusBar(const Rect& nameRect, int tagTop, const Rect& parentRect)
{
    // The cast to LocalPlayer below relies on this test.
    if (!isLocalPlayer()) return;
    const int value = static_cast<LocalPlayer*>(this)->getSecondStatusBar();
    // A negative value means no bar, while 0 still draws the empty dark background.
    if (value < 0) return;
    const Point centre = nameRect.center();
    const Rect bar(Point(centre.x - 23, tagTop - 8), Point(centre.x + 22, tagTop - 4));
    if (!parentRect.contains(bar.topLeft()) || !parentRect.contains(bar.bottomRight())) return;
    g_painter->setColor(Color(uint8(12), uint8(24), uint8(43)));
    g_painter->drawFilledRect(bar);
    // Rounds up over the 44 inner pixels, so any value above zero shows: 1 gives 143 / 100 = 1, 50
    // gives 22 and 100 gives 44.
    const int fill = (std::min(value, 100) * 44 + 99) / 100;
    if (fill < 1) return;
    g_painter->setColor(secondBarColor(value));
    g_painter->drawFilledRect(Rect(Point(bar.left() + 1, bar.top() + 1), Point(bar.left() + fill, bar.top() + 3)));
}

// Places are offsets from the bar, not the name, so they hold for names of any width. A nonzero
// number alone is not enough for an icon, as its texture must be drawable too.
void Creature::drawIcons(const Rect& barRect)
{
    const float left = float(barRect.left()), top = float(barRect.top());
    const auto icon = [](const TexturePtr& texture, int x, int y) {
        if (!drawable(texture)) return;
        // The painter still holds the colour of the bar, name or tag drawn before, which would
        // otherwise carry over to the texture.
        g_painter->setColor(Color::white);
        g_painter->drawTexturedRect(Rect(Point(x, y), texture->getSize()), texture);
    };
    const CreatureIcons& textures = icons();
    if (m_skull != 0) icon(textures.skull, barRect.left() + 5, int(top - 29.5f));
    if (m_shield != 0 && m_showShieldTexture) icon(textures.shield, int(left - 13.5f), int(top - 29.5f));
    if (m_emblem != 0) icon(textures.emblem, int(left + 35.5f), int(top + 21.5f));
    if (m_vocationEmblem != 0) icon(textures.vocationEmblem, barRect.left() + 34, int(top + 1.5f));
    if (m_icon != 0) icon(textures.icon, int(left + 13.5f + 12.0f), barRect.top() + 5);
}
