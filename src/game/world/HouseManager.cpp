/*
 * Holds the list of houses and moves it to and from the houses file. load wraps read, which throws
 * on the first problem, and turns the exception into a log line; read matches elements to houses
 * by id and leaves their attributes to House::load. The list is not cleared first, so houses the
 * file doesn't mention stay as they were.
 */
#include "game/world/HouseManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "game/assets/XmlText.h"
#include "game/world/House.h"
#include "game/world/NamedList.h"
#include "game/world/WorldXml.h"

#include <tinyxml.h>

HouseManager g_houses;

void HouseManager::load(const std::string& fileName)
{
    try {
        read(fileName);
    } catch (const std::exception& e) {
        g_logger.error(stdext::format("Failed to load '%s': %s", stdext::log_excerpt(fileName), e.what()));
    }
    // Outside the try, since houses read before a failure may already have new names.
    sort();
}

void HouseManager::read(const std::string& fileName)
{
    TiXmlDocument document;
    if (const std::string error = xmltext::parseError(document, g_resources.readFileContents(fileName)); !error.empty())
        throw stdext::exception(
            stdext::format("failed to load '%s': %s (House XML)", stdext::log_excerpt(fileName), error));
    const TiXmlElement* root = document.FirstChildElement();
    if (!root || root->ValueStr() != "houses") throw stdext::exception("invalid root tag name");
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        if (element->ValueStr() != "house") throw stdext::exception("invalid house tag.");
        const uint32 id = worldxml::number<uint32>(*element, "houseid");
        // Two elements with one id update the same house, and the later one's values stand.
        HousePtr house = getHouse(id);
        if (!house) {
            // The id goes in at construction because House::load builds the fallback name from it.
            house = HousePtr(new House(id, std::string(), Position()));
            addHouse(house);
        }
        house->load(*element);
    }
}

void HouseManager::save(const std::string& fileName) const
{
    TiXmlDocument document;
    worldxml::declare(document);
    auto* root = new TiXmlElement("houses");
    // The document takes ownership of the root, and the root of each house element, so nothing
    // here is deleted by hand.
    document.LinkEndChild(root);
    for (const HousePtr& house : m_houses) {
        auto* element = new TiXmlElement("house");
        house->save(*element);
        root->LinkEndChild(element);
    }
    worldxml::save(document, fileName, "houses");
}

HousePtr HouseManager::getHouse(uint32 id) const
{
    const auto found = namedlist::findId(m_houses, id);
    return found == m_houses.end() ? nullptr : *found;
}

HousePtr HouseManager::getHouseByName(const std::string& name) const
{
    const auto found = namedlist::findName(m_houses, name);
    return found == m_houses.end() ? nullptr : *found;
}

void HouseManager::addHouse(const HousePtr& house)
{
    namedlist::add(m_houses, house);
}

void HouseManager::removeHouse(uint32 id)
{
    namedlist::remove(m_houses, id);
}

// The result is a new list that shares the houses: changing a house shows in both, removing one
// from the result leaves the manager's list alone.
HouseList HouseManager::filterHouses(uint32 townId) const
{
    HouseList houses;
    for (const HousePtr& house : m_houses)
        if (house->getTownId() == townId) houses.push_back(house);
    return houses;
}

void HouseManager::sort()
{
    namedlist::sortByName(m_houses);
}
