#pragma once
// The titles Office documents keep of themselves, for the names of carved
// files: a compound file's summary information (a property set whose title
// property is a string in the set's code page), an MSG's subject, and the
// <dc:title> of the XML that OOXML (docProps/core.xml), OpenDocument
// (meta.xml) and EPUB (the package's .opf) keep. UTF-8; empty when none is
// told or its text cannot be read.
#include <string>
#include <vector>

namespace vantrel {

// The bytes of a "\x05SummaryInformation" stream.
std::string TitleOfPropertySet(const std::vector<unsigned char>& stream);

// The first <dc:title> of an XML text, its entities and character references decoded.
std::string TitleOfXml(const std::string& xml);

}  // namespace vantrel
