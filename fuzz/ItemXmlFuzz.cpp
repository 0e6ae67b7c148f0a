// Item XML as a work directory hands it over, under each fuzzed client version (the input's first
// byte), over the generator's binary tree read under the same version: any text applies or fails
// with one logged error, and the lists keep their shape.
#include "ItemFileFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready =
        (itemfilefuzzing::start(),
         fuzzsupport::check(g_resources.writeFileContents("/items.qvb", fixturegen::itemXmlQvb())), true);
    (void)ready;
    if (size == 0) return 0;

    // every input starts from the binary tree alone
    itemfilefuzzing::startRun(data, size, "/fuzz.xml");
    g_things.loadQvb("/items.qvb");
    fuzzsupport::check(g_things.isQvbLoaded());
    g_things.loadXml("/fuzz.xml");
    fuzzsupport::check(g_things.getItemTypes().size() <= 65536);
    itemfilefuzzing::checkServerList();
    return 0;
}
