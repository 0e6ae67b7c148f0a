// Makes game assets of our own for the sample work directory and the fuzz seeds:
//   fixturegen sample <description.qvml> <directory>   things.dat, things.spr and things.json
//   fixturegen seeds <corpus directory>                 the seeds of the asset fuzz targets
//   fixturegen effect-images <directory>                the pictures of the creature visuals
#include "tools/fixturegen/EffectPictures.h"
#include "tools/fixturegen/SampleThings.h"
#include "tools/fixturegen/Seeds.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{

// Binary mode keeps the bytes as they are on platforms that translate line ends. An empty file
// gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the missing directories first, which lets the seeds command write into one folder per
// target. An existing file is replaced.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well, since the stream then already carries the error.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        // The argument count must match exactly; otherwise control falls through to the usage text
        // and exit code 2, while an exception gives 1.
        if (command == "sample" && argc == 4) {
            // The whole description is read and turned into things before the first write, so one
            // that cannot be read leaves existing files untouched.
            const fixturegen::SampleThings things = fixturegen::sampleThings(readFile(argv[2]));
            const std::filesystem::path directory = argv[3];
            writeFile(directory / "things.dat", things.datFile());
            writeFile(directory / "things.spr", things.sprFile());
            writeFile(directory / "things.json", things.manifest());
            return 0;
        }
        if (command == "seeds" && argc == 3) {
            // Target and name become the path, as in dat/small-750, so two seeds of one target
            // with the same name would overwrite each other.
            for (const fixturegen::Seed& seed : fixturegen::seeds())
                writeFile(std::filesystem::path(argv[2]) / seed.target / seed.name, seed.bytes);
            return 0;
        }
        if (command == "effect-images" && argc == 3) {
            for (const fixturegen::ImageFile& file : fixturegen::effectImageFiles())
                writeFile(std::filesystem::path(argv[2]) / file.name, file.bytes);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fixturegen: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: %s sample <description.qvml> <directory>\n       %s seeds <corpus directory>\n"
                 "       %s effect-images <directory>\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
