/*
 * Keeps the town list and passes searching, adding, removing and sorting to the namedlist helpers.
 * Both lookups answer by reference, falling back to one shared null town that init makes and clear
 * drops.
 */
#include "game/world/TownManager.h"

#include "game/world/NamedList.h"
#include "game/world/Town.h"

TownManager g_towns;

TownManager::TownManager()
{
    init();
}

void TownManager::init()
{
    m_towns.clear();
    m_nullTown = Town::create();
}

void TownManager::clear()
{
    m_towns.clear();
    m_nullTown = nullptr;
}

const TownPtr& TownManager::getTown(uint32 id) const
{
    const auto found = namedlist::findId(m_towns, id);
    // The reference is to a stored pointer, so copy it before the list changes.
    return found == m_towns.end() ? m_nullTown : *found;
}

const TownPtr& TownManager::getTownByName(const std::string& name) const
{
    const auto found = namedlist::findName(m_towns, name);
    return found == m_towns.end() ? m_nullTown : *found;
}

void TownManager::addTown(const TownPtr& town)
{
    namedlist::add(m_towns, town);
}

void TownManager::removeTown(uint32 id)
{
    namedlist::remove(m_towns, id);
}

void TownManager::sort()
{
    namedlist::sortByName(m_towns);
}
