#pragma once

// The network classes as scripts see them: Server, Connection, Protocol, ProtocolHttp,
// InputMessage and OutputMessage, in that order.
void registerNetApi();
