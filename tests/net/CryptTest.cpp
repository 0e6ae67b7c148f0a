/*
 * Tests Crypt: base64, XOR, digests, UUIDs, text protected for one machine and user, and raw RSA
 * blocks. The fixture points HOME at a scratch directory, sets the application's compact name and
 * supplies CPU and OS names through a hook, so that tests can vary what the protection depends on
 * and inspect the key file. A captured log is used to check warnings and refusals. Most RSA tests
 * share one key made by the openssl tool, which also serves as an independent check of the
 * results.
 */
#include "net/Crypt.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/math.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The spawned program gets the environment of the tests, including the HOME the fixture has set.
extern char** environ;

namespace
{

using testing::HasSubstr;
using testing::StartsWith;

const std::string CompactName = "Vorlan Client";

// Runs a program with exactly these arguments (no shell); its exit status, or -1.
int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The array points into the strings of args, which outlive the call; this null marks its end
    // for posix_spawnp.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and counts as -1, so a caller comparing with 0
    // sees a failure either way.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies the text OpenSSL allocates into a string and frees the original. A failed conversion
// gives an empty string, and freeing null does nothing.
std::string decimalOf(const BIGNUM* number)
{
    char* text = BN_bn2dec(number);
    std::string decimal = text ? text : "";
    OPENSSL_free(text);
    return decimal;
}

// One RSA key made by the openssl tool, as a PEM file and as the decimal parts scripts set.
struct ToolKey {
    // Holds the PEM file and the files exchanged with the tool, so it must live as long as tests
    // use the key.
    ScratchDir dir;
    std::string pem;
    std::string n, e, d, p, q;
};

// Makes the key on the first call and hands the same one to later callers, since generating it
// runs a process. If the lambda throws, the static stays uninitialised and the next call tries
// again.
const ToolKey& toolKey()
{
    static const std::unique_ptr<ToolKey> key = [] {
        auto made = std::make_unique<ToolKey>();
        made->pem = made->dir / "key.pem";
        if (run({"openssl", "genpkey", "-quiet", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-out",
                 made->pem}) != 0)
            throw std::runtime_error("openssl genpkey failed");
        std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(made->pem.c_str(), "r"), BIO_free);
        // Without the file no parse is tried, so one check of pkey covers both a missing and an
        // unreadable key.
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
            file ? PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
        if (!pkey) throw std::runtime_error("cannot read the tool's key");
        const std::pair<const char*, std::string*> parts[] = {{OSSL_PKEY_PARAM_RSA_N, &made->n},
                                                              {OSSL_PKEY_PARAM_RSA_E, &made->e},
                                                              {OSSL_PKEY_PARAM_RSA_D, &made->d},
                                                              {OSSL_PKEY_PARAM_RSA_FACTOR1, &made->p},
                                                              {OSSL_PKEY_PARAM_RSA_FACTOR2, &made->q}};
        for (const auto& [name, text] : parts) {
            // Given a null pointer, OpenSSL allocates the number itself, so it has to be freed
            // here once its text is taken.
            BIGNUM* value = nullptr;
            if (EVP_PKEY_get_bn_param(pkey.get(), name, &value) != 1) throw std::runtime_error("missing key part");
            *text = decimalOf(value);
            BN_free(value);
        }
        return made;
    }();
    return *key;
}

// Gives a number that is close but wrong, to spoil a key: "41" becomes "43". Adding two keeps an
// odd private exponent odd.
std::string plusTwo(const std::string& decimal)
{
    BIGNUM* number = nullptr;
    BN_dec2bn(&number, decimal.c_str());
    BN_add_word(number, 2);
    std::string result = decimalOf(number);
    BN_free(number);
    return result;
}

// A block below every 1024-bit modulus: its first byte is 0.
std::vector<uint8> sampleBlock(int size)
{
    // The vector starts zeroed and the loop begins at 1, so the first byte stays 0. The others
    // follow i * 37 + 11 modulo 256: byte 1 is 48, byte 7 is 270 - 256 = 14.
    std::vector<uint8> block(static_cast<std::size_t>(size));
    for (std::size_t i = 1; i < block.size(); ++i)
        block[i] = static_cast<uint8>(i * 37 + 11);
    return block;
}

