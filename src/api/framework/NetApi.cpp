/*
 * Registers the g_crypt service and the network classes with the script engine. Most classes
 * follow one pattern: register the type, add a create that wraps a new object, then bind the
 * members. Server exposes its own static create instead, and Connection has none, so scripts only
 * receive connections from C++. Members go through the plain binder except Protocol's send and the
 * U64 names of the two messages, which take api::bindAdaptedMember. The crypt service is
 * registered with the core area and the classes with the net area, so scripts may have g_crypt
 * where no protocol class exists.
 */
#include "api/framework/NetApi.h"

#include "api/framework/BindingAdapters.h"
#include "net/Connection.h"
#include "net/Crypt.h"
#include "net/InputMessage.h"
#include "net/OutputMessage.h"
#include "net/Protocol.h"
#include "net/ProtocolHttp.h"
#include "net/Server.h"
#include "script/LuaInterface.h"

// Every name is tied to the one g_crypt object, so scripts have no key objects of their own:
// whatever a call leaves in g_crypt is what the next caller finds, be it another script or C++
// code using the same global.
void registerCryptSingleton()
{
    g_lua.registerSingletonClass("g_crypt");
    g_lua.bindSingletonFunction("g_crypt", "genUUID", &Crypt::genUUID, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "setMachineUUID", &Crypt::setMachineUUID, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "getMachineUUID", &Crypt::getMachineUUID, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "encrypt", &Crypt::encrypt, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "decrypt", &Crypt::decrypt, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "sha1Encode", &Crypt::sha1Encode, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "md5Encode", &Crypt::md5Encode, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaGenerateKey", &Crypt::rsaGenerateKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaSetPublicKey", &Crypt::rsaSetPublicKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaSetPrivateKey", &Crypt::rsaSetPrivateKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaCheckKey", &Crypt::rsaCheckKey, &g_crypt);
    g_lua.bindSingletonFunction("g_crypt", "rsaGetSize", &Crypt::rsaGetSize, &g_crypt);
}

// Server.create(port) listens on the loopback address; a second argument names another address
void registerServerClass()
{
    g_lua.registerClass<Server>();
    // A static member has an ordinary address, so this needs no lambda. Default arguments are not
    // part of a function pointer's type, so the optional address cannot come from one: create has
    // to recognise the value it is given when a script passes only the port.
    g_lua.bindClassStaticFunction<Server>("create", &Server::create);
    g_lua.bindClassMemberFunction<Server>("close", &Server::close);
    g_lua.bindClassMemberFunction<Server>("isOpen", &Server::isOpen);
    g_lua.bindClassMemberFunction<Server>("acceptNext", &Server::acceptNext);
}

// There is no create: a script is handed a connection by C++, for example through getConnection of
// a Protocol. The registration is still needed, since the object reaches the script through this
// class's table.
void registerConnectionClass()
{
    g_lua.registerClass<Connection>();
    g_lua.bindClassMemberFunction<Connection>("getIp", &Connection::getIp);
}

void registerProtocolClass()
{
    g_lua.registerClass<Protocol>();
    // C++ gives no address for a constructor, so a lambda stands in for it. It puts the new
    // protocol into its Ptr at once, and the script receives that handle rather than a raw
    // pointer.
    g_lua.registerClassStaticFunction<Protocol>("create",
                                                luabinder::bind_fun([] { return ProtocolPtr(new Protocol); }));
    g_lua.bindClassMemberFunction<Protocol>("connect", &Protocol::connect);
    g_lua.bindClassMemberFunction<Protocol>("disconnect", &Protocol::disconnect);
    g_lua.bindClassMemberFunction<Protocol>("isConnected", &Protocol::isConnected);
    g_lua.bindClassMemberFunction<Protocol>("isConnecting", &Protocol::isConnecting);
    g_lua.bindClassMemberFunction<Protocol>("getConnection", &Protocol::getConnection);
    g_lua.bindClassMemberFunction<Protocol>("setConnection", &Protocol::setConnection);
    // send takes the adapter while its neighbours, recv included, use the plain binder. Keep the
    // difference when editing the list: the plain call would skip whatever the adapter does
    // between the script's arguments and Protocol::send.
    api::bindAdaptedMember<Protocol>("send", &Protocol::send);
    g_lua.bindClassMemberFunction<Protocol>("recv", &Protocol::recv);
    g_lua.bindClassMemberFunction<Protocol>("setXteaKey", &Protocol::setXteaKey);
    g_lua.bindClassMemberFunction<Protocol>("getXteaKey", &Protocol::getXteaKey);
    g_lua.bindClassMemberFunction<Protocol>("generateXteaKey", &Protocol::generateXteaKey);
    g_lua.bindClassMemberFunction<Protocol>("enableXteaEncryption", &Protocol::enableXteaEncryption);
    g_lua.bindClassMemberFunction<Protocol>("enableChecksum", &Protocol::enableChecksum);
}

