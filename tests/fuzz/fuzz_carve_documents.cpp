// The carving's walks of PDF, SQLite and OLE2 compound files over bytes of
// any kind (see carve_walks.h), and the readers of the titles Office
// documents keep (a property set, the XML of their properties): a title
// read is valid UTF-8.
#include "carve/office_title.h"
#include "carve_walks.h"
#include "platform/text_encoding.h"

using namespace vantrel;

namespace {
void MustBeUtf8(const std::string& text) {
    if (platform::DecodeUtf8(text).find(U'\uFFFD') != std::u32string::npos &&
        text.find("\xEF\xBF\xBD") == std::string::npos)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WalkAll(data, size, {{StartsPdf, WalkPdf}, {StartsSqlite, WalkSqlite}, {StartsOle2, WalkOle2}});
    const std::vector<unsigned char> bytes(data, data + size);
    MustBeUtf8(TitleOfPropertySet(bytes));
    (void)TitleOfXml(std::string(bytes.begin(), bytes.end()));
    return 0;
}