std::string bytesText(const std::vector<uint8>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class CryptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before it is replaced. An unset HOME leaves m_oldHome empty, which tells TearDown
        // to unset it again.
        if (const char* home = std::getenv("HOME")) m_oldHome = home;
        setHome(m_home.path());
        g_appIdentity.setCompactName(CompactName);
        // The hook returns m_names as it stands at each call, so a test can change a name and see
        // the effect on a later operation.
        m_crypt.setMachineNamesHook([this] { return m_names; });
    }

    void TearDown() override
    {
        if (m_oldHome.empty())
            ::unsetenv("HOME");
        else
            setHome(m_oldHome);
    }

    static void setHome(const std::string& home) { ::setenv("HOME", home.c_str(), 1); }

    std::vector<std::string> lines() { return m_log.texts(); }

    std::string keyFile() const { return m_home / Crypt::KeyFileName; }

    void useToolKey(Crypt& crypt)
    {
        const ToolKey& key = toolKey();
        crypt.rsaSetPublicKey(key.n, key.e);
        crypt.rsaSetPrivateKey(key.p, key.q, key.d);
    }

    ScratchDir m_home;
    std::string m_oldHome;
    // Tests that change these names put the values back before they go on.
    Crypt::MachineNames m_names{"Test CPU 3000", "Linux"};
    Crypt m_crypt;
    LogCapture m_log;
};

struct Base64Case {
    std::string data;
    std::string text;
};

TEST_F(CryptTest, Base64FollowsTheStandardVectorsBothWays)
{
    // Lengths from 0 to 6 cover the three endings of the last group: one byte left gives two
    // padding signs, two bytes give one, a full group none.
    const Base64Case cases[] = {{"", ""},
                                {"f", "Zg=="},
                                {"fo", "Zm8="},
                                {"foo", "Zm9v"},
                                {"foob", "Zm9vYg=="},
                                {"fooba", "Zm9vYmE="},
                                {"foobar", "Zm9vYmFy"}};
    for (const Base64Case& c : cases) {
        EXPECT_EQ(m_crypt.base64Encode(c.data), c.text) << c.data;
        EXPECT_EQ(m_crypt.base64Decode(c.text), c.data) << c.text;
    }
}

TEST_F(CryptTest, Base64DecodingStopsAtTheFirstCharacterItCannotUse)
{
    // What was decoded before the stop is kept. Missing padding is accepted: "Zm9vYg" gives
    // "foob". A single leftover character carries 6 bits, less than a byte, so "Zm9vY" gives
    // "foo". In the last entry + and / stand for 62 and 63: the bits 111110 111110 111111 111111
    // regroup into FB EF FF.
    const Base64Case cases[] = {
        {"foo", "Zm9v=YmFy"},     {"foo", "Zm9v YmFy"}, {"foo", "Zm9v\xC3YmFy"}, {"foo", "Zm9v-_"},
        {"foob", "Zm9vYg"},       {"fooba", "Zm9vYmE"}, {"foo", "Zm9vY"},        {"", "="},
        {"\xFB\xEF\xFF", "++//"},
    };
    for (const Base64Case& c : cases)
        EXPECT_EQ(m_crypt.base64Decode(c.text), c.data) << c.text;
}

TEST_F(CryptTest, Base64CarriesEveryByteValue)
{
    std::string data;
    for (int i = 0; i < 256; ++i)
        data += static_cast<char>(i);
    EXPECT_EQ(m_crypt.base64Decode(m_crypt.base64Encode(data)), data);
}

TEST_F(CryptTest, XorRepeatsTheKeyOverTheData)
{
    // The letter a (0x61) with 1 and b (0x62) with 2 both give 0x60, the backquote. At c the key
    // starts again: 0x63 with 1 gives 0x62, which is b.
    EXPECT_EQ(m_crypt.xorCrypt("abcde", "\x01\x02"), "``bfd");
    EXPECT_EQ(m_crypt.xorCrypt("abcde", ""), "abcde");
}

struct DigestCase {
    // Points to the digest method, so one loop can run the four algorithms; the bool argument asks
    // for uppercase hex.
    std::string (Crypt::*digest)(const std::string&, bool) const;
    std::string text;
    std::string hex;
};

