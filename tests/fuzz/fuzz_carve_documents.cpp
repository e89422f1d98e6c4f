// The carving's walks of PDF, SQLite and OLE2 compound files over bytes of any kind (see carve_walks.h).
#include "carve_walks.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WalkAll(data, size, {{StartsPdf, WalkPdf}, {StartsSqlite, WalkSqlite}, {StartsOle2, WalkOle2}});
    return 0;
}
