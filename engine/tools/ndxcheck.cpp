// ndxcheck: walks a .NDX index and, given its data file, compares it with the records.
//   ndxcheck INDEX.NDX [DATA.DBF]
// Exit status: 0 the index is sound, 1 problems were found, 2 a file could not be used.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/dbf_file.h"
#include "engine/index_checker.h"
#include "engine/ndx_field_keys.h"
#include "engine/ndx_format.h"
#include "engine/ndx_pages.h"

namespace qb::engine {
namespace {

// Gives back the exit status for an unusable file, so that run can report the reason on stderr and
// leave in one statement.
int fail(const std::string& what, const Status& s) {
    std::fprintf(stderr, "ndxcheck: %s: %s\n", what.c_str(), s.message.c_str());
    return 2;
}

const char* type_name(KeyType type) {
    switch (type) {
        case KeyType::character:
            return "character";
        case KeyType::numeric:
            return "numeric";
        case KeyType::date:
            return "date";
    }
    return "?";
}

int run(const std::string& ndx_path, const std::string& dbf_path) {
    std::unique_ptr<File> ndx;
    if (Status s = open_posix_file(ndx_path, false, false, &ndx); !s.ok()) return fail(ndx_path, s);
    IndexCheckInput input;
    std::unique_ptr<DbfFile> dbf;
    NdxHeader header;
    // The header is read here, ahead of check_index, because field_key_function needs header.info
    // and the summary prints its root and page count.
    if (Status s = NdxPages::read_header(*ndx, &header); !s.ok()) return fail(ndx_path, s);
    // An empty path means that no data file was given: dbf then stays null and the input keeps its
    // defaults.
    if (!dbf_path.empty()) {
        std::unique_ptr<File> data;
        if (Status s = open_posix_file(dbf_path, false, false, &data); !s.ok())
            return fail(dbf_path, s);
        // The file passes into dbf, which is declared outside this block so that it still exists
        // when check_index runs with the key function made from *dbf.
        if (Status s = DbfFile::open(std::move(data), false, &dbf); !s.ok())
            return fail(dbf_path, s);
        input.record_count = dbf->record_count();
        // A failure here does not end the run: the reason is printed and the index is still
        // walked.
        Status keys = field_key_function(*dbf, header.info, &input.key_of);
        if (!keys.ok()) std::printf("keys not compared with records: %s\n", keys.message.c_str());
    }
    IndexCheckReport report;
    // A bad status means that the check could not be carried out, which gives 2; faults found in
    // the index go into the report and give 1.
    if (Status s = check_index(*ndx, input, &report); !s.ok()) return fail(ndx_path, s);
    std::printf("%s: key \"%s\", %s, length %u%s\n", ndx_path.c_str(),
                report.info.expression.c_str(), type_name(report.info.type),
                unsigned{report.info.key_length}, report.info.unique ? ", unique" : "");
    std::printf("root %u, %u pages: %u levels, %u interior, %u leaves, %u unreachable\n",
                header.root, header.page_count, report.levels, report.interior_pages, report.leaves,
                report.unreachable_pages);
    std::printf("%llu entries", static_cast<unsigned long long>(report.entries));
    if (dbf) std::printf(" for %u records", input.record_count);
    std::printf("\n");
    for (const std::string& p : report.problems) std::printf("problem: %s\n", p.c_str());
    // The report can count more problems than it lists, so the full total is printed when some
    // were left out.
    if (report.problem_count > report.problems.size())
        std::printf("... %llu problems in all\n",
                    static_cast<unsigned long long>(report.problem_count));
    if (!dbf_path.empty() && report.ok()) std::printf("index matches the data file\n");
    return report.ok() ? 0 : 1;
}

}  // namespace
}  // namespace qb::engine

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ndxcheck INDEX.NDX [DATA.DBF]\n");
        return 2;
    }
    return qb::engine::run(argv[1], argc == 3 ? argv[2] : "");
}
