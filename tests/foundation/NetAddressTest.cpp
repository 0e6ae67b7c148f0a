/*
 * Checks the conversion between dotted IPv4 text and 32-bit numbers in both directions, and the
 * listing of a subnet's addresses. The listing tests write their input and expected values as text
 * and convert them with string_to_ip or ip_to_string, so they hold only while the conversion tests
 * pass. The tested listings leave out addresses ending in 0 or 255 for prefixes from 16 to 31,
 * return the address itself from 32 on, and are empty with a logged error below 16.
 */
#include "foundation/stdext/net.h"

#include "support/CaseNames.h"
#include "support/LogCapture.h"

// g++ 12 in C++20 needs <utility> ahead of Boost.Asio
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Address {
    const char* text;
    uint32 value;
};

class NetAddressConversions : public testing::TestWithParam<Address>
{
};

TEST_P(NetAddressConversions, TextToAddress)
{
    EXPECT_EQ(stdext::string_to_ip(GetParam().text), GetParam().value);
}

TEST_P(NetAddressConversions, AddressToText)
{
    EXPECT_EQ(stdext::ip_to_string(GetParam().value), GetParam().text);
}

// First octet in the least significant byte.
INSTANTIATE_TEST_SUITE_P(NetAddress, NetAddressConversions,
                         testing::Values(Address{"1.2.3.4", 67305985u}, Address{"0.0.0.0", 0u},
                                         Address{"255.255.255.255", 0xFFFFFFFFu}, Address{"192.168.1.77", 0x4D01A8C0u},
                                         Address{"127.0.0.1", 0x0100007Fu}),
                         caseNamesBy([](const Address& a) { return a.text; }));

class NetAddressBadText : public testing::TestWithParam<std::string>
{
};

TEST_P(NetAddressBadText, IsRefusedAsAnInvalidArgument)
{
    // Catches by hand because the error code matters as well as the exception type.
    try {
        stdext::string_to_ip(GetParam());
        FAIL() << "no error for '" << GetParam() << "'";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code(), boost::asio::error::invalid_argument);
    }
}

INSTANTIATE_TEST_SUITE_P(NetAddress, NetAddressBadText,
                         testing::Values("abc", "", "1.2.3", "1.2.3.256", "1.2.3.4.5", " 1.2.3.4", "::1"),
                         numberedCaseNamesBy([](const std::string& text) { return text; }));

std::vector<uint32> addresses(std::initializer_list<const char*> texts)
{
    // Keeps the order of the texts, so comparing with the result checks the order of a listing
    // too.
    std::vector<uint32> values;
    for (const char* text : texts)
        values.push_back(stdext::string_to_ip(text));
    return values;
}

TEST(NetAddress, SubnetOf24ListsItsHostsInOrder)
{
    std::vector<uint32> hosts = stdext::listSubnetAddresses(stdext::string_to_ip("192.168.1.77"), 24);
    ASSERT_EQ(hosts.size(), 254u);
    for (uint32 i = 0; i < hosts.size(); ++i)
        EXPECT_EQ(stdext::ip_to_string(hosts[i]), "192.168.1." + std::to_string(i + 1));
}

TEST(NetAddress, SubnetOf30KeepsAllFourAddresses)
{
    // The two low bits are the host part: 77 rounds down to 76, and none of 76 to 79 ends in 0 or
    // 255.
    EXPECT_EQ(stdext::listSubnetAddresses(stdext::string_to_ip("192.168.1.77"), 30),
              addresses({"192.168.1.76", "192.168.1.77", "192.168.1.78", "192.168.1.79"}));
}

TEST(NetAddress, SubnetOf31DropsTheAddressEndingIn255)
{
    EXPECT_EQ(stdext::listSubnetAddresses(stdext::string_to_ip("10.0.3.255"), 31), addresses({"10.0.3.254"}));
}

TEST(NetAddress, WiderSubnetDropsEveryAddressEndingIn0Or255)
{
    std::vector<uint32> hosts = stdext::listSubnetAddresses(stdext::string_to_ip("10.0.1.5"), 23);
    ASSERT_EQ(hosts.size(), 508u);
    EXPECT_EQ(stdext::ip_to_string(hosts.front()), "10.0.0.1");
    EXPECT_EQ(stdext::ip_to_string(hosts[253]), "10.0.0.254");
    EXPECT_EQ(stdext::ip_to_string(hosts[254]), "10.0.1.1");
    EXPECT_EQ(stdext::ip_to_string(hosts.back()), "10.0.1.254");
}

TEST(NetAddress, ShortestAllowedPrefixListsAWholeSixteenBitRange)
{
    std::vector<uint32> hosts = stdext::listSubnetAddresses(stdext::string_to_ip("172.16.200.9"), 16);
    ASSERT_EQ(hosts.size(), 65536u - 2 * 256);
    EXPECT_EQ(stdext::ip_to_string(hosts.front()), "172.16.0.1");
    EXPECT_EQ(stdext::ip_to_string(hosts.back()), "172.16.255.254");
}

TEST(NetAddress, PrefixOf32OrMoreGivesTheAddressItself)
{
    // The address ends in 0 and is still listed, so the dropping rule does not apply here.
    for (uint8 prefix : {32, 33, 255})
        EXPECT_EQ(stdext::listSubnetAddresses(stdext::string_to_ip("10.1.2.0"), prefix), addresses({"10.1.2.0"}))
            << static_cast<int>(prefix);
}

TEST(NetAddress, PrefixShorterThan16IsRefusedWithAnError)
{
    const struct {
        uint8 prefix;
        const char* error;
    } cases[] = {
        {0,
         "ERROR: prefix length 0 is too short, the shortest allowed is 16\nat:\n\t[C++]: stdext::listSubnetAddresses"},
        {8,
         "ERROR: prefix length 8 is too short, the shortest allowed is 16\nat:\n\t[C++]: stdext::listSubnetAddresses"},
        {15,
         "ERROR: prefix length 15 is too short, the shortest allowed is 16\nat:\n\t[C++]: stdext::listSubnetAddresses"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_TRUE(stdext::listSubnetAddresses(stdext::string_to_ip("10.1.2.3"), c.prefix).empty());
        // Compares the whole list, so a second error would fail as well.
        EXPECT_EQ(log.texts(Fw::LogError), std::vector<std::string>{c.error});
    }
}

} // namespace
