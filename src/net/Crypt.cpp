/*
 * Backs hashing, base64, text protection and RSA for the rest of the program, mostly through
 * OpenSSL. encrypt and decrypt seal texts under a key derived from a random key file and the
 * machine's identity, while encryptText and decryptText use a four-byte XOR key made from the same
 * identity and need no file. Both keys can also depend on the machine UUID, so the names hook and
 * then the UUID have to be in place before texts are written or read. The RSA side keeps the key
 * as separate numbers in m_rsa and builds a library key object from them for each operation. Bad
 * stored text gives an empty result, whereas trouble with the library or the key file on the text
 * side throws.
 */
#include "net/Crypt.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/base64.h"
#include "foundation/stdext/bytes.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/math.h"
#include "foundation/stdext/string.h"

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/nil_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

Crypt g_crypt;

void BignumDeleter::operator()(BIGNUM* number) const
{
    // The digits are wiped before the memory is released, because the same pointer type holds the
    // private RSA parts.
    BN_clear_free(number);
}

void PkeyDeleter::operator()(EVP_PKEY* key) const
{
    // Drops one reference. A context made from the key holds its own, so key and context may be
    // released in either order.
    EVP_PKEY_free(key);
}

namespace
{

// Serves as the length of the key file, of the derived key and of an AES-256 key alike. With
// another value, existing key files would be reported as damaged.
constexpr std::size_t KeySize = 32;
// The default nonce length of GCM, which is why the cipher set-up below passes no length for it.
constexpr std::size_t NonceSize = 12;
constexpr std::size_t TagSize = 16;
// Separates the key of stored texts from anything else a later version derives from the key file.
constexpr const char* TextKeyLabel = "stored text";

// These deleters let the functions below throw or return early at any step without leaking a
// library handle.
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;
struct ParamBuildDeleter {
    void operator()(OSSL_PARAM_BLD* build) const { OSSL_PARAM_BLD_free(build); }
};
struct ParamsDeleter {
    void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};
struct KdfDeleter {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxDeleter {
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};
struct BnCtxDeleter {
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};

// Key bytes, wiped when they go out of use.
struct SecretKey {
    uint8 bytes[KeySize] = {};
    SecretKey() = default;
    // A copy would be one more place that holds the key, so functions fill a SecretKey passed by
    // reference instead.
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    // A plain memset just before the end of an object's life may be dropped by the optimizer;
    // OPENSSL_cleanse is not.
    ~SecretKey() { OPENSSL_cleanse(bytes, sizeof(bytes)); }
};

// The text of the library's oldest queued error; the queue is left empty for the next operation.
std::string libraryError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    // Some failures queue nothing, and callers still need words for their message.
    if (code == 0) return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    return text;
}

// Reads errno, so it has to be called before anything else that can change it.
std::string systemError()
{
    return std::strerror(errno);
}

const uint8* bytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8*>(text.data());
}

// Lets the cipher write straight into a string's storage. The string must have its final size
// first, since resizing it may move the bytes.
uint8* bytesOf(std::string& text)
{
    return reinterpret_cast<uint8*>(text.data());
}

// The digest's length comes from the library and each byte becomes two digits, so SHA-256 gives 32
// bytes and 64 characters.
std::string hexDigest(const EVP_MD* type, const std::string& text, bool upperCase)
{
    uint8 digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, type, nullptr) != 1)
        throw stdext::exception("Unable to compute a digest - " + libraryError());
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xA7 is written as "A7".
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0F];
    }
    if (!upperCase) stdext::to_lower(hex);
    return hex;
}

boost::uuids::uuid randomUUID()
{
    boost::uuids::uuid uuid;
    if (RAND_bytes(uuid.data, sizeof(uuid.data)) != 1)
        throw stdext::exception("Unable to make a random UUID - " + libraryError());
    // version 4 (random) in the variant of RFC 4122
    uuid.data[6] = static_cast<uint8>((uuid.data[6] & 0x0F) | 0x40);
    // Sets the top two bits to 10, so 0xFF becomes 0xBF and the fourth group of the text starts
    // with 8, 9, a or b.
    uuid.data[8] = static_cast<uint8>((uuid.data[8] & 0x3F) | 0x80);
    return uuid;
}