// Registered without naming Protocol as script base, so Protocol's names are not inherited: the
// Xtea and checksum calls do not exist on this class. Its send is also bound plainly, unlike
// Protocol's.
void registerProtocolHttpClass()
{
    g_lua.registerClass<ProtocolHttp>();
    g_lua.registerClassStaticFunction<ProtocolHttp>(
        "create", luabinder::bind_fun([] { return ProtocolHttpPtr(new ProtocolHttp); }));
    g_lua.bindClassMemberFunction<ProtocolHttp>("connect", &ProtocolHttp::connect);
    g_lua.bindClassMemberFunction<ProtocolHttp>("disconnect", &ProtocolHttp::disconnect);
    g_lua.bindClassMemberFunction<ProtocolHttp>("send", &ProtocolHttp::send);
    g_lua.bindClassMemberFunction<ProtocolHttp>("recv", &ProtocolHttp::recv);
}

void registerInputMessageClass()
{
    g_lua.registerClass<InputMessage>();
    g_lua.registerClassStaticFunction<InputMessage>(
        "create", luabinder::bind_fun([] { return InputMessagePtr(new InputMessage); }));
    g_lua.bindClassMemberFunction<InputMessage>("setBuffer", &InputMessage::setBuffer);
    g_lua.bindClassMemberFunction<InputMessage>("getBuffer", &InputMessage::getBuffer);
    g_lua.bindClassMemberFunction<InputMessage>("skipBytes", &InputMessage::skipBytes);
    g_lua.bindClassMemberFunction<InputMessage>("getU8", &InputMessage::getU8);
    g_lua.bindClassMemberFunction<InputMessage>("getU16", &InputMessage::getU16);
    g_lua.bindClassMemberFunction<InputMessage>("getU32", &InputMessage::getU32);
    // The U64 reads take the adapter, the narrower ones do not. A Lua number kept as a double
    // holds whole numbers exactly only up to 2^53, so 9007199254740993 would become
    // 9007199254740992; try any change to this line or to peekU64 with values above that.
    api::bindAdaptedMember<InputMessage>("getU64", &InputMessage::getU64);
    g_lua.bindClassMemberFunction<InputMessage>("getString", &InputMessage::getString);
    g_lua.bindClassMemberFunction<InputMessage>("peekU8", &InputMessage::peekU8);
    g_lua.bindClassMemberFunction<InputMessage>("peekU16", &InputMessage::peekU16);
    g_lua.bindClassMemberFunction<InputMessage>("peekU32", &InputMessage::peekU32);
    api::bindAdaptedMember<InputMessage>("peekU64", &InputMessage::peekU64);
    g_lua.bindClassMemberFunction<InputMessage>("decryptRsa", &InputMessage::decryptRsa);
    g_lua.bindClassMemberFunction<InputMessage>("getReadSize", &InputMessage::getReadSize);
    g_lua.bindClassMemberFunction<InputMessage>("getUnreadSize", &InputMessage::getUnreadSize);
    g_lua.bindClassMemberFunction<InputMessage>("getMessageSize", &InputMessage::getMessageSize);
    g_lua.bindClassMemberFunction<InputMessage>("eof", &InputMessage::eof);
}

void registerOutputMessageClass()
{
    g_lua.registerClass<OutputMessage>();
    g_lua.registerClassStaticFunction<OutputMessage>(
        "create", luabinder::bind_fun([] { return OutputMessagePtr(new OutputMessage); }));
    g_lua.bindClassMemberFunction<OutputMessage>("getBuffer", &OutputMessage::getBuffer);
    g_lua.bindClassMemberFunction<OutputMessage>("reset", &OutputMessage::reset);
    g_lua.bindClassMemberFunction<OutputMessage>("addU8", &OutputMessage::addU8);
    g_lua.bindClassMemberFunction<OutputMessage>("addU16", &OutputMessage::addU16);
    g_lua.bindClassMemberFunction<OutputMessage>("addU32", &OutputMessage::addU32);
    // The writing side of getU64. Both must agree on how a script holds the value, or a number
    // that was read and then written again would come out different.
    api::bindAdaptedMember<OutputMessage>("addU64", &OutputMessage::addU64);
    g_lua.bindClassMemberFunction<OutputMessage>("addString", &OutputMessage::addString);
    g_lua.bindClassMemberFunction<OutputMessage>("addPaddingBytes", &OutputMessage::addPaddingBytes);
    g_lua.bindClassMemberFunction<OutputMessage>("encryptRsa", &OutputMessage::encryptRsa);
    // Here the size and the write position can be set as well as read, whereas the input message
    // binds its sizes as queries only.
    g_lua.bindClassMemberFunction<OutputMessage>("getMessageSize", &OutputMessage::getMessageSize);
    g_lua.bindClassMemberFunction<OutputMessage>("setMessageSize", &OutputMessage::setMessageSize);
    g_lua.bindClassMemberFunction<OutputMessage>("getWritePos", &OutputMessage::getWritePos);
    g_lua.bindClassMemberFunction<OutputMessage>("setWritePos", &OutputMessage::setWritePos);
}
