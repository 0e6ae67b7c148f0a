#pragma once

#include <array>
#include <string>
#include <unordered_set>

// The monsters whose names are drawn in a colour of their own: data of the game world, so it is
// configuration, read from the work directory's "bosses.qvml", three lists of names under "P",
// "A" and "B". Without the file there are no bosses. Main thread only.
class BossList
{
public:
    enum Part { PartP, PartA, PartB, PartCount };

    static constexpr const char* File = "/bosses.qvml";

    // The work directory's list when it has one; a list that does not read leaves none.
    void init();
    void terminate();

    // Replaces the lists. A file that does not read is logged and leaves no bosses: false.
    bool load(const std::string& file);

    // in any part
    // without a list, as mostly, no lookup at all
    bool isBoss(const std::string& name) const { return !m_bosses.empty() && m_bosses.contains(name); }
    bool isInPart(const std::string& name, Part part) const { return m_parts[part].contains(name); }

private:
    std::array<std::unordered_set<std::string>, PartCount> m_parts;
    // every part's: a creature's health asks for each change
    std::unordered_set<std::string> m_bosses;
};

extern BossList g_bosses;