// A 32-bit fold of the bytes with the golden-ratio constant, fixed so that keys derived from it
// are the same on every platform (the library's own hash is as wide as size_t).
uint32 uuidHash(const boost::uuids::uuid& uuid)
{
    constexpr uint32 golden = 0x9E3779B9;
    uint32 hash = 0;
    // Each step mixes in the hash so far, so the order of the bytes matters. The sums wrap at 32
    // bits: a first byte of 1 gives 0x9E3779BA, which then feeds the shifts for the second byte.
    for (const uint8 byte : uuid)
        hash ^= byte + golden + (hash << 6) + (hash >> 2);
    return hash;
}

// Null unless the whole text is a decimal number.
BignumPtr parseDecimal(const std::string& text)
{
    // BN_dec2bn would accept a leading minus sign and stop quietly at the first other character,
    // reading "12a" as 12. The length limit keeps the cast to int below exact.
    if (text.empty() || text.size() > INT_MAX / 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return nullptr;
    // Starting from null makes BN_dec2bn allocate the number, which then belongs to this function.
    BIGNUM* number = nullptr;
    if (BN_dec2bn(&number, text.c_str()) != static_cast<int>(text.size())) {
        BN_clear_free(number);
        // Otherwise a later, unrelated failure would be reported with this error's text.
        ERR_clear_error();
        return nullptr;
    }
    return BignumPtr(number);
}

std::string toDecimal(const BIGNUM* number)
{
    char* text = BN_bn2dec(number);
    if (!text) throw stdext::exception("Unable to write a number - " + libraryError());
    std::string decimal = text;
    // The text was allocated by the library and has to go back through its own free function.
    OPENSSL_free(text);
    return decimal;
}

// The cipher calls take their lengths as int, so a longer text is refused here rather than cut by
// the cast.
int cipherLength(std::size_t size)
{
    if (size > INT_MAX) throw stdext::exception("text too long to encrypt");
    return static_cast<int>(size);
}

// The identity a text key is bound to, each piece with its length so that no two identities
// give the same bytes.
std::string bindingInfo(const boost::uuids::uuid& keyNamespace, const std::array<std::string, 4>& identity)
{
    std::string info = TextKeyLabel;
    info.append(keyNamespace.begin(), keyNamespace.end());
    // Without the lengths the pieces "ab", "c" and "a", "bc" would both give "abc". The label and
    // the UUID need none, as their sizes are fixed. Any change to this layout changes the key, and
    // texts already stored would no longer open.
    for (const std::string& piece : identity) {
        uint8 length[4];
        stdext::write_u32_le(length, static_cast<uint32>(piece.size()));
        info.append(reinterpret_cast<const char*>(length), sizeof(length));
        info += piece;
    }
    return info;
}

// Owns one descriptor. A negative one from a failed open is accepted and not closed, so callers
// can test get() after construction.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    // For writes, whose last error may only show when the file is closed.
    bool close()
    {
        const int fd = m_fd;
        // Forgotten before closing, even if that fails: the destructor would otherwise close the
        // number again when it may already belong to another file.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// False when the file does not exist; any other trouble throws.
bool readKeyFile(const std::string& path, SecretKey& key)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        // Only a missing file may lead to a new key. Treating a refused open the same way would
        // hide a key that still exists.
        if (errno == ENOENT) return false;
        throw stdext::exception(stdext::format("Unable to open key file '%s': %s", path, systemError()));
    }
    struct stat status {
    };
    if (::fstat(file.get(), &status) != 0)
        throw stdext::exception(stdext::format("Unable to examine key file '%s': %s", path, systemError()));
    // Never replaced: whatever was protected with it would be lost.
    if (!S_ISREG(status.st_mode) || status.st_size != static_cast<off_t>(KeySize))
        throw stdext::exception(stdext::format("Key file '%s' is damaged", path));
    // Any permission bit for group or others counts: 0644 is narrowed to 0600, while 0400 is left
    // as it is.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0)
            throw stdext::exception(stdext::format("Unable to protect key file '%s': %s", path, systemError()));
        g_logger.warning(stdext::format("Key file '%s' was open to other users; only its owner can read it now", path));
    }
    std::size_t done = 0;
    while (done < KeySize) {
        // A read may deliver fewer bytes than asked for, so it goes on from where the last one
        // stopped, and an interrupted one is repeated. Zero means the file ended early; errno says
        // nothing then, hence the fixed text below.
        const ssize_t count = ::read(file.get(), key.bytes + done, KeySize - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0)
            throw stdext::exception(stdext::format("Unable to read key file '%s': %s", path,
                                                   count < 0 ? systemError() : std::string("file shrank")));
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Writes a new random key under a temporary name and links it into place, so that no reader
// ever sees a part of it; false when another process created the file first.
bool createKeyFile(const std::string& path, SecretKey& key)
{
    // The key is filled before any file exists. When this function returns false, these bytes
    // reached no key file and the caller must read the other process's key over them.
    if (RAND_bytes(key.bytes, KeySize) != 1) throw stdext::exception("Unable to make a random key - " + libraryError());
    // Placed beside the final path because a hard link cannot cross file systems. mkostemp
    // replaces the X's in this string, so afterwards it holds the real name for link and unlink.
    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0)
        throw stdext::exception(stdext::format("Unable to create key file '%s': %s", path, systemError()));
    std::size_t done = 0;
    // Exactly owner read and write, whatever the umask.
    bool written = ::fchmod(file.get(), S_IRUSR | S_IWUSR) == 0;
    while (written && done < KeySize) {
        const ssize_t count = ::write(file.get(), key.bytes + done, KeySize - done);
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) done += static_cast<std::size_t>(count);
    }
    // The bytes are forced to disk before the file gets its final name, so that a crash does not
    // leave that name on an empty or partial key.
    written = written && ::fsync(file.get()) == 0;
    // close comes first in the expression so that it runs even after a failed write.
    written = file.close() && written;
    // link fails with EEXIST if the path is taken, where rename would replace a key that another
    // process may already have used.
    const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
    // Saved before unlink can overwrite it.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (linked) return true;
    // EEXIST means a lost race only if link was really tried, hence the test of written.
    if (written && error == EEXIST) return false;
    throw stdext::exception(stdext::format("Unable to create key file '%s': %s", path, std::strerror(error)));
}

