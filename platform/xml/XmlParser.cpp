#include "platform/xml/XmlParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Errors.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/XmlLibrary.h"

namespace qm::xml {
namespace {

// Names under which declarations give the Japanese code page. Windows reads
// every one of them as code page 932, where 0x5C is the backslash; the strict
// Shift_JIS tables would turn it into a yen sign.
bool IsShiftJisName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<const char*, 9> names = {"shift_jis", "shift-jis", "sjis",   "x-sjis", "ms_kanji",
                                                     "csshiftjis", "windows-31j", "cp932", "ms932"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

// No parse ever reads a file or the network by itself: every external
// resource is refused, whatever asks for it.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

// A document type declaration stops the parse before its subset is read:
// that is where external DTDs, external entities and entity bombs live, and
// none of the files read here has one.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    ctxt->_private = ctxt;  // marks the refusal
    xmlStopParser(ctxt);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml") return {};
    size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view decl = bytes.substr(5, end - 5);
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t i = at + 8;
    while (i < decl.size() && std::isspace(static_cast<unsigned char>(decl[i]))) ++i;
    if (i >= decl.size() || decl[i] != '=') return {};
    ++i;
    while (i < decl.size() && std::isspace(static_cast<unsigned char>(decl[i]))) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
    char quote = decl[i++];
    size_t close = decl.find(quote, i);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(i, close - i));
}

DocumentPtr ParseDocument(std::string_view bytes, std::string* error) {
    InitLibrary();
    if (bytes.size() > kXmlMaxDocumentBytes) {
        SetError(error, "document too large");
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;

    // libxml2 would read Shift_JIS with the strict tables; convert it
    // ourselves and have the parser ignore the declared name.
    std::string converted;
    const char* encoding = nullptr;
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (IsShiftJisName(DeclaredEncoding(bytes))) {
        int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
        if (n == 0 && !bytes.empty()) {
            SetError(error, "invalid Shift_JIS text");
            return nullptr;
        }
        std::u16string wide(static_cast<size_t>(n), u'\0');
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
        converted = qm::ToUtf8(wide);
        bytes = converted;
        encoding = "UTF-8";
        options |= XML_PARSE_IGNORE_ENC;
    }

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) {
        SetError(error, "out of memory");
        return nullptr;
    }
    ctxt->sax->internalSubset = RefuseDocumentType;
    ctxt->_private = nullptr;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options);
    const bool refused = ctxt->_private != nullptr;
    std::string reason;
    if (const xmlError* e = xmlCtxtGetLastError(ctxt); e != nullptr && e->message != nullptr) reason = e->message;
    xmlFreeParserCtxt(ctxt);
    if (refused) {
        if (doc) xmlFreeDoc(doc);
        SetError(error, "document type declarations are not accepted");
        return nullptr;
    }
    if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr) {
        if (doc) xmlFreeDoc(doc);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        SetError(error, reason.empty() ? std::string("not well-formed") : reason);
        return nullptr;
    }
    return DocumentPtr(doc, [](xmlDocPtr d) { xmlFreeDoc(d); });
}

DocumentPtr LoadDocument(const std::filesystem::path& path, std::string* error) {
    std::string bytes;
    switch (qm::ReadWholeFile(path, bytes, kXmlMaxDocumentBytes)) {
    case ERROR_SUCCESS: return ParseDocument(bytes, error);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: SetError(error, "file not found"); break;
    case ERROR_ACCESS_DENIED: SetError(error, "not a regular file, or no access"); break;
    case ERROR_FILE_TOO_LARGE: SetError(error, "document too large"); break;
    default: SetError(error, "file cannot be read"); break;
    }
    return nullptr;
}

}  // namespace qm::xml
