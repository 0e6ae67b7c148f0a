#pragma once

#include "foundation/stdext/types.h"

#include <string>
#include <vector>

namespace stdext
{

// IPv4 addresses as 32-bit integers holding the four bytes in memory order, first octet first:
// 1.2.3.4 is 0x04030201.

// Dotted-decimal text of an address.
std::string ip_to_string(uint32 address);
// Throws boost::system::system_error when the text is not a dotted-decimal address.
uint32 string_to_ip(const std::string& text);
// The host addresses of the subnet in ascending order, leaving out those whose last octet is 0 or
// 255; prefixes from 32 on give the address itself. Prefixes below 16 are refused with an error
// logged and an empty list, so that no call builds billions of entries.
std::vector<uint32> listSubnetAddresses(uint32 address, uint8 prefixLength);

} // namespace stdext
