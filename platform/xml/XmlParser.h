#pragma once
// Safe parsing of XML from outside the program into a libxml2 tree: no
// network, no document type declaration (so no DTD and no entity of any kind
// is loaded or expanded), a size limit, and the declared encoding honoured
// with Shift_JIS read as the Windows Japanese code page.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;

namespace qm::xml {

using DocumentPtr = std::shared_ptr<_xmlDoc>;

// The tree, or null with a short reason in `error`.
DocumentPtr ParseDocument(std::string_view bytes, std::string* error = nullptr);
// Reads at most kXmlMaxDocumentBytes; a larger file is refused, and so,
// without waiting, is anything that is not a regular file (a FIFO).
DocumentPtr LoadDocument(const std::filesystem::path& path, std::string* error = nullptr);

// The encoding named by the XML declaration at the start of `bytes`, or
// empty when there is none.
std::string DeclaredEncoding(std::string_view bytes);

}  // namespace qm::xml
