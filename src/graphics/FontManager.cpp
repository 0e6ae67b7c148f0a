/*
 * Loads bitmap fonts from QVML files and looks them up by name with a linear search. The list and
 * the default font hold separate references, so a font can leave the list and still be the
 * default. Failed lookups end at the default font, which is null only after terminate.
 */
#include "graphics/FontManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "graphics/BitmapFont.h"

#include <algorithm>

FontManager g_fonts;

namespace
{

BitmapFontPtr placeholderFont()
{
    return BitmapFontPtr(new BitmapFont("emptyfont"));
}

} // namespace

FontManager::FontManager() : m_defaultFont(placeholderFont()) {}

bool FontManager::importFont(const std::string& file)
{
    try {
        const QVMLDocumentPtr doc = QVMLDocument::parse(g_resources.guessFilePath(file, "qvfont"));
        const QVMLNodePtr fontNode = doc->at("Font");
        const std::string name = fontNode->childValueAs<std::string>("name");
        const bool makeDefault = fontNode->childValueAs<bool>("default", false);

        // gone before the new one loads: a file that fails leaves no font of its name
        const auto old = std::find_if(m_fonts.begin(), m_fonts.end(),
                                      [&](const BitmapFontPtr& font) { return font->getName() == name; });
        // Only the list's reference goes: whoever holds the old font, the default included, keeps
        // it. An error before this point leaves the list untouched.
        if (old != m_fonts.end()) m_fonts.erase(old);

        BitmapFontPtr font(new BitmapFont(name));
        font->load(fontNode);
        m_fonts.push_back(font);
        // The placeholder counts as a default, so while it is set only "default: true" replaces
        // it.
        if (!m_defaultFont || makeDefault) m_defaultFont = font;
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to load font from file '%s': %s", file, e.what()));
        return false;
    }
}

// The result points into m_fonts, so it must not be kept across an import or a clear.
const BitmapFontPtr* FontManager::findFont(const std::string& name) const
{
    for (const BitmapFontPtr& font : m_fonts)
        if (font->getName() == name) return &font;
    return nullptr;
}

void FontManager::clearFonts()
{
    m_fonts.clear();
    m_defaultFont = placeholderFont();
}

void FontManager::setDefaultFont(const std::string& name)
{
    // For an unknown name getFont returns the current default, which is then assigned to itself.
    m_defaultFont = getFont(name);
}

BitmapFontPtr FontManager::getFont(const std::string& name) const
{
    if (const BitmapFontPtr* font = findFont(name)) return *font;
    g_logger.error(stdext::format("font '%s' not found", name));
    return m_defaultFont;
}

void FontManager::terminate()
{
    m_fonts.clear();
    m_defaultFont = nullptr;
}
