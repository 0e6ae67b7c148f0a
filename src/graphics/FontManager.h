#pragma once

#include "graphics/GraphicsDeclarations.h"

#include <string>
#include <vector>

// The fonts by name, in import order, and the default font. It starts with, and falls back to, a
// never-loaded placeholder "emptyfont" that measures zero and draws nothing. Main thread only.
class FontManager
{
public:
    FontManager();

    // A ".qvfont" file (the extension is added when missing). The font replaces one of the same
    // name; it becomes the default when there is none or its file says "default: true". A file
    // that fails is logged and gives false, and the font it named is gone.
    bool importFont(const std::string& file);
    bool fontExists(const std::string& name) const { return findFont(name) != nullptr; }
    // null for an unknown name, which is not logged
    const BitmapFontPtr* findFont(const std::string& name) const;
    // Every font dropped, the placeholder the default again.
    void clearFonts();
    // An unknown name is logged and keeps the current default.
    void setDefaultFont(const std::string& name);
    // An unknown name is logged and gives the default font.
    BitmapFontPtr getFont(const std::string& name) const;
    const BitmapFontPtr& getDefaultFont() const { return m_defaultFont; }
    const std::vector<BitmapFontPtr>& getFonts() const { return m_fonts; }
    // Called by g_graphics before the textures go: no font, not even a default, is left.
    void terminate();

private:
    std::vector<BitmapFontPtr> m_fonts;
    BitmapFontPtr m_defaultFont;
};

extern FontManager g_fonts;
