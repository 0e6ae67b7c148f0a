#pragma once

#include <string_view>

// What the desktop chat application shows of this client: the application registered for it, the
// picture of the server with its caption, and where the two buttons lead. Fixed by the build;
// neither scripts nor the configuration change them.
namespace PresenceSettings
{

// decimal digits only: the handshake sends it as the application's id
constexpr std::string_view ApplicationId = "1183276400519270418";
// an asset key of that application: lower-case words and digits joined by hyphens
constexpr std::string_view LargeImageKey = "vorlan-server-logo";
constexpr std::string_view LargeImageText = "Servidor Vorlan";
constexpr std::string_view SiteUrl = "https://www.vorlan.example/";
constexpr std::string_view InviteUrl = "https://discord.gg/vorlan-example";

} // namespace PresenceSettings
