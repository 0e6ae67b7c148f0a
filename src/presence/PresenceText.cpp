/*
 * Builds the JSON texts of the presence messages by joining strings. The object from activityText
 * is meant to be embedded by activityCommand, while the handshake stands alone. Only the player's
 * name passes through escapeName; the constants are inserted as they are, so they must not contain
 * quotes, backslashes or control characters.
 */
#include "presence/PresenceText.h"

#include "presence/PresenceSettings.h"

namespace presence
{

namespace
{

// the status shown while nobody is logged in: "Não está logado" on the home screen, in UTF-8
constexpr std::string_view LoggedOutDetails = "N\xC3\xA3o est\xC3\xA1 logado";
constexpr std::string_view LoggedOutState = "Tela Inicial";

std::string button(std::string_view label, std::string_view url)
{
    std::string text = R"({"label":")";
    text.append(label).append(R"(","url":")").append(url).append(R"("})");
    return text;
}

} // namespace

// Puts a backslash before quotes and backslashes and drops bytes below 0x20. The unsigned cast
// keeps UTF-8 bytes of 0x80 and above from comparing as negative and being dropped.
std::string escapeName(std::string_view name)
{
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        if (c == '\\' || c == '"')
            escaped.push_back('\\');
        else if (static_cast<uint8>(c) < 0x20)
            continue;
        escaped.push_back(c);
    }
    return escaped;
}

std::string activityText(std::string_view name, int level, int start)
{
    // Both are needed: a name with level 0 still gives the logged-out texts.
    const bool loggedIn = !name.empty() && level > 0;
    std::string text = R"({"details":")";
    text.append(loggedIn ? escapeName(name) : std::string(LoggedOutDetails));
    text.append(R"(","state":")");
    text.append(loggedIn ? "Level: " + std::to_string(level) : std::string(LoggedOutState));
    text.append(R"(","timestamps":{"start":)").append(std::to_string(start));
    text.append(R"(},"assets":{"large_image":")").append(PresenceSettings::LargeImageKey);
    text.append(R"(","large_text":")").append(PresenceSettings::LargeImageText);
    text.append(R"("},"buttons":[)").append(button("Acesse Site", PresenceSettings::SiteUrl));
    text.append(",").append(button("Entrar no Discord", PresenceSettings::InviteUrl)).append("]}");
    return text;
}

std::string handshakeText()
{
    std::string text = R"({"v":1,"client_id":")";
    text.append(PresenceSettings::ApplicationId).append(R"("})");
    return text;
}

std::string activityCommand(std::string_view activity, uint32 processId, uint32 nonce)
{
    // The activity goes in without quotes, so an object stays an object and the text null becomes
    // a JSON null. The nonce is quoted: 7 is sent as "7".
    std::string text = R"({"cmd":"SET_ACTIVITY","args":{"pid":)";
    text.append(std::to_string(processId)).append(R"(,"activity":)").append(activity);
    text.append(R"(},"nonce":")").append(std::to_string(nonce)).append(R"("})");
    return text;
}

} // namespace presence
