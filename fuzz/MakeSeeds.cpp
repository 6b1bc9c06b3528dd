// Writes the seed corpora of the fuzz targets: small synthetic recordings of
// each container, and search inputs.
#include "SyntheticRecording.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    int n = 0;
    for (const char* container : {"MOV", "AVI", "MP4"}) {
        std::string lower = container;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::create_directories(dir / lower);
        for (int seconds : {1, 3, 6}) {
            vistrak::cardgen::TSyntheticSpec params;
            params.strContainer = container;
            params.iMediaBytes = 2048;
            params.iSeconds = seconds;
            params.iSeed = static_cast<uint64_t>(++n);
            std::string error;
            const fs::path path = dir / lower / (std::to_string(seconds) + "s." + lower);
            if (!vistrak::cardgen::WriteSyntheticRecording(path.string(), params, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
    }
    fs::create_directories(dir / "search");
    const std::string searches[] = {
        std::string("\x04\x00\x00\x00\x02gps0", 9) + std::string(200, 'x') + "gps0",
        std::string("\x07\xff\xff\x00\x01freeGPS", 12) + std::string(100, 'f') + "freeGPS",
        std::string("\x84\x05\x00\x10\x00GSEN", 9) + "..gsen..",
    };
    int k = 0;
    for (const std::string& s : searches) std::ofstream(dir / "search" / ("s" + std::to_string(++k)), std::ios::binary) << s;
    return 0;
}
