#pragma once

#include "foundation/stdext/types.h"

#include <boost/uuid/uuid.hpp>

#include <openssl/types.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

// Frees a part of an RSA key, wiping it first: most parts are secrets.
struct BignumDeleter {
    void operator()(BIGNUM* number) const;
};
using BignumPtr = std::unique_ptr<BIGNUM, BignumDeleter>;
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const;
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// The program's cryptography: one RSA key without padding (the login block), digests as hex text,
// base64, UUIDs, and the protection of texts that scripts store on this machine.
class Crypt
{
public:
    // What the platform services say of this machine; part of the identity stored texts are bound to.
    struct MachineNames {
        std::string cpuName;
        std::string osName;
    };
    // Installed by the application, which sees the platform services; this library does not.
    using MachineNamesHook = std::function<MachineNames()>;

    // Name of the file in the user directory that holds the key of protected texts.
    static constexpr const char* KeyFileName = ".quorvane-crypt.key";

    Crypt();
    ~Crypt();
    Crypt(const Crypt&) = delete;
    Crypt& operator=(const Crypt&) = delete;

    void setMachineNamesHook(const MachineNamesHook& hook);

    std::string base64Encode(const std::string& data) const;
    // Stops without an error at the end, the first "=" or the first byte outside the alphabet.
    std::string base64Decode(const std::string& text) const;
    std::string xorCrypt(const std::string& data, const std::string& key) const;
    std::string md5Encode(const std::string& text, bool upperCase) const;
    std::string sha1Encode(const std::string& text, bool upperCase) const;
    std::string sha256Encode(const std::string& text, bool upperCase) const;
    std::string sha512Encode(const std::string& text, bool upperCase) const;
    std::string genUUID() const;

    // The machine UUID (made at first need) under the machine-only protection of encryptText.
    std::string getMachineUUID();
    bool setMachineUUID(const std::string& text);
    // Authenticated encryption under the key file of the user directory, bound to this machine,
    // this user and the machine UUID. A damaged or foreign text decrypts to the empty text.
    std::string encrypt(const std::string& text);
    std::string decrypt(const std::string& text);

    // Decimal texts; a text that is not a decimal number leaves the key unchanged.
    void rsaSetPublicKey(const std::string& n, const std::string& e);
    void rsaSetPrivateKey(const std::string& p, const std::string& q, const std::string& d);
    bool rsaCheckKey();
    // Generates a key and makes it the one in use.
    void rsaGenerateKey(int bits, int e);
    // 0 while no modulus is set.
    int rsaGetSize() const;
    // In place over exactly rsaGetSize() bytes; false, with the buffer untouched, on any failure.
    bool rsaEncrypt(uint8* buffer, int size);
    bool rsaDecrypt(uint8* buffer, int size);

    // The 4-byte key of encryptText: derived from the machine's identity, never stored.
    std::string getCryptKey(bool useMachineUUID);
    // Only obscures: anyone who knows the machine's names can read the text. Stored secrets go
    // through encrypt.
    std::string encryptText(const std::string& text, bool useMachineUUID);
    std::string decryptText(const std::string& text, bool useMachineUUID);

private:
    // The parts as they were set; the last three only once a check or a generation made them.
    struct RsaParts {
        BignumPtr n, e, d, p, q, dP, dQ, qInv;
    };

    // Compact name, CPU name, OS name and user directory.
    std::array<std::string, 4> machineIdentity();
    boost::uuids::uuid keyNamespace(bool useMachineUUID) const;
    // The library's key is made afresh for each operation from the parts: nothing derived from an
    // old part outlives it, and no library object outlives the library at exit.
    PkeyPtr makeKey(bool withPrivate) const;
    bool rsaTransform(uint8* buffer, int size, bool encrypt);

    boost::uuids::uuid m_machineUUID{};
    RsaParts m_rsa;
    MachineNamesHook m_machineNamesHook;
};

extern Crypt g_crypt;
