// make_demo CSV FOLDER: writes the demo database from CSV into FOLDER (created when missing),
// and beside it the saved definitions (reports, labels) found in definitions/ next to CSV.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/demo_database.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo customers.csv FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_demo: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::error_code ignored;
    std::filesystem::create_directories(argv[2], ignored);
    std::string error = qb::demo::write_demo_database(text.str(), argv[2]);
    if (error.empty()) {
        std::filesystem::path definitions =
            std::filesystem::path(argv[1]).parent_path() / "definitions";
        error = qb::demo::copy_demo_definitions(definitions.string(), argv[2]);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "make_demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
