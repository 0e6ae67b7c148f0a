// Any style tree on each of the game's widgets over the small file's thing types: item ids,
// counts, outfits, sprite ids, percents and zoom limits as hostile as the markup makes them,
// then all of them drawn. Nothing may crash or read outside a list, and no application may leave
// values on the script stack.
#include <cstddef>
#include <cstdint>

#include "GameFuzzing.h"
#include "WidgetFuzzing.h"
#include "game/widgets/UICreature.h"
#include "game/widgets/UIItem.h"
#include "game/widgets/UIMinimap.h"
#include "game/widgets/UIProgressRect.h"
#include "game/widgets/UISprite.h"
#include "support/RecordingPainter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        std::cout.rdbuf(nullptr);
        installFuzzWindow();
        fuzzsupport::setUpSmallGame();
        g_textures.init();
        return true;
    }();
    (void)ready;

    const QVMLDocumentPtr document = parseStyleInput(data, size);
    if (!document) return 0;

    const UIWidgetPtr parent(new UIWidget);
    parent->setRect(Rect(0, 0, Size(200, 100)));
    const UIMinimapPtr minimap(new UIMinimap);
    const UIWidgetPtr widgets[] = {UIItemPtr(new UIItem), UICreaturePtr(new UICreature), UISpritePtr(new UISprite),
                                   UIProgressRectPtr(new UIProgressRect), minimap};
    int x = 0;
    for (const UIWidgetPtr& widget : widgets) {
        parent->addChild(widget);
        widget->setRect(Rect(x, 10, Size(32, 32)));
        x += 40;
    }
    for (const QVMLNodePtr& style : document->children()) {
        for (const UIWidgetPtr& widget : widgets)
            widget->applyStyle(style);
        if (g_lua.stackSize() != 0) __builtin_trap();
    }
    minimap->zoomIn();
    minimap->zoomOut();
    {
        RecordingPainter painter(false);
        parent->draw(parent->getRect(), Fw::BothPanes);
    }
    parent->destroy();
    endWidgetRun();
    return 0;
}
