#include "platform/base/CrtFiles.h"

#include <cerrno>
#include <string>

#include "platform/base/Errors.h"
#include "platform/base/FileText.h"
#include "platform/base/Paths.h"

namespace {

// The C library's mode from a Windows CRT mode: "rt+, ccs=UTF-8" -> "r+".
std::string HostMode(const std::string& mode) {
    std::string out;
    for (char c : mode) {
        if (c == ',') break;
        if (c == 'r' || c == 'w' || c == 'a' || c == '+' || c == 'b' || c == 'x') out += c;
    }
    return out;
}

FILE* Open(const std::string& filename, const std::string& mode) {
    DWORD error = ERROR_SUCCESS;
    auto host = qm::HostPath(filename, &error);
    if (!host) {
        errno = error == ERROR_ACCESS_DENIED ? EACCES : error == ERROR_INVALID_NAME ? EINVAL : ENOENT;
        return nullptr;
    }
    std::string hostMode = HostMode(mode);
    if (hostMode.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(host->c_str(), hostMode.c_str());
}

}  // namespace

FILE* _fsopen(const char* filename, const char* mode, int) {
    if (!filename || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return Open(filename, mode);
}

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) { return _wfsopen(filename, mode, _SH_DENYNO); }

FILE* _wfsopen(const WCHAR* filename, const WCHAR* mode, int) {
    if (!filename || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    return Open(qm::filetext::Utf8(filename), qm::filetext::Utf8(mode));
}
