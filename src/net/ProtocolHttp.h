#pragma once

#include "net/ConnectionOwner.h"

#include <string>

class ProtocolHttp;
using ProtocolHttpPtr = stdext::shared_object_ptr<ProtocolHttp>;

// Raw text over TCP for scripts: the text goes out exactly as written, and the answer comes back
// block by block, each block ending with the first empty line ("\r\n\r\n") after the previous one.
// No framing, no parsing.
class ProtocolHttp : public ConnectionOwner
{
public:
    void send(const std::string& message);
    void recv();

private:
    void onRecv(uint8* buffer, uint16 size);
};
