/*
 * Answers the Win32 message box and file dialog calls from one of three sources: an installed
 * responder, a real dialog on a display, or a fixed fallback. The public functions at the end pack
 * their arguments into a request, and whichever source applies returns a button or a path. For
 * files, RunFileDialog then completes the path and writes it into the caller's structure, leaving
 * an error code for CommDlgExtendedError. The responder is shared by the whole process, while the
 * error code belongs to the calling thread.
 */
#include "platform/ui/dialogs/CommonDialogs.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/base/Utf.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Windowing.h"
#include "platform/ui/dialogs/Dialogs.h"
#include "platform/ui/dialogs/FileDialogBox.h"
#include "platform/ui/dialogs/ModalOwners.h"
#include "platform/ui/display/Display.h"

namespace qm::ui {
namespace {

// Not owned here: replacing a responder only swaps the pointer, so whoever installed it must keep
// it alive while it is set.
std::atomic<DialogResponder*> g_responder{nullptr};
thread_local DWORD t_fileDialogError = 0;

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// "description\0patterns\0...\0\0"
std::vector<std::pair<std::u16string, std::u16string>> ParseFilter(LPCWSTR filter) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    // An empty description ends the list, so the strings have to come in pairs: Text, *.txt and an
    // empty string give one pair.
    while (filter && *filter) {
        std::u16string description = filter;
        filter += description.size() + 1;
        std::u16string patterns = filter;
        filter += patterns.size() + 1;
        out.emplace_back(std::move(description), std::move(patterns));
    }
    return out;
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save) {
    // Cleared first, so a cancel returns FALSE with code 0 and can be told from a failure.
    t_fileDialogError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_fileDialogError = 0x0002;  // CDERR_INITIALIZATION
        return FALSE;
    }
    FileDialogRequest request;
    request.m_save = save;
    request.m_owner = ofn->hwndOwner;
    request.m_title = Text(ofn->lpstrTitle);
    request.m_filters = ParseFilter(ofn->lpstrFilter);
    request.m_filterIndex = ofn->nFilterIndex;
    request.m_defaultExtension = Text(ofn->lpstrDefExt);
    request.m_initialFolder = Text(ofn->lpstrInitialDir);
    request.m_fileName = Text(ofn->lpstrFile);
    request.m_flags = ofn->Flags;
    std::optional<std::u16string> answer;
    if (DialogResponder* responder = g_responder.load()) {
        answer = responder->AnswerFileDialog(request);
    } else if (display::IsReal()) {
        answer = RunFileDialogBox(request);
    } else {
        std::fprintf(stderr, "%s dialog (no display): cancelled\n", save ? "Save" : "Open");
    }
    if (!answer) return FALSE;
    std::u16string path = *answer;
    size_t nameAt = path.find_last_of(u"\\/");
    nameAt = nameAt == std::u16string::npos ? 0 : nameAt + 1;
    size_t dot = path.find_last_of(u'.');
    // A dot counts only after the first character of the file name. In C:\a.b\file the dot is at 4
    // and the name at 7, so a default extension of txt gives C:\a.b\file.txt; a name like .profile
    // also counts as having none.
    bool hasExtension = dot != std::u16string::npos && dot > nameAt;
    if (!hasExtension && !request.m_defaultExtension.empty()) path += u"." + request.m_defaultExtension;
    // The extra one is for the terminating null; sizes are in UTF-16 units, not bytes.
    if (path.size() + 1 > ofn->nMaxFile) {
        // The size needed goes into the buffer's first word.
        if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
        t_fileDialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::copy(path.begin(), path.end(), ofn->lpstrFile);
    ofn->lpstrFile[path.size()] = 0;
    // Searched again because the default extension may have been added. For C:\a.b\file.txt the
    // name offset is 7 and the extension offset 12, just past the dot; 0 means no extension.
    dot = path.find_last_of(u'.');
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    ofn->nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot > nameAt ? dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // A title that is too long is cut to leave room for the null, and the call still succeeds.
        std::u16string title = path.substr(nameAt, ofn->nMaxFileTitle - 1);
        std::copy(title.begin(), title.end(), ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[title.size()] = 0;
    }
    return TRUE;
}

}  // namespace

DialogResponder* SetDialogResponder(DialogResponder* responder) { return g_responder.exchange(responder); }

std::vector<int> MessageBoxButtons(UINT type) {
    std::vector<int> buttons;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; break;
        case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
        case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; break;
        case MB_YESNO: buttons = {IDYES, IDNO}; break;
        case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; break;
        case MB_CANCELTRYCONTINUE: buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
        default: buttons = {IDOK}; break;
    }
    // Help goes last, so it doesn't shift the positions that the default-button flags refer to.
    if (type & MB_HELP) buttons.push_back(IDHELP);
    return buttons;
}

int DefaultMessageBoxAnswer(UINT type) {
    std::vector<int> buttons = MessageBoxButtons(type);
    // The flag becomes a zero-based index: MB_DEFBUTTON2 is 0x100, which gives 1, so a MB_YESNO
    // box answers IDNO. An index beyond the last button falls back to the first.
    size_t which = (type & MB_DEFMASK) >> 8;
    return buttons[which < buttons.size() ? which : 0];
}

}  // namespace qm::ui

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // Only a null caption becomes "Error"; an empty one stays empty.
    qm::ui::MessageBoxRequest request{owner, qm::ui::Text(text), caption ? std::u16string(caption) : u"Error", type};
    if (!qm::ui::g_responder.load() && qm::ui::display::IsReal()) return qm::ui::RunMessageBoxDialog(request);
    // Answered without a box: its owners and the focus are held as a box would hold them.
    qm::ui::ModalOwners owners(owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr, GetFocus());
    owners.Hold();
    SetFocus(nullptr);
    if (qm::ui::DialogResponder* responder = qm::ui::g_responder.load()) return responder->AnswerMessageBox(request);
    std::fprintf(stderr, "Message box \"%s\" (no display): %s\n", qm::utf::Utf16ToUtf8(request.m_caption).c_str(),
                 qm::utf::Utf16ToUtf8(request.m_text).c_str());
    return qm::ui::DefaultMessageBoxAnswer(type);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::u16string wideText = text ? qm::utf::Utf8ToUtf16(text) : u"";
    std::u16string wideCaption = caption ? qm::utf::Utf8ToUtf16(caption) : u"";
    // A null caption is passed on as null, so that MessageBoxW puts in its own default.
    return MessageBoxW(owner, wideText.c_str(), caption ? wideCaption.c_str() : nullptr, type);
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return qm::ui::RunFileDialog(ofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return qm::ui::RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return qm::ui::t_fileDialogError; }