// The key of stored texts for that identity; false when there is no key file yet and create is false.
bool loadTextKey(std::string info, bool create, SecretKey& key)
{
    const std::string path = g_resources.getUserDir() + Crypt::KeyFileName;
    SecretKey fileKey;
    if (!readKeyFile(path, fileKey)) {
        if (!create) return false;
        // If another process wins the race to create the file, its key is read instead, so both
        // end up with the same one. Only a file that disappears again in between gets to the
        // throw.
        if (!createKeyFile(path, fileKey) && !readKeyFile(path, fileKey))
            throw stdext::exception(stdext::format("Key file '%s' vanished while it was made", path));
    }

    const std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    const std::unique_ptr<EVP_KDF_CTX, KdfCtxDeleter> context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    char digest[] = "SHA256";
    // The parameters point at digest, fileKey and info without copying them, so all three must
    // outlive the derivation. That they are not const pointers is also why info is taken by value.
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, fileKey.bytes, KeySize),
                                 OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
                                 OSSL_PARAM_construct_end()};
    // A failed fetch leaves the context null as well, so this one test covers each step.
    if (!context || EVP_KDF_derive(context.get(), key.bytes, KeySize, params) != 1)
        throw stdext::exception("Unable to derive the key of stored texts - " + libraryError());
    return true;
}

// Nonce, cipher text and tag.
std::string sealText(const SecretKey& key, const std::string& text)
{
    const int size = cipherLength(text.size());
    // For a text of 5 bytes this is 33 bytes: the nonce at 0 to 11, the cipher text at 12 to 16
    // and the tag at 17 to 32.
    std::string sealed(NonceSize + text.size() + TagSize, '\0');
    uint8* nonce = bytesOf(sealed);
    uint8* body = nonce + NonceSize;
    uint8* tag = body + text.size();
    // GCM must not use a nonce twice under one key. A fresh one for each text also makes equal
    // texts encrypt differently.
    if (RAND_bytes(nonce, NonceSize) != 1) throw stdext::exception("Unable to make a nonce - " + libraryError());
    const CipherCtxPtr context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The cipher text is as long as the text, so the body needs no spare room. The tag exists only
    // after the final call, which fixes the order of these steps.
    if (!context || EVP_EncryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.bytes, nonce, nullptr) != 1 ||
        EVP_EncryptUpdate(context.get(), body, &length, bytesOf(text), size) != 1 ||
        EVP_EncryptFinal_ex(context.get(), body + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag) != 1)
        throw stdext::exception("Unable to encrypt a text - " + libraryError());
    return sealed;
}

