// The open and save dialogs shown for a person: a dialog of the suite's own
// controls with the folder, its folders and files, a name field and the
// filter. Paths come and go as the programs write them (C:\ is the system
// root); the folder is listed on the host.
#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/SystemRoot.h"
#include "platform/base/Utf.h"
#include "platform/ui/Messaging.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/controls/ControlSupport.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/dialogs/FileDialogBox.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;

enum : UINT { kFolderLabel = 1001, kFolder, kEntries, kNameLabel, kName, kTypeLabel, kTypes };

// Folders are listed in brackets, above the files.
constexpr char16_t kFolderOpen = u'[', kFolderClose = u']';

struct BoxState {
    const FileDialogRequest* m_request;
    fs::path m_folder;  // on the host
    // Typed by the person or given as the name; replaces the filter's until the filter changes.
    std::u16string m_pattern;
    std::optional<std::u16string> m_answer;
};

// A host path as the programs write it.
std::u16string Wide(const fs::path& path) { return utf::Utf8ToUtf16(WindowsPath(path)); }
fs::path PathOf(const std::u16string& text) { return fs::path(utf::Utf16ToUtf8(text)); }

// Where the folder part of a path ends: after its last separator, 0 for none.
size_t NameStart(const std::u16string& path) {
    const size_t at = path.find_last_of(u"\\/");
    return at == std::u16string::npos ? 0 : at + 1;
}

// The host path of a path written as the programs write them; a relative one
// is taken in `folder`. Nothing for a path the system refuses.
std::optional<fs::path> HostOf(const std::u16string& text, const fs::path& folder) {
    std::string path = utf::Utf16ToUtf8(text);
    const bool relative = !path.empty() && path[0] != '\\' && path[0] != '/' && !(path.size() >= 2 && path[1] == ':');
    if (relative) path = WindowsPath(folder) + "\\" + path;
    return HostPath(path);
}

bool HasWildcard(const std::u16string& text) { return text.find_first_of(u"*?") != std::u16string::npos; }

// "*.xml;*.txt" matches the name (case does not matter, as for the programs' own files).
bool Matches(const std::u16string& patterns, const std::string& name) {
    std::string all = utf::Utf16ToUtf8(patterns);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        std::string one = all.substr(start, end - start);
        one.erase(0, one.find_first_not_of(' '));
        one.erase(one.find_last_not_of(' ') + 1);
        if (one == "*.*") one = "*";
        if (!one.empty() && fnmatch(one.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::u16string Patterns(HWND hwnd, const BoxState& box) {
    if (!box.m_pattern.empty()) return box.m_pattern;
    const auto& filters = box.m_request->m_filters;
    const auto chosen = static_cast<size_t>(SendDlgItemMessageW(hwnd, kTypes, CB_GETCURSEL, 0, 0));
    return chosen < filters.size() ? filters[chosen].second : u"*";
}

// Lists the folder: its parent, its folders and the files the filter lets through.
void Fill(HWND hwnd, BoxState& box) {
    SetDlgItemTextW(hwnd, kFolder, Wide(box.m_folder).c_str());
    HWND list = GetDlgItem(hwnd, kEntries);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const std::u16string patterns = Patterns(hwnd, box);
    std::vector<std::string> folders, files;
    std::error_code error;
    for (fs::directory_iterator it(box.m_folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back(name);
        else if (Matches(patterns, name))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    auto add = [list](const std::u16string& text) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    };
    if (box.m_folder.has_relative_path()) add(u"[..]");
    for (const auto& name : folders) add(kFolderOpen + utf::Utf8ToUtf16(name) + kFolderClose);
    for (const auto& name : files) add(utf::Utf8ToUtf16(name));
}

void Enter(HWND hwnd, BoxState& box, const fs::path& folder) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(folder, error);
    box.m_folder = error ? folder.lexically_normal() : canonical;
    Fill(hwnd, box);
}

// The list's entry: a folder's name (true), or a file's.
bool Entry(HWND hwnd, std::u16string& name) {
    HWND list = GetDlgItem(hwnd, kEntries);
    const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (at < 0) return false;
    WCHAR buffer[1024] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0) >= 1024) return false;
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buffer));
    name = buffer;
    const bool folder = name.size() >= 2 && name.front() == kFolderOpen && name.back() == kFolderClose;
    if (folder) name = name.substr(1, name.size() - 2);
    return folder;
}

bool Ask(HWND hwnd, const std::u16string& text, UINT type) {
    const int answer = MessageBoxW(hwnd, text.c_str(), TextOf(hwnd).c_str(), type);
    return answer == IDOK || answer == IDYES;
}

