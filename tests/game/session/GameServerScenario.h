#pragma once

#include <string>

// A whole session's scenario for the fake game server: account 40123 with the password given and
// its hero, a player of id 268435457 and beat 40 whose stats start the game, bounded limits with
// pings every 0.2 s, then the steps (a JSON list) after the login batch.
inline std::string loginScenario(int version, const std::string& password, const std::string& steps)
{
    return R"({"profile": )" + std::to_string(version) + R"(,
 "account": {"name": "40123", "password": ")" +
           password + R"(", "character": "Hero"},
 "player": {"player_id": 268435457, "beat": 40},
 "limits": {"run_seconds": 20, "connections": 1, "read_seconds": 10, "ping_seconds": 0.2},
 "entry": [{"message": "player_stats", "health": 100, "max_health": 100, "free_capacity": 400,
            "experience": 0, "level": 1, "level_percent": 0, "mana": 0, "max_mana": 0, "magic_level": 0,
            "magic_level_percent": 0, "soul": 100}],
 "steps": )" +
           steps + "}";
}
