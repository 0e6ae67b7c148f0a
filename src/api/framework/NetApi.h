#pragma once

// The cryptography service and the network classes as scripts see them, one function per step
// of the framework's registration.
void registerCryptSingleton();
void registerServerClass();
void registerConnectionClass();
void registerProtocolClass();
void registerProtocolHttpClass();
void registerInputMessageClass();
void registerOutputMessageClass();