// What the OK button does with the name field.
void Accept(HWND hwnd, BoxState& box) {
    const FileDialogRequest& request = *box.m_request;
    std::u16string typed = TextOf(GetDlgItem(hwnd, kName));
    typed.erase(0, typed.find_first_not_of(u' '));
    typed.erase(typed.find_last_not_of(u' ') + 1);
    if (typed.empty()) {
        std::u16string name;
        if (Entry(hwnd, name)) Enter(hwnd, box, box.m_folder / PathOf(name));
        return;
    }
    if (HasWildcard(typed)) {
        box.m_pattern = typed;
        Fill(hwnd, box);
        // Selected, so the next name typed replaces it.
        SendDlgItemMessageW(hwnd, kName, EM_SETSEL, 0, -1);
        return;
    }
    const std::optional<fs::path> host = HostOf(typed, box.m_folder);
    if (!host) {
        Ask(hwnd, typed + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return;
    }
    const fs::path& path = *host;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        SetDlgItemTextW(hwnd, kName, u"");
        Enter(hwnd, box, path);
        return;
    }
    // The name as the caller will get it, with the default extension.
    fs::path chosen = path;
    if (!chosen.has_extension() && !request.m_defaultExtension.empty())
        chosen += std::string(".").append(utf::Utf16ToUtf8(request.m_defaultExtension));
    const std::u16string shown = Wide(chosen);
    if ((request.m_flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !fs::is_directory(chosen.parent_path(), error)) {
        Ask(hwnd, shown + u"\nThe folder does not exist.", MB_OK | MB_ICONWARNING);
        return;
    }
    const bool exists = fs::exists(chosen, error);
    if (!request.m_save && (request.m_flags & OFN_FILEMUSTEXIST) && !exists) {
        Ask(hwnd, shown + u"\nFile not found.", MB_OK | MB_ICONWARNING);
        return;
    }
    if (request.m_save && (request.m_flags & OFN_OVERWRITEPROMPT) && exists &&
        !Ask(hwnd, shown + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING))
        return;
    // The caller adds the default extension itself.
    box.m_answer = Wide(path);
    EndDialog(hwnd, IDOK);
}

INT_PTR BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        auto& box = *reinterpret_cast<BoxState*>(lParam);
        const FileDialogRequest& request = *box.m_request;
        HWND types = GetDlgItem(hwnd, kTypes);
        for (const auto& [description, patterns] : request.m_filters)
            SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
        // The filter index counts from 1; 0 means the first.
        const DWORD index = request.m_filterIndex > 0 && request.m_filterIndex <= request.m_filters.size()
                                ? request.m_filterIndex - 1
                                : 0;
        SendMessageW(types, CB_SETCURSEL, index, 0);
        // The name without its folder; a pattern ("*.xml") lists what it matches.
        const std::u16string name = request.m_fileName.substr(NameStart(request.m_fileName));
        if (HasWildcard(name)) box.m_pattern = name;
        SetDlgItemTextW(hwnd, kName, name.c_str());
        Enter(hwnd, box, box.m_folder);
        return TRUE;
    }
    auto* box = reinterpret_cast<BoxState*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (message != WM_COMMAND || !box) return FALSE;
    const int code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
        case kEntries: {
            std::u16string name;
            const bool folder = Entry(hwnd, name);
            if (name.empty()) return TRUE;
            if (code == LBN_SELCHANGE && !folder) SetDlgItemTextW(hwnd, kName, name.c_str());
            if (code == LBN_DBLCLK) {
                if (folder)
                    Enter(hwnd, *box, box->m_folder / PathOf(name));
                else
                    Accept(hwnd, *box);
            }
            return TRUE;
        }
        case kTypes:
            if (code == CBN_SELCHANGE) {
                box->m_pattern.clear();
                Fill(hwnd, *box);
            }
            return TRUE;
        case IDOK: Accept(hwnd, *box); return TRUE;
        case IDCANCEL: EndDialog(hwnd, IDCANCEL); return TRUE;
        default: return FALSE;
    }
}

// Where the dialog opens: the initial folder, else the name's own folder, else the current one.
fs::path StartFolder(const FileDialogRequest& request) {
    const std::u16string named[] = {request.m_initialFolder, request.m_fileName.substr(0, NameStart(request.m_fileName)),
                                    u"."};
    for (const std::u16string& folder : named) {
        if (folder.empty()) continue;
        std::error_code error;
        const std::optional<fs::path> host = HostPath(utf::Utf16ToUtf8(folder));
        if (host && fs::is_directory(*host, error)) return *host;
    }
    return SystemRoot();
}

}  // namespace

std::optional<std::u16string> RunFileDialogBox(const FileDialogRequest& request) {
    BoxState box{&request, StartFolder(request), {}, {}};
    const WCHAR* accept = request.m_save ? u"&Save" : u"&Open";
    const std::u16string title = !request.m_title.empty() ? request.m_title : request.m_save ? u"Save As" : u"Open";
    // Tab order: the name first, so it holds the focus and typing goes there.
    const std::vector<res::DialogItem> items{
        {kNameLabel, WC_STATIC, u"File &name:", SS_LEFT | WS_VISIBLE, 0, 7, 147, 50, 11},
        {kName, WC_EDIT, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 60, 146, 150, 12},
        {kTypeLabel, WC_STATIC, u"Files of &type:", SS_LEFT | WS_VISIBLE, 0, 7, 165, 50, 11},
        {kTypes, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 60, 164, 150, 60},
        {kEntries, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 7, 24, 261, 116},
        {IDOK, WC_BUTTON, accept, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 218, 145, 50, 14},
        {IDCANCEL, WC_BUTTON, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 218, 163, 50, 14},
        {kFolderLabel, WC_STATIC, u"Look in:", SS_LEFT | WS_VISIBLE, 0, 7, 8, 40, 11},
        {kFolder, WC_EDIT, u"", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE, 0, 50, 7, 218, 12},
    };
    const res::DialogTemplate dialog{0,   0x0409, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                                                      DS_SETFONT | WS_VISIBLE,
                                     0,   0,      0,
                                     275, 184,    title.c_str(),
                                     8,   u"MS Shell Dlg", items};
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, &dialog, request.m_owner, &BoxProc, reinterpret_cast<LPARAM>(&box));
    return result == IDOK ? box.m_answer : std::nullopt;
}

}  // namespace qm::ui