// The empty text unless the sealed bytes were made under this key.
std::string openText(const SecretKey& key, std::string sealed)
{
    // The caller has to ensure at least 28 bytes, or this subtraction wraps around. Exactly 28
    // bytes hold an empty text.
    const std::size_t bodySize = sealed.size() - NonceSize - TagSize;
    const int size = cipherLength(bodySize);
    uint8* nonce = bytesOf(sealed);
    uint8* body = nonce + NonceSize;
    uint8* tag = body + bodySize;
    std::string text(bodySize, '\0');
    const CipherCtxPtr context(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!context || EVP_DecryptInit_ex2(context.get(), EVP_aes_256_gcm(), key.bytes, nonce, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag) != 1 ||
        EVP_DecryptUpdate(context.get(), bytesOf(text), &length, body, size) != 1)
        throw stdext::exception("Unable to decrypt a text - " + libraryError());
    // The tag is checked only here, so the text decrypted so far is unproven until now. Another
    // key or a changed byte fails the check, and the text is wiped rather than returned.
    if (EVP_DecryptFinal_ex(context.get(), bytesOf(text) + length, &length) != 1) {
        ERR_clear_error();
        OPENSSL_cleanse(text.data(), text.size());
        // A sealed empty text opens to the same result, so callers cannot tell the two apart.
        return {};
    }
    return text;
}

} // namespace

Crypt::Crypt() = default;
Crypt::~Crypt() = default;

void Crypt::setMachineNamesHook(const MachineNamesHook& hook)
{
    // The hook is called anew whenever a text key is made. Until it is set, the text functions
    // that reach machineIdentity throw.
    m_machineNamesHook = hook;
}

std::string Crypt::base64Encode(const std::string& data) const
{
    return stdext::base64_encode(data);
}

std::string Crypt::base64Decode(const std::string& text) const
{
    return stdext::base64_decode(text);
}

std::string Crypt::xorCrypt(const std::string& data, const std::string& key) const
{
    std::string result = data;
    // An empty key would make the modulo below divide by zero; the data is returned unchanged.
    if (key.empty()) return result;
    // The key repeats, so with four key bytes the fifth data byte meets the first key byte again.
    // Applying the same key twice restores the data, which is why decryptText calls this too.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(result[i] ^ key[i % key.size()]);
    return result;
}

std::string Crypt::md5Encode(const std::string& text, bool upperCase) const
{
    return hexDigest(EVP_md5(), text, upperCase);
}

std::string Crypt::sha1Encode(const std::string& text, bool upperCase) const
{
    return hexDigest(EVP_sha1(), text, upperCase);
}

std::string Crypt::sha256Encode(const std::string& text, bool upperCase) const
{
    return hexDigest(EVP_sha256(), text, upperCase);
}

std::string Crypt::sha512Encode(const std::string& text, bool upperCase) const
{
    return hexDigest(EVP_sha512(), text, upperCase);
}

std::string Crypt::genUUID() const
{
    return boost::uuids::to_string(randomUUID());
}

std::string Crypt::getMachineUUID()
{
    // Made on first use and kept only in memory. The returned text has to be stored and given to
    // setMachineUUID in the next run, or a different UUID is made then.
    if (m_machineUUID.is_nil()) m_machineUUID = randomUUID();
    // The key must not depend on the UUID here: setMachineUUID has to read this text before the
    // UUID is known.
    return encryptText(std::string(m_machineUUID.begin(), m_machineUUID.end()), false);
}

bool Crypt::setMachineUUID(const std::string& text)
{
    if (text.empty()) return false;
    const std::string bytes = decryptText(text, false);
    // decryptText answers a failed checksum with an empty text, so this test catches that as well
    // as a wrong length, and the present UUID stays.
    if (bytes.size() != m_machineUUID.size()) return false;
    std::copy(bytes.begin(), bytes.end(), m_machineUUID.begin());
    return true;
}

std::string Crypt::encrypt(const std::string& text)
{
    SecretKey key;
    // The key depends on the UUID held at this moment, so a text sealed under one UUID does not
    // open under another. The result can be ignored: with create set, loadTextKey returns true or
    // throws.
    loadTextKey(bindingInfo(keyNamespace(true), machineIdentity()), true, key);
    return base64Encode(sealText(key, text));
}

