/*
 * Reads tagged lists of names into one set for each tag and a union of them all, which answers
 * isBoss with a single lookup. Loading clears the old names first, builds the new sets aside and
 * moves them in only after the whole document was accepted, so a file that fails leaves the lists
 * empty and not half filled.
 */
#include "game/world/BossList.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/qvml/QVMLDocument.h"
#include "foundation/qvml/QVMLException.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"

#include <algorithm>

BossList g_bosses;

namespace
{

// In the order of BossList::Part, because partOfTag turns the index found here into the enum
// value.
constexpr const char* PartTags[BossList::PartCount] = {"P", "A", "B"};

BossList::Part partOfTag(const QVMLNodePtr& node)
{
    const auto* found = std::find(std::begin(PartTags), std::end(PartTags), node->tag());
    if (found == std::end(PartTags)) throw QVMLException(*node, "not a part of the boss list");
    return BossList::Part(found - std::begin(PartTags));
}

} // namespace

void BossList::init()
{
    terminate();
    // A missing file is a normal state and logs nothing.
    if (g_resources.fileExists(File)) load(File);
}

void BossList::terminate()
{
    for (auto& part : m_parts)
        part.clear();
    m_bosses.clear();
}

bool BossList::load(const std::string& file)
{
    terminate();
    try {
        const QVMLDocumentPtr doc = QVMLDocument::parse(file);
        std::array<std::unordered_set<std::string>, PartCount> parts;
        for (const QVMLNodePtr& node : doc->children()) {
            // An unknown tag throws here and fails the whole file. A tag that occurs twice adds to
            // the same set.
            auto& names = parts[partOfTag(node)];
            for (const QVMLNodePtr& child : node->children()) {
                // a name is a plain entry of the list
                if (child->hasTag() || child->hasChildren() || !child->hasValue())
                    throw QVMLException(*child, "not a name");
                names.insert(child->valueAs<std::string>());
            }
        }
        m_parts = std::move(parts);
        // Built from the finished parts; a name listed in two of them is held once here and still
        // answers isInPart for both.
        for (const auto& part : m_parts)
            m_bosses.insert(part.begin(), part.end());
        return true;
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to read boss list '%s': %s", stdext::log_excerpt(file), e.what()));
        return false;
    }
}