TEST_F(CryptTest, DigestsMatchKnownVectorsInEitherCase)
{
    const DigestCase cases[] = {
        {&Crypt::md5Encode, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {&Crypt::md5Encode, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {&Crypt::sha1Encode, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {&Crypt::sha1Encode, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {&Crypt::sha256Encode, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {&Crypt::sha256Encode, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {&Crypt::sha512Encode, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {&Crypt::sha512Encode, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const DigestCase& c : cases) {
        std::string upper = c.hex;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ((m_crypt.*c.digest)(c.text, false), c.hex);
        EXPECT_EQ((m_crypt.*c.digest)(c.text, true), upper);
    }
}

TEST_F(CryptTest, GenUuidGivesRandomVersion4Texts)
{
    const std::string uuid = m_crypt.genUUID();
    ASSERT_EQ(uuid.size(), 36u);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        // The 36 characters are 32 hex digits and 4 dashes, in groups of 8-4-4-4-12.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(uuid[i], '-') << i;
        else
            EXPECT_NE(std::string("0123456789abcdef").find(uuid[i]), std::string::npos) << uuid;
    }
    // Character 14 is the version digit. Character 19 carries the variant, whose top two bits are
    // 1 and 0, which leaves 8, 9, a or b.
    EXPECT_EQ(uuid[14], '4');
    EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
    EXPECT_NE(m_crypt.genUUID(), uuid);
}

TEST_F(CryptTest, MachineUuidTextIsStableAndRestoresInALaterRun)
{
    const std::string text = m_crypt.getMachineUUID();
    EXPECT_EQ(m_crypt.getMachineUUID(), text);

    // A second object with the same names, home and compact name plays the later run: it has made
    // no UUID yet, so the text has to bring it back.
    Crypt later;
    later.setMachineNamesHook([this] { return m_names; });
    EXPECT_TRUE(later.setMachineUUID(text));
    EXPECT_EQ(later.getMachineUUID(), text);
}

TEST_F(CryptTest, SetMachineUuidRefusesTextsItCannotUse)
{
    const std::string fromHere = m_crypt.getMachineUUID();
    // The text is protected under a key that depends on the CPU name, so the one made here belongs
    // to another machine once the name is put back.
    m_names.cpuName = "Other CPU";
    const std::string fromElsewhere = m_crypt.getMachineUUID();
    m_names.cpuName = "Test CPU 3000";

    Crypt later;
    later.setMachineNamesHook([this] { return m_names; });
    EXPECT_FALSE(later.setMachineUUID(""));
    EXPECT_FALSE(later.setMachineUUID("garbage"));
    EXPECT_FALSE(later.setMachineUUID(fromElsewhere));
    // This text is properly protected but holds 15 bytes where a UUID has 16, so its length is
    // what must get it refused.
    EXPECT_FALSE(later.setMachineUUID(later.encryptText(std::string(15, 'u'), false)));
    // Nothing was taken: a fresh machine UUID is made, not one of the refused ones.
    EXPECT_NE(later.getMachineUUID(), fromHere);
}

TEST_F(CryptTest, CryptKeyIsAFixedFunctionOfTheIdentity)
{
    // Stored texts depend on these bytes: they must not change between builds or platforms.
    setHome("/home/tester");
    // The false key leaves the machine UUID out: the same bytes are expected again after a UUID
    // has been set below.
    EXPECT_EQ(m_crypt.getCryptKey(false), "\xb5\xcf\x63\xf2");
    std::string uuid;
    for (int i = 0x10; i < 0x20; ++i)
        uuid += static_cast<char>(i);
    // The UUID travels under the key made without it, since that key is available before any UUID
    // is known.
    ASSERT_TRUE(m_crypt.setMachineUUID(m_crypt.encryptText(uuid, false)));
    EXPECT_EQ(m_crypt.getCryptKey(true), "\xec\x22\x2d\xc1");
    EXPECT_EQ(m_crypt.getCryptKey(false), "\xb5\xcf\x63\xf2");
}

TEST_F(CryptTest, ProtectedTextIsChecksumAndTextUnderTheCryptKey)
{
    const std::string text = m_crypt.encryptText("hello", false);
    // XOR is its own inverse, so applying the same key again lays open the checksum and the text.
    const std::string raw = m_crypt.xorCrypt(m_crypt.base64Decode(text), m_crypt.getCryptKey(false));
    // Nine bytes are four of checksum, lowest byte first, and the five of "hello".
    ASSERT_EQ(raw.size(), 9u);
    EXPECT_EQ(stdext::read_u32_le(reinterpret_cast<const uint8*>(raw.data())),
              stdext::adler32(reinterpret_cast<const uint8*>("hello"), 5));
    EXPECT_EQ(raw.substr(4), "hello");
    EXPECT_EQ(m_crypt.decryptText(text, false), "hello");

    std::string damaged = m_crypt.base64Decode(text);
    // Byte 6 is the third letter. XOR passes the flipped bit straight through, turning l (0x6C)
    // into m (0x6D), so the text no longer matches its checksum.
    damaged[6] = static_cast<char>(damaged[6] ^ 0x01);
    EXPECT_EQ(m_crypt.decryptText(m_crypt.base64Encode(damaged), false), "");
}

TEST_F(CryptTest, DecryptReturnsWhatEncryptProtected)
{
    // The explicit length of 5 keeps the third string from ending at its zero byte.
    const std::string texts[] = {"", "password", std::string("a\0b\xFF\x80", 5), std::string(5000, 'x')};
    for (const std::string& text : texts)
        EXPECT_EQ(m_crypt.decrypt(m_crypt.encrypt(text)), text) << text.size();
}

TEST_F(CryptTest, EncryptUsesAFreshNonceEachTime)
{
    const std::string first = m_crypt.encrypt("account");
    const std::string second = m_crypt.encrypt("account");
    EXPECT_NE(first, second);
    EXPECT_EQ(m_crypt.decrypt(first), "account");
    EXPECT_EQ(m_crypt.decrypt(second), "account");
}

TEST_F(CryptTest, TamperedTextDecryptsToEmpty)
{
    // The damage is done to the decoded bytes, so that each flip reaches the sealed data instead
    // of producing a character base64 refuses.
    const std::string sealed = m_crypt.base64Decode(m_crypt.encrypt("secret"));
    // Shows that decoding and encoding again does no harm by itself, so the empty results below
    // come from the damage.
    ASSERT_EQ(m_crypt.decrypt(m_crypt.base64Encode(sealed)), "secret");
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string damaged = sealed;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x04);
        EXPECT_EQ(m_crypt.decrypt(m_crypt.base64Encode(damaged)), "") << i;
    }
    EXPECT_EQ(m_crypt.decrypt(m_crypt.base64Encode(sealed.substr(0, sealed.size() - 1))), "");
}

TEST_F(CryptTest, ShortTextsDecryptToEmpty)
{
    // With a key file in place, the empty results come from the short input and not from a missing
    // key.
    m_crypt.encrypt("makes the key file");
    // Five base64 characters hold 3 whole bytes, fewer than the 4 of the checksum, so none of
    // these sizes can contain even an empty protected text.
    for (std::size_t size = 1; size <= 5; ++size) {
        EXPECT_EQ(m_crypt.decrypt(std::string("QUJDREVG").substr(0, size)), "") << size;
        EXPECT_EQ(m_crypt.decryptText(std::string("QUJDREVG").substr(0, size), false), "") << size;
    }
}

TEST_F(CryptTest, KeyFileIsMadeForItsOwnerOnly)
{
    // With no mask, the mode the file was created with shows as it is; a usual mask would strip
    // bits for others and could hide a mode that is too wide.
    const mode_t oldMask = ::umask(0);
    m_crypt.encrypt("text");
    ::umask(oldMask);

    struct stat status {
    };
    ASSERT_EQ(::stat(keyFile().c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The mask 07777 keeps the permission bits together with setuid, setgid and sticky, and drops
    // the file type.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_size, 32);
    // The temporary file it was written under is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_home.path()), std::filesystem::directory_iterator()),
              1);
}

TEST_F(CryptTest, DecryptWithoutKeyFileIsEmptyAndMakesNone)
{
    const std::string text = m_crypt.encrypt("text");
    std::filesystem::remove(keyFile());
    // A new key could not open the old text, so decrypt must give nothing back and leave the
    // directory alone.
    EXPECT_EQ(m_crypt.decrypt(text), "");
    EXPECT_FALSE(m_home.exists(Crypt::KeyFileName));
}

// One thing the protection depends on: change alters it and restore puts it back, so the same text
// can be tried in both states.
struct BindingCase {
    const char* what;
    std::function<void()> change;
    std::function<void()> restore;
};

TEST_F(CryptTest, TextIsBoundToKeyFileMachineUserAndMachineUuid)
{
    // The UUID is made first, so the text is bound to a value the last case can restore.
    m_crypt.getMachineUUID();
    const std::string text = m_crypt.encrypt("remembered");
    const std::string savedKey = m_home.read(Crypt::KeyFileName);
    // The other home holds a copy of the same key file, so that its case changes the directory's
    // path and nothing else.
    ScratchDir otherHome;
    otherHome.write(Crypt::KeyFileName, savedKey);
    ::chmod((otherHome / Crypt::KeyFileName).c_str(), 0600);
    const std::string machineUUID = m_crypt.getMachineUUID();
    // Makes a UUID of its own for the last case. m_crypt can take its text because names, home and
    // compact name are the same again by then.
    Crypt other;
    other.setMachineNamesHook([this] { return m_names; });

    const BindingCase cases[] = {
        {"CPU", [&] { m_names.cpuName = "Other CPU"; }, [&] { m_names.cpuName = "Test CPU 3000"; }},
        {"OS", [&] { m_names.osName = "Other"; }, [&] { m_names.osName = "Linux"; }},
        {"compact name", [&] { g_appIdentity.setCompactName("Other Client"); },
         [&] { g_appIdentity.setCompactName(CompactName); }},
        {"user directory", [&] { setHome(otherHome.path()); }, [&] { setHome(m_home.path()); }},
        {"key file",
         [&] {
             std::filesystem::remove(keyFile());
             m_crypt.encrypt("makes a new key file");
         },
         [&] {
             std::filesystem::remove(keyFile());
             m_home.write(Crypt::KeyFileName, savedKey);
             ::chmod(keyFile().c_str(), 0600);
         }},
        {"machine UUID", [&] { ASSERT_TRUE(m_crypt.setMachineUUID(other.getMachineUUID())); },
         [&] { ASSERT_TRUE(m_crypt.setMachineUUID(machineUUID)); }},
    };
    for (const BindingCase& c : cases) {
        c.change();
        EXPECT_EQ(m_crypt.decrypt(text), "") << c.what;
        c.restore();
        // Success after each restore shows that the change alone caused the empty result, and that
        // the next case starts from the same state.
        EXPECT_EQ(m_crypt.decrypt(text), "remembered") << c.what;
    }
}

TEST_F(CryptTest, KeyFileOpenToOthersIsClosedWithAWarning)
{
    const std::string text = m_crypt.encrypt("text");
    ::chmod(keyFile().c_str(), 0644);
    // The key is still used; its file's mode is tightened on the way, which the checks below look
    // at.
    EXPECT_EQ(m_crypt.decrypt(text), "text");

    struct stat status {
    };
    ASSERT_EQ(::stat(keyFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_THAT(lines(), testing::Contains("WARNING: Key file '" + keyFile() +
                                           "' was open to other users; only its owner can read it now"));
}

TEST_F(CryptTest, DamagedKeyFileIsRefusedAndKept)
{
    // One byte short of the 32 a key file holds.
    const std::string damaged(31, 'k');
    m_home.write(Crypt::KeyFileName, damaged);
    try {
        m_crypt.encrypt("text");
        FAIL() << "a damaged key file was used";
    } catch (const stdext::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Key file '" + keyFile() + "' is damaged");
    }
    // A new key in its place would lose the texts protected by the old one, so the file must keep
    // its bytes.
    EXPECT_EQ(m_home.read(Crypt::KeyFileName), damaged);
}

TEST_F(CryptTest, ProtectionNeedsTheMachineNames)
{
    // No hook is set on this object, so it has no names to derive a key from.
    Crypt unnamed;
    try {
        unnamed.getMachineUUID();
        FAIL() << "protected without the machine's names";
    } catch (const stdext::exception& e) {
        EXPECT_EQ(std::string(e.what()), "the machine's names are not known yet");
    }
    EXPECT_THROW(unnamed.encrypt("text"), stdext::exception);
}

TEST_F(CryptTest, RsaRoundTripsABlockStartingWithZero)
{
    useToolKey(m_crypt);
    ASSERT_EQ(m_crypt.rsaGetSize(), 128);
    // Taken as a number the block loses its leading zero, so decryption must fill its result up to
    // 128 bytes again for the comparison to hold.
    const std::vector<uint8> block = sampleBlock(128);
    // The unchecked pass has to come first, because the check adds to the key that both passes
    // share.
    for (const bool checked : {false, true}) {
        // The check adds the parameters that make private operations work modulo p and q.
        if (checked) {
            ASSERT_TRUE(m_crypt.rsaCheckKey());
        }
        std::vector<uint8> buffer = block;
        ASSERT_TRUE(m_crypt.rsaEncrypt(buffer.data(), 128));
        EXPECT_NE(buffer, block);
        ASSERT_TRUE(m_crypt.rsaDecrypt(buffer.data(), 128));
        EXPECT_EQ(buffer, block) << checked;
    }
}

TEST_F(CryptTest, RsaBlockAgreesWithTheOpensslToolWithoutPadding)
{
    useToolKey(m_crypt);
    const ToolKey& key = toolKey();
    const std::vector<uint8> block = sampleBlock(128);

    std::vector<uint8> encrypted = block;
    ASSERT_TRUE(m_crypt.rsaEncrypt(encrypted.data(), 128));
    // The tool first opens what Crypt encrypted; after that it encrypts the same block itself and
    // Crypt opens the result.
    key.dir.write("ours.bin", bytesText(encrypted));
    ASSERT_EQ(run({"openssl", "pkeyutl", "-decrypt", "-inkey", key.pem, "-pkeyopt", "rsa_padding_mode:none", "-in",
                   key.dir / "ours.bin", "-out", key.dir / "ours.out"}),
              0);
    EXPECT_EQ(key.dir.read("ours.out"), bytesText(block));

    key.dir.write("plain.bin", bytesText(block));
    ASSERT_EQ(run({"openssl", "pkeyutl", "-encrypt", "-inkey", key.pem, "-pkeyopt", "rsa_padding_mode:none", "-in",
                   key.dir / "plain.bin", "-out", key.dir / "theirs.bin"}),
              0);
    const std::string theirs = key.dir.read("theirs.bin");
    // Without padding RSA has no random part, so two implementations must produce identical bytes
    // for one block.
    ASSERT_EQ(theirs, bytesText(encrypted));
    std::vector<uint8> decrypted(theirs.begin(), theirs.end());
    ASSERT_TRUE(m_crypt.rsaDecrypt(decrypted.data(), 128));
    EXPECT_EQ(decrypted, block);
}

TEST_F(CryptTest, RsaRefusesBlocksThatDoNotFitTheModulus)
{
    useToolKey(m_crypt);
    // One byte longer than the modulus, so that the call with 129 stays within the buffer.
    std::vector<uint8> block = sampleBlock(129);
    const std::vector<uint8> original = block;
    EXPECT_FALSE(m_crypt.rsaEncrypt(block.data(), 127));
    EXPECT_FALSE(m_crypt.rsaEncrypt(block.data(), 129));
    EXPECT_FALSE(m_crypt.rsaDecrypt(block.data(), 127));
    EXPECT_EQ(block, original);

    // The length fits, but 128 bytes of 0xFF are 2^1024 - 1, the largest 1024-bit number, which is
    // not below the modulus.
    std::vector<uint8> tooLarge(128, 0xFF);
    EXPECT_FALSE(m_crypt.rsaEncrypt(tooLarge.data(), 128));
    EXPECT_EQ(tooLarge, std::vector<uint8>(128, 0xFF));
}

TEST_F(CryptTest, RsaRefusesOperationsWhosePartsAreMissing)
{
    std::vector<uint8> block = sampleBlock(128);
    // Without a key the size is 0, so a block of 0 bytes matches that size and has to be refused
    // for want of a key.
    EXPECT_EQ(m_crypt.rsaGetSize(), 0);
    EXPECT_FALSE(m_crypt.rsaEncrypt(block.data(), 0));

    // The public half is enough to encrypt. The decrypt below lacks the private exponent and must
    // leave the block as it is.
    m_crypt.rsaSetPublicKey(toolKey().n, toolKey().e);
    EXPECT_TRUE(m_crypt.rsaEncrypt(block.data(), 128));
    const std::vector<uint8> encrypted = block;
    EXPECT_FALSE(m_crypt.rsaDecrypt(block.data(), 128));
    EXPECT_EQ(block, encrypted);
}

TEST_F(CryptTest, RsaCheckKeyAcceptsAConsistentKeyAndReportsAFaultyOne)
{
    EXPECT_FALSE(m_crypt.rsaCheckKey());
    // Taking the lines also empties the log, so the checks below see just what is logged later.
    EXPECT_THAT(m_log.take(), testing::ElementsAre("ERROR: RSA check failed - key parts not set"));

    useToolKey(m_crypt);
    EXPECT_TRUE(m_crypt.rsaCheckKey());
    EXPECT_THAT(lines(), testing::IsEmpty());

    const ToolKey& key = toolKey();
    // With d + 2 the product d * e is off by 2 * e and no longer leaves the remainder 1 that ties
    // the two exponents together.
    m_crypt.rsaSetPrivateKey(key.p, key.q, plusTwo(key.d));
    EXPECT_FALSE(m_crypt.rsaCheckKey());
    const std::vector<std::string> logged = lines();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_THAT(logged[0], StartsWith("ERROR: RSA check failed - "));
    EXPECT_THAT(logged[0], HasSubstr("d e not congruent to 1"));
}

TEST_F(CryptTest, RsaGenerateKeyInstallsTheKeyAndLogsOnlyItsPublicParts)
{
    m_crypt.rsaGenerateKey(1024, 65537);
    const std::vector<std::string> logged = lines();
    // Three lines carry the size, the modulus and the public exponent, which leaves no line for a
    // private part.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], "1024 bits (128 bytes) RSA key generated");
    ASSERT_THAT(logged[1], StartsWith("n = "));
    EXPECT_EQ(logged[2], "e = 65537");
    EXPECT_EQ(m_crypt.rsaGetSize(), 128);
    EXPECT_TRUE(m_crypt.rsaCheckKey());

    // The logged modulus is the one in use: a block made with it opens with the installed key.
    Crypt publicOnly;
    publicOnly.rsaSetPublicKey(logged[1].substr(4), "65537");
    std::vector<uint8> block = sampleBlock(128);
    ASSERT_TRUE(publicOnly.rsaEncrypt(block.data(), 128));
    ASSERT_TRUE(m_crypt.rsaDecrypt(block.data(), 128));
    EXPECT_EQ(block, sampleBlock(128));
}

TEST_F(CryptTest, RsaGenerateKeyFailureKeepsTheKeyInUse)
{
    useToolKey(m_crypt);
    // The zero exponent is turned down with a message of Crypt's own; the 256-bit size is refused
    // with an error text from OpenSSL.
    m_crypt.rsaGenerateKey(1024, 0);
    m_crypt.rsaGenerateKey(256, 65537);
    const std::vector<std::string> logged = lines();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "ERROR: RSA key generation failed - the public exponent must be positive\nat:\n\t[C++]: "
                         "Crypt::rsaGenerateKey");
    EXPECT_THAT(logged[1], StartsWith("ERROR: RSA key generation failed - error:"));

    // The round trip works only if both failed attempts left the tool's key in place, public and
    // private half alike.
    std::vector<uint8> block = sampleBlock(128);
    ASSERT_TRUE(m_crypt.rsaEncrypt(block.data(), 128));
    ASSERT_TRUE(m_crypt.rsaDecrypt(block.data(), 128));
    EXPECT_EQ(block, sampleBlock(128));
}

TEST_F(CryptTest, RsaKeyPartsMustBeDecimalNumbers)
{
    const ToolKey& key = toolKey();
    m_crypt.rsaSetPublicKey(key.n, key.e);
    const char* refused[] = {"", "12x", "-5", " 7"};
    for (const char* text : refused) {
        m_crypt.rsaSetPublicKey(text, "65537");
        // The bad text takes the place of q while p and d are valid, so one bad part must spoil
        // the whole call.
        m_crypt.rsaSetPrivateKey(key.p, text, key.d);
    }
    const std::vector<std::string> logged = lines();
    // Four texts with two calls each give eight lines, public and private in turn.
    ASSERT_EQ(logged.size(), 8u);
    EXPECT_EQ(logged[0], "ERROR: RSA key parts must be decimal numbers\nat:\n\t[C++]: Crypt::rsaSetPublicKey");
    EXPECT_EQ(logged[1], "ERROR: RSA key parts must be decimal numbers\nat:\n\t[C++]: Crypt::rsaSetPrivateKey");

    // Neither part changed: the modulus is the old one and no private exponent was taken.
    std::vector<uint8> block = sampleBlock(128);
    EXPECT_EQ(m_crypt.rsaGetSize(), 128);
    EXPECT_TRUE(m_crypt.rsaEncrypt(block.data(), 128));
    EXPECT_FALSE(m_crypt.rsaDecrypt(block.data(), 128));
}

} // namespace