std::string Crypt::decrypt(const std::string& text)
{
    std::string sealed = base64Decode(text);
    // Too short to hold a nonce and a tag; openText relies on this test.
    if (sealed.size() < NonceSize + TagSize) return {};
    SecretKey key;
    // Without a key file nothing can have been protected here.
    if (!loadTextKey(bindingInfo(keyNamespace(true), machineIdentity()), false, key)) return {};
    return openText(key, std::move(sealed));
}

void Crypt::rsaSetPublicKey(const std::string& n, const std::string& e)
{
    // Both parts are parsed before m_rsa is touched, so a bad one leaves the present key whole.
    // The private parts are not affected, and the two halves may be set in either order.
    BignumPtr newN = parseDecimal(n);
    BignumPtr newE = parseDecimal(e);
    // The texts are not repeated: key parts stay out of the log.
    if (!newN || !newE) {
        g_logger.logWithTraceback(Fw::LogError, "RSA key parts must be decimal numbers", __PRETTY_FUNCTION__);
        return;
    }
    m_rsa.n = std::move(newN);
    m_rsa.e = std::move(newE);
}

void Crypt::rsaSetPrivateKey(const std::string& p, const std::string& q, const std::string& d)
{
    BignumPtr newP = parseDecimal(p);
    BignumPtr newQ = parseDecimal(q);
    BignumPtr newD = parseDecimal(d);
    if (!newP || !newQ || !newD) {
        g_logger.logWithTraceback(Fw::LogError, "RSA key parts must be decimal numbers", __PRETTY_FUNCTION__);
        return;
    }
    m_rsa.p = std::move(newP);
    m_rsa.q = std::move(newQ);
    m_rsa.d = std::move(newD);
    // These three were derived from the previous p, q and d. While they are unset makeKey leaves
    // them out, until rsaCheckKey computes them again.
    m_rsa.dP.reset();
    m_rsa.dQ.reset();
    m_rsa.qInv.reset();
}

// Besides checking the key, a successful call stores the derived numbers that makeKey passes on.
bool Crypt::rsaCheckKey()
{
    const auto fail = [](const std::string& reason) {
        g_logger.error("RSA check failed - " + reason);
        return false;
    };
    if (!m_rsa.n || !m_rsa.e || !m_rsa.d || !m_rsa.p || !m_rsa.q) return fail("key parts not set");
    const PkeyPtr key = makeKey(true);
    const PkeyCtxPtr context(key ? EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr) : nullptr);
    if (!context || EVP_PKEY_check(context.get()) != 1) return fail(libraryError());

    // The parameters of PKCS #1 that let private operations work modulo p and q.
    const std::unique_ptr<BN_CTX, BnCtxDeleter> bn(BN_CTX_new());
    // Copies, because the subtraction below works in place and would change the key itself.
    BignumPtr pMinus1(BN_dup(m_rsa.p.get()));
    BignumPtr qMinus1(BN_dup(m_rsa.q.get()));
    BignumPtr dP(BN_new());
    BignumPtr dQ(BN_new());
    BignumPtr qInv(BN_new());
    // With p = 61, q = 53 and d = 2753 this gives dP = 2753 mod 60 = 53, dQ = 2753 mod 52 = 49 and
    // qInv = 38, since 53 * 38 = 2014 leaves 1 modulo 61.
    if (!bn || !pMinus1 || !qMinus1 || !dP || !dQ || !qInv || !BN_sub_word(pMinus1.get(), 1) ||
        !BN_sub_word(qMinus1.get(), 1) || !BN_mod(dP.get(), m_rsa.d.get(), pMinus1.get(), bn.get()) ||
        !BN_mod(dQ.get(), m_rsa.d.get(), qMinus1.get(), bn.get()) ||
        !BN_mod_inverse(qInv.get(), m_rsa.q.get(), m_rsa.p.get(), bn.get()))
        return fail(libraryError());
    // Stored only once all three are computed, so that a failure leaves no mixture of old and new
    // values.
    m_rsa.dP = std::move(dP);
    m_rsa.dQ = std::move(dQ);
    m_rsa.qInv = std::move(qInv);
    return true;
}

