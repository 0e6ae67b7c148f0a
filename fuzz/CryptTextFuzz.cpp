// Stored texts and inline base64 come from files anyone can edit: decoding and unprotecting them
// must never crash, and what decodes must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ApplicationIdentity.h"
#include "net/Crypt.h"

namespace
{

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_appIdentity.setCompactName("Vorlan Client");
    g_crypt.setMachineNamesHook([] { return Crypt::MachineNames{"Fuzz CPU", "Linux"}; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string decoded = g_crypt.base64Decode(text);
    check(decoded.size() <= text.size() * 3 / 4 + 1);
    check(g_crypt.base64Decode(g_crypt.base64Encode(decoded)) == decoded);
    check(g_crypt.base64Decode(g_crypt.base64Encode(text)) == text);

    const std::string body = g_crypt.decryptText(text, false);
    if (!body.empty()) check(g_crypt.decryptText(g_crypt.encryptText(body, false), false) == body);
    (void)g_crypt.setMachineUUID(text);
    return 0;
}
