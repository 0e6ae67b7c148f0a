// Any style tree on a widget between two siblings: applied, kept and merged in turn, its state
// blocks switched by state changes and a few dispatcher polls, then the tree drawn. Nothing may
// crash, and no application may leave values on the script stack. The script children ("!",
// "@", "&") get one of a few fixed scripts, so the fuzzer drives their paths without running
// code of its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "WidgetFuzzing.h"
#include "support/RecordingPainter.h"
#include "ui/UIWidget.h"

namespace
{

void replaceScripts(const QVMLNodePtr& node)
{
    static const char* const scripts[] = {
        "1+1", "nil",  "'#ff0000'",    "error('bad')", "return 1", "function(self) return self end",
        "",    "true", "self:getId()", "'10 20'",
    };
    for (const QVMLNodePtr& child : node->children()) {
        const std::string tag = child->tag();
        if (tag.starts_with('!') || tag.starts_with('@') || tag.starts_with('&'))
            child->setValue(scripts[child->value().size() % std::size(scripts)]);
        replaceScripts(child);
    }
}

UIWidgetPtr addWidget(const UIWidgetPtr& parent, const Rect& rect)
{
    const UIWidgetPtr widget(new UIWidget);
    parent->addChild(widget);
    widget->setRect(rect);
    return widget;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (startWidgetFuzzing(), true);
    (void)ready;

    const QVMLDocumentPtr document = parseStyleInput(data, size);
    if (!document) return 0;
    replaceScripts(document);

    const UIWidgetPtr parent(new UIWidget);
    parent->setRect(Rect(0, 0, Size(100, 100)));
    addWidget(parent, Rect(10, 10, Size(20, 20)));
    const UIWidgetPtr widget = addWidget(parent, Rect(20, 20, Size(30, 30)));
    addWidget(parent, Rect(40, 40, Size(20, 20)));

    int round = 0;
    for (const QVMLNodePtr& style : document->children()) {
        switch (round % 3) {
        case 0:
            widget->setStyleFromNode(style);
            break;
        case 1:
            widget->applyStyle(style);
            break;
        default:
            widget->mergeStyle(style);
            break;
        }
        // a different state each round, on and off again over two rounds
        const auto state = static_cast<Fw::WidgetState>(1 << (round / 2 % 13));
        widget->setState(state, round % 2 == 0);
        g_dispatcher.poll();
        if (g_lua.stackSize() != 0) __builtin_trap();
        ++round;
    }
    {
        RecordingPainter painter(false);
        parent->draw(parent->getRect(), Fw::BothPanes);
    }
    parent->destroy();
    endWidgetRun();
    return 0;
}