void Crypt::rsaGenerateKey(int bits, int e)
{
    const auto fail = [](const std::string& reason) {
        g_logger.logWithTraceback(Fw::LogError, "RSA key generation failed - " + reason, __PRETTY_FUNCTION__);
    };
    // The cast to an unsigned word below would turn a negative exponent into a huge positive one.
    if (e <= 0) return fail("the public exponent must be positive");
    const PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    const BignumPtr exponent(BN_new());
    EVP_PKEY* generated = nullptr;
    const bool made = context && exponent && BN_set_word(exponent.get(), static_cast<BN_ULONG>(e)) &&
                      EVP_PKEY_keygen_init(context.get()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits) == 1 &&
                      EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) == 1 &&
                      EVP_PKEY_keygen(context.get(), &generated) == 1;
    // Takes ownership before the result is tested, so the key is freed on the failing path too.
    const PkeyPtr key(generated);
    if (!made) return fail(libraryError());

    // Filled apart from m_rsa, so that a failure halfway leaves the key in use as it was.
    RsaParts parts;
    const std::pair<const char*, BignumPtr*> names[] = {
        {OSSL_PKEY_PARAM_RSA_N, &parts.n},          {OSSL_PKEY_PARAM_RSA_E, &parts.e},
        {OSSL_PKEY_PARAM_RSA_D, &parts.d},          {OSSL_PKEY_PARAM_RSA_FACTOR1, &parts.p},
        {OSSL_PKEY_PARAM_RSA_FACTOR2, &parts.q},    {OSSL_PKEY_PARAM_RSA_EXPONENT1, &parts.dP},
        {OSSL_PKEY_PARAM_RSA_EXPONENT2, &parts.dQ}, {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, &parts.qInv},
    };
    for (const auto& [name, part] : names) {
        // A null pointer makes the library allocate the number; part then owns it.
        BIGNUM* value = nullptr;
        if (EVP_PKEY_get_bn_param(key.get(), name, &value) != 1) return fail(libraryError());
        part->reset(value);
    }
    m_rsa = std::move(parts);

    g_logger.info(stdext::format("%d bits (%d bytes) RSA key generated", bits, bits / 8));
    // Only the public parts are logged.
    g_logger.info("n = " + toDecimal(m_rsa.n.get()));
    g_logger.info("e = " + toDecimal(m_rsa.e.get()));
}

int Crypt::rsaGetSize() const
{
    // The bytes needed for the modulus, rounded up: 1024 bits give 128. Without a key the answer
    // is 0, which rsaTransform refuses.
    return m_rsa.n ? BN_num_bytes(m_rsa.n.get()) : 0;
}

bool Crypt::rsaEncrypt(uint8* buffer, int size)
{
    // Works in place on one block of exactly rsaGetSize() bytes, and needs only n and e.
    return rsaTransform(buffer, size, true);
}

bool Crypt::rsaDecrypt(uint8* buffer, int size)
{
    // Needs the private exponent as well; without it makeKey gives no key and the buffer stays
    // unchanged.
    return rsaTransform(buffer, size, false);
}

std::string Crypt::getCryptKey(bool useMachineUUID)
{
    std::string name;
    for (const std::string& piece : machineIdentity())
        name += piece;
    // The joined identity is hashed into a UUID within the chosen namespace, and that is folded to
    // four bytes. The same names in the same namespace therefore give the same key in each run.
    const boost::uuids::uuid u = boost::uuids::name_generator_sha1(keyNamespace(useMachineUUID))(name);
    uint8 key[4];
    // A fixed byte order keeps the key the same on every platform.
    stdext::write_u32_le(key, uuidHash(u));
    return std::string(reinterpret_cast<const char*>(key), sizeof(key));
}

std::string Crypt::encryptText(const std::string& text, bool useMachineUUID)
{
    // The checksum goes in front of the text and is XORed along with it. For "abc" Adler-32 is
    // 0x024D0127, so the plain bytes start 27 01 4D 02 and are seven in all, or 12 characters in
    // base64.
    uint8 checksum[4];
    stdext::write_u32_le(checksum, stdext::adler32(bytesOf(text), static_cast<uint32>(text.size())));
    std::string plain(reinterpret_cast<const char*>(checksum), sizeof(checksum));
    plain += text;
    return base64Encode(xorCrypt(plain, getCryptKey(useMachineUUID)));
}

std::string Crypt::decryptText(const std::string& text, bool useMachineUUID)
{
    const std::string raw = xorCrypt(base64Decode(text), getCryptKey(useMachineUUID));
    // Fewer than four bytes cannot hold the checksum that is read next.
    if (raw.size() < 4) return {};
    const uint32 checksum = stdext::read_u32_le(bytesOf(raw));
    std::string body = raw.substr(4);
    // A wrong key garbles text and checksum alike, so they no longer match. The empty result is
    // also what an encrypted empty text gives.
    if (stdext::adler32(bytesOf(body), static_cast<uint32>(body.size())) != checksum) return {};
    return body;
}

