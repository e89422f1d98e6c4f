// The table vantrel-cli prints: one line per file, its fields apart by tabs,
// whatever bytes a name read from a disk holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/result_output.h"

namespace vantrel::cli {
namespace {

std::string TableOf(const ScanResults& results) {
    std::FILE* out = std::tmpfile();
    PrintResultsTable(results, out);
    std::string text(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// Without a creation time the date and time fields stay empty, in any time zone.
FoundFile Undated(std::string name, uint64_t position, int64_t size) {
    FoundFile file{std::move(name), position, size, {}};
    file.Times.Created = -1;
    return file;
}

TEST(ResultsTable, NamesCannotBreakTheLineFormat) {
    ScanResults results;
    FoundFile tabbed = Undated("tab\there\nnew\rline.txt", 1024, 5);
    tabbed.RecoverablePercent = 80;
    results.Add("0\\Docs\\", tabbed);
    results.Add("0\\Docs\\", Undated(std::string("cut\0after.txt", 13), 2048, 7));
    FoundFile unknown = Undated("plain.txt", 3072, 9);
    unknown.RecoverablePercent = kUnknownRecoverable;
    unknown.Deleted = false;
    results.Add("0\\Tab\tFolder\\", unknown);

    EXPECT_EQ(TableOf(results),
              "0\\Docs\\\ttab here new line.txt\t5\t\t\t1024\t80\tdeleted\n"
              "0\\Docs\\\tcut\t7\t\t\t2048\t100\tdeleted\n"
              "0\\Tab Folder\\\tplain.txt\t9\t\t\t3072\t\texisting\n");
}

}  // namespace
}  // namespace vantrel::cli
