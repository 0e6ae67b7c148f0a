#pragma once

#include "foundation/Image.h"
#include "foundation/Rect.h"
#include "platform/PlatformWindow.h"
#include "support/PngBytes.h"

#include <GL/glew.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The back buffer's pixels inside rect (window coordinates, y down), rows from the top. Between
// two frames it still holds what was swapped; the front buffer of the X server's window reads
// back empty.
inline ImagePtr readBackBuffer(const Rect& rect)
{
    ImagePtr image(new Image(rect.size()));
    std::vector<uint8> rows(size_t(rect.width()) * rect.height() * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(rect.left(), g_window->getHeight() - rect.bottom() - 1, rect.width(), rect.height(), GL_RGBA,
                 GL_UNSIGNED_BYTE, rows.data());
    const size_t row = size_t(rect.width()) * 4;
    for (int y = 0; y < rect.height(); ++y)
        std::copy_n(&rows[(rect.height() - 1 - y) * row], row, image->getPixel(0, y));
    return image;
}

// For looking at what was drawn: build/screenshots/<name>.png.
inline void saveScreenshot(const ImagePtr& image, const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(QRV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".png"), std::ios::binary)
        << pngOf(image->getWidth(), image->getHeight(), image->getPixels());
}