std::array<std::string, 4> Crypt::machineIdentity()
{
    // Going on without the names would give a key that does not fit texts written with them.
    if (!m_machineNamesHook) throw stdext::exception("the machine's names are not known yet");
    const MachineNames names = m_machineNamesHook();
    // The order of the four pieces is part of both kinds of key. So is the user directory: once it
    // moves, texts written earlier no longer open.
    return {g_appIdentity.getCompactName(), names.cpuName, names.osName, g_resources.getUserDir()};
}

boost::uuids::uuid Crypt::keyNamespace(bool useMachineUUID) const
{
    // The nil namespace ties a key to the names alone, which works before the UUID is known.
    return useMachineUUID ? m_machineUUID : boost::uuids::nil_uuid();
}

PkeyPtr Crypt::makeKey(bool withPrivate) const
{
    // Null tells the callers that parts are missing; they then make no context and report failure.
    if (!m_rsa.n || !m_rsa.e || (withPrivate && !m_rsa.d)) return nullptr;
    const std::unique_ptr<OSSL_PARAM_BLD, ParamBuildDeleter> build(OSSL_PARAM_BLD_new());
    if (!build) return nullptr;
    std::vector<std::pair<const char*, const BIGNUM*>> parts = {{OSSL_PKEY_PARAM_RSA_N, m_rsa.n.get()},
                                                                {OSSL_PKEY_PARAM_RSA_E, m_rsa.e.get()}};
    if (withPrivate) {
        parts.emplace_back(OSSL_PKEY_PARAM_RSA_D, m_rsa.d.get());
        // The factors go in only as a pair, and the derived numbers only with them and all three
        // together. A key with just n, e and d is still passed on without them.
        if (m_rsa.p && m_rsa.q) {
            parts.emplace_back(OSSL_PKEY_PARAM_RSA_FACTOR1, m_rsa.p.get());
            parts.emplace_back(OSSL_PKEY_PARAM_RSA_FACTOR2, m_rsa.q.get());
            if (m_rsa.dP && m_rsa.dQ && m_rsa.qInv) {
                parts.emplace_back(OSSL_PKEY_PARAM_RSA_EXPONENT1, m_rsa.dP.get());
                parts.emplace_back(OSSL_PKEY_PARAM_RSA_EXPONENT2, m_rsa.dQ.get());
                parts.emplace_back(OSSL_PKEY_PARAM_RSA_COEFFICIENT1, m_rsa.qInv.get());
            }
        }
    }
    // The builder refers to the numbers until OSSL_PARAM_BLD_to_param copies them; m_rsa owns them
    // throughout.
    for (const auto& [name, value] : parts)
        if (OSSL_PARAM_BLD_push_BN(build.get(), name, value) != 1) return nullptr;
    const std::unique_ptr<OSSL_PARAM, ParamsDeleter> params(OSSL_PARAM_BLD_to_param(build.get()));
    const PkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, withPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return PkeyPtr(key);
}

bool Crypt::rsaTransform(uint8* buffer, int size, bool encrypt)
{
    // Without padding a block must be exactly as long as the modulus. The test for zero also
    // covers the case of no key.
    if (size <= 0 || size != rsaGetSize()) return false;
    const PkeyPtr key = makeKey(!encrypt);
    const PkeyCtxPtr context(key ? EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr) : nullptr);
    // A separate buffer, so that the caller's block is replaced only after complete success.
    std::vector<uint8> result(static_cast<std::size_t>(size));
    std::size_t resultSize = result.size();
    const bool done =
        context && (encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get())) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) == 1 &&
        (encrypt ? EVP_PKEY_encrypt(context.get(), result.data(), &resultSize, buffer, result.size())
                 : EVP_PKEY_decrypt(context.get(), result.data(), &resultSize, buffer, result.size())) == 1 &&
        resultSize == result.size();
    if (done) std::copy(result.begin(), result.end(), buffer);
    // After a decryption this holds the plain block, so it is wiped whether or not the operation
    // succeeded.
    OPENSSL_cleanse(result.data(), result.size());
    // A refused block is answered by the result; nothing of it stays queued for a later message.
    ERR_clear_error();
    return done;
}
