// Inline images as a server may send them, fed to a widget's setImageSourceBase64: the input is
// the text itself when its first byte is even, and the base64 form of the bytes after it (with the
// "data:image/png;base64," prefix when that byte is 1 modulo 4) when it is odd, so that the
// checks and the PNG reader behind them are both reached. Nothing crashes or reads outside a
// buffer; whatever the widget accepts is a picture within the inline limits. Runs without a
// display: the texture the widget builds stays empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/Crypt.h"
#include "ui/InlineImage.h"
#include "ui/UIWidget.h"

namespace
{

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const UIWidgetPtr widget(new UIWidget);
    if (size == 0) return 0;

    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text = bytes;
    if (data[0] % 2 == 1) {
        text = g_crypt.base64Encode(bytes);
        if (data[0] % 4 == 1) text = "data:image/png;base64," + text;
    }

    const bool accepted = widget->setImageSourceBase64(text);
    const std::string payload = text.starts_with("data:image/png;base64,") ? text.substr(22) : text;
    std::string refusal;
    const ImagePtr image = payload.empty() ? nullptr : InlineImage::read(payload, refusal);
    check(accepted == (payload.empty() || image));
    if (image) {
        check(image->getWidth() >= 1 && image->getWidth() <= int(InlineImage::MaxSide));
        check(image->getHeight() >= 1 && image->getHeight() <= int(InlineImage::MaxSide));
        check(image->getPixels().size() == size_t(image->getWidth()) * image->getHeight() * image->getBpp());
    }
    return 0;
}
