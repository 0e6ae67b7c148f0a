/*
 * Converts IPv4 addresses between packed integers and text, and lists the hosts of a subnet. Every
 * conversion passes through a Boost.Asio address, with toAddress and fromAddress alone fixing the
 * byte order. The subnet listing counts in host order and packs each result back.
 */
#include "foundation/stdext/net.h"

#include "foundation/stdext/bytes.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/report.h"

// g++ 12 in C++20 needs <utility> ahead of Boost.Asio
#include <utility>

#include <boost/asio/ip/address_v4.hpp>

namespace stdext
{

namespace
{
constexpr uint8 ShortestSubnetPrefix = 16;

boost::asio::ip::address_v4 toAddress(uint32 address)
{
    boost::asio::ip::address_v4::bytes_type bytes;
    write_u32_le(bytes.data(), address);
    return boost::asio::ip::address_v4(bytes);
}

uint32 fromAddress(const boost::asio::ip::address_v4& address)
{
    return read_u32_le(address.to_bytes().data());
}
} // namespace

std::string ip_to_string(uint32 address)
{
    return toAddress(address).to_string();
}

uint32 string_to_ip(const std::string& text)
{
    return fromAddress(boost::asio::ip::make_address_v4(text));
}

std::vector<uint32> listSubnetAddresses(uint32 address, uint8 prefixLength)
{
    // Must come before the mask is computed: shifting a 32-bit value by 32 or more is undefined.
    if (prefixLength >= 32) return {address};
    if (prefixLength < ShortestSubnetPrefix) {
        // a script's mistake: the traceback shows which script asked
        report_error(stdext::format("prefix length %d is too short, the shortest allowed is %d",
                                    static_cast<int>(prefixLength), static_cast<int>(ShortestSubnetPrefix)),
                     __PRETTY_FUNCTION__);
        return {};
    }

    // host order: first octet most significant, so the host part is the low bits
    const uint32 hostMask = 0xFFFFFFFFu >> prefixLength;
    const uint32 base = toAddress(address).to_uint() & ~hostMask;
    std::vector<uint32> addresses;
    addresses.reserve(hostMask + 1);
    for (uint32 i = 0; i <= hostMask; ++i) {
        const uint32 candidate = base | i;
        const uint8 lastOctet = static_cast<uint8>(candidate);
        if (lastOctet != 0 && lastOctet != 255)
            addresses.push_back(fromAddress(boost::asio::ip::address_v4(candidate)));
    }
    return addresses;
}

} // namespace stdext
