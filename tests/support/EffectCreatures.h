#pragma once

#include "foundation/Clock.h"
#include "foundation/EventDispatcher.h"
#include "game/world/Creature.h"
#include "game/world/CreatureEffectImages.h"
#include "game/world/Map.h"
#include "support/BackBuffer.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingPainter.h"
#include "support/SimulatedTime.h"
#include "support/WorldFixture.h"
#include "tools/fixturegen/EffectPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Creatures with the visuals the server switches on, over a thing-type file whose effects reach
// the frost's id: the auras and their openings of 16 phases, each in a colour of its own, the
// frost of 4 and the water suspension of 14. The pictures of the visuals are written into the
// scratch directory by the test that wants them; each test starts without any looked up.
class EffectCreatures : public WorldFixtureOn<GraphicsFixture>
{
public:
    static constexpr int Look = 1;
    static constexpr int VocationAura = 157, AirSuspension = 134, WaterSuspension = 1020;
    static constexpr int FirstAura = 1042, SecondAura = 1043, FirstOpening = 1044, SecondOpening = 1045;
    static constexpr int DoubleAuraOpening = 1046, DoubleAura = 1047, Frost = 1054;
    static constexpr int AuraPhases = 16, FrostPhases = 4, WaterPhases = 14;

protected:
    void SetUp() override
    {
        WorldFixtureOn<GraphicsFixture>::SetUp();
        ASSERT_TRUE(loadSpr(pictures(), fixturegen::SprLayout{false, true}));
        ASSERT_TRUE(loadDat(things(Frost, -1), fixturegen::Layout::of(860)));
    }
    void TearDown() override
    {
        // a jump's updates hold its creature until it has ended
        g_clock.update(int64(3600) * 1000 * 1000);
        g_dispatcher.poll();
        g_creatureEffectImages.terminate();
        g_map.clean();
        g_clock.update(0);
        WorldFixtureOn<GraphicsFixture>::TearDown();
    }

    // the sprites: white, the creature's grey, then a disc for each aura part and opening, the
    // frost's flake and the water's band
    static std::vector<fixturegen::Picture> pictures()
    {
        using fixturegen::Rgba;
        return {fixturegen::solid(Rgba{255, 255, 255}),
                fixturegen::checkers(Rgba{90, 90, 90}, Rgba{150, 150, 150}, 4),
                fixturegen::disc(Rgba{230, 40, 40}, 14),
                fixturegen::disc(Rgba{40, 80, 230}, 8),
                fixturegen::disc(Rgba{250, 220, 40}, 10),
                fixturegen::disc(Rgba{40, 200, 90}, 5),
                fixturegen::disc(Rgba{180, 240, 255}, 3),
                fixturegen::gradient(Rgba{20, 60, 200, 160}, Rgba{120, 200, 255, 160})};
    }

    // Effects 1 to lastEffect; every phase count of the visuals' own is zeroPhases when that is
    // 0 or more.
    static fixturegen::DatFile things(int lastEffect, int zeroPhases)
    {
        const auto thing = [](uint32 sprite, int phases) {
            fixturegen::Thing made;
            made.phases = phases;
            made.sprites.assign(size_t(phases), sprite);
            return made;
        };
        fixturegen::DatFile file = items();
        file.things[1] = {thing(2, 1)};
        for (int id = 1; id <= lastEffect; ++id) {
            const auto own = [&](int phases) { return zeroPhases >= 0 ? zeroPhases : phases; };
            switch (id) {
            case FirstAura:
            case SecondAura:
            case FirstOpening:
            case SecondOpening:
                file.things[2].push_back(thing(uint32(3 + id - FirstAura), own(AuraPhases)));
                break;
            case Frost:
                file.things[2].push_back(thing(7, own(FrostPhases)));
                break;
            case WaterSuspension:
                file.things[2].push_back(thing(8, own(WaterPhases)));
                break;
            default:
                file.things[2].push_back(thing(1, 1));
            }
        }
        return file;
    }

    void writeImages() const
    {
        for (const fixturegen::ImageFile& file : fixturegen::effectImageFiles())
            dir.write(file.name, file.bytes);
    }

    template <class Kind = Creature> static stdext::shared_object_ptr<Kind> dressed()
    {
        const stdext::shared_object_ptr<Kind> creature(new Kind);
        Outfit outfit;
        outfit.setId(Look);
        creature->setOutfit(outfit);
        creature->setPosition(Position(100, 100, 7));
        return creature;
    }

    static void at(int64 ms)
    {
        g_clock.update(ms * 1000);
        g_dispatcher.poll();
    }

    static const ThingTypePtr& effect(int id) { return g_things.rawGetThingType(uint16(id), ThingCategoryEffect); }

    // "1042/12" for phase 12 of that effect, "outfit" for the creature's look, else the source rect
    static std::string whatDrew(const RecordingPainter::Draw& draw)
    {
        for (int id : {FirstAura, SecondAura, FirstOpening, SecondOpening, Frost, WaterSuspension, VocationAura,
                       AirSuspension}) {
            const ThingTypePtr& type = effect(id);
            for (int phase = 0; phase < type->getAnimationPhases(); ++phase) {
                const PhaseTexture* texture = type->getPhaseTexture(phase);
                if (texture && texture->texture.get() == draw.texture)
                    return std::to_string(id) + "/" + std::to_string(phase);
            }
        }
        const PhaseTexture* outfit = g_things.rawGetThingType(Look, ThingCategoryCreature)->getPhaseTexture(0);
        if (outfit && outfit->texture.get() == draw.texture) return "outfit";
        return draw.line;
    }
    static std::vector<std::string> whatDrew(const std::vector<RecordingPainter::Draw>& draws)
    {
        std::vector<std::string> drawn;
        for (const RecordingPainter::Draw& draw : draws)
            drawn.push_back(whatDrew(draw));
        return drawn;
    }

    // where the effect's phase lands when drawn at point
    static Rect placeOf(int id, int phase, const Point& point, float scaleFactor = 1.0f)
    {
        RecordingPainter painter;
        effect(id)->draw(point, scaleFactor, 0, 0, 0, 0, phase);
        return painter.draws().empty() ? Rect() : painter.draws()[0].rect;
    }

    // the texture a picture of the work directory is drawn from
    static const Texture* imageOf(CreatureEffectImages::Picture picture)
    {
        return g_creatureEffectImages.get(picture).get();
    }

    // the creature drawn at dest over black, the size's top left corner read back opaque
    static ImagePtr drawnOnBlack(const CreaturePtr& creature, const Point& dest, const Size& size)
    {
        g_painter->clear(Color::black);
        creature->draw(dest, 1.0f, true, nullptr);
        g_painter->flushBatch();
        const ImagePtr image = readBackBuffer(Rect(Point(0, 0), size));
        for (int i = 0; i < image->getPixelCount(); ++i)
            image->getPixelData()[i * 4 + 3] = 255;
        return image;
    }

    SimulatedTime time;
};
