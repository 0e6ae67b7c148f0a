#pragma once

#include "net/ConnectionOwner.h"
#include "net/InputMessage.h"
#include "net/OutputMessage.h"
#include "net/Xtea.h"

#include <string>
#include <vector>

class Protocol;
using ProtocolPtr = stdext::shared_object_ptr<Protocol>;

// Turns a connection into a stream of messages: each is a 16-bit size, then optionally the
// Adler-32 of what follows, then the body, optionally enciphered with XTEA behind its own 16-bit
// length. Scripts are told of the connection, of each message and of errors through events on the
// object; the game protocol overrides the events and send.
class Protocol : public ConnectionOwner
{
public:
    Protocol();

    // Scripts attach a connection their server accepted.
    void setConnection(const ConnectionPtr& connection) { attach(connection); }

    // Frames and queues the message, then resets it.
    virtual void send(const OutputMessagePtr& outputMessage);
    // Starts receiving one message; the next needs another call once it has been delivered. A
    // call while a receive is pending is refused with an error logged.
    virtual void recv();

    void setXteaKey(uint32 a, uint32 b, uint32 c, uint32 d);
    std::vector<int> getXteaKey() const;
    void generateXteaKey();

    // Neither can be turned off again.
    void enableChecksum() { m_checksumEnabled = true; }
    void enableXteaEncryption() { m_xteaEncryptionEnabled = true; }

    void xteaEncrypt(const OutputMessagePtr& outputMessage);
    bool xteaDecrypt(const InputMessagePtr& inputMessage);

protected:
    virtual void onRecv(const InputMessagePtr& inputMessage);

private:
    void internalRecvHeader(uint8* buffer, uint16 size);
    void internalRecvData(uint8* buffer, uint16 size);
    // A frame no sound peer sends ends the connection through the error path.
    void failConnection();

    xtea::Key m_xteaKey;
    bool m_checksumEnabled = false;
    bool m_xteaEncryptionEnabled = false;
    InputMessagePtr m_inputMessage;
};
