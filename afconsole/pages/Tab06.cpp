/*
 * Renames the recipes stored in the unit from a column of edits, one per recipe. SetRecipeName
 * checks the typed name, then lets RunServiceCode compare it with the service codes, which start
 * an action instead of a rename, and only then sends it and reads all names back. Enter in one of
 * the edits leads to the same method.
 */
#include "afconsole/pages/Tab06.h"

#include <string>

#include "afconsole/pages/ScreenPlacement.h"
#include "afconsole/pages/ServiceCodes.h"
#include "platform/ui/dialogs/CommonDialogs.h"

namespace {

// The main dialog's Send button, whose right edge the command console ends at.
constexpr int kMainSendButton = 1000;
// Space kept between the Send button's right edge and the right edge of the widened main window.
constexpr int kConsoleMargin = 15;

}  // namespace

BEGIN_MESSAGE_MAP(Tab06, CConsolePage)
    ON_BN_CLICKED(IDC_TAB06_SET1, &Tab06::OnBnClickedSet1)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 1, &Tab06::OnBnClickedSet2)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 2, &Tab06::OnBnClickedSet3)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 3, &Tab06::OnBnClickedSet4)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 4, &Tab06::OnBnClickedSet5)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 5, &Tab06::OnBnClickedSet6)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 6, &Tab06::OnBnClickedSet7)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 7, &Tab06::OnBnClickedSet8)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 8, &Tab06::OnBnClickedSet9)
    ON_BN_CLICKED(IDC_TAB06_SET1 + 9, &Tab06::OnBnClickedSet10)
END_MESSAGE_MAP()

void Tab06::EnableControls() { EnableItems(IDC_TAB06_SET1, IDC_TAB06_SET1 + kRecipes - 1, true); }
// The Set buttons have consecutive ids, so first and last id are enough to name them all.
void Tab06::DisableControls() { EnableItems(IDC_TAB06_SET1, IDC_TAB06_SET1 + kRecipes - 1, false); }

void Tab06::SetJapaneseLabels() {
    SetDlgItemText(IDC_TAB06_GROUP, u"レシピ");
    SetDlgItemText(IDC_TAB06_CURRENT_HEADING, u"現在の名前");
    SetDlgItemText(IDC_TAB06_NEW_HEADING, u"変更後の名前");
}

// Tells the user why a name is refused and returns false at the first problem. An empty name
// passes, since there is no byte to object to.
bool Tab06::ValidateRecipeName(const CString& name) {
    // The unit keeps names byte by byte; in UTF-8 every byte of a character
    // beyond ASCII is 0x80 or more, as every byte of a two-byte one was.
    const char16_t* const kOneByte = u"Enter up to 15 Englich one byte characters.";
    const char16_t* const kOneByteJa = u"半角英数15文字以内で入力してください。";
    const std::string bytes = name.Utf8();
    if (bytes.size() > kMaxNameBytes) {
        ShowMessage(kOneByte, kOneByteJa, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    for (char c : bytes) {
        // A control character is no letter of a name; the unit would store it as it is.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte < 0x20 || byte == 0x7F) {
            ShowMessage(kOneByte, kOneByteJa, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // The comma separates the fields of the rename command: "A,B" in row 2 would go out as
        // "cI2S20,2,A,B", with one field too many.
        if (c == ',') {
            ShowMessage(u"[,] is not available.", u",は使用できません。", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

// The row is zero-based and is sent that way, so "ABC" in the third row becomes "cI2S20,2,ABC".
void Tab06::SetRecipeName(int row) {
    CString name;
    GetDlgItemText(static_cast<int>(IDC_TAB06_NEW[row]), name);
    if (!ValidateRecipeName(name)) return;
    // Must come before the rename, or a service code would be stored as the recipe's name.
    if (RunServiceCode(row, name)) return;
    ConsolePageHost* host = Host();
    if (host != nullptr) host->DisableAllControls();
    SendCommand(CString(u"cI2S20,") + CString(std::to_string(row).c_str()) + u"," + name);
    if (host != nullptr) {
        // The names are read back while the controls are still disabled, so no further rename can
        // start from them in between.
        host->ReadRecipeNames();
        host->EnableAllControls();
    }
}

// Returns true when the text was taken as a code, even if the user then declines the action, so
// the caller never renames with it. Only the first and last rows accept codes, and each row
// accepts only its own; for other rows the codes are not even loaded.
bool Tab06::RunServiceCode(int row, const CString& name) {
    if (row != 0 && row != kRecipes - 1) return false;
    const ServiceCodes codes = ServiceCodes::Load();
    if (row == 0 && ServiceCodes::Matches(name, codes.m_strDigest)) {
        SendCommand(CString(u"rBLA"));
        return true;
    }
    if (row == 0 && ServiceCodes::Matches(name, codes.m_strCloser)) {
        RunEndOfInspection();
        return true;
    }
    if (row == kRecipes - 1 && ServiceCodes::Matches(name, codes.m_strCommandConsole)) {
        UncoverCommandConsole();
        return true;
    }
    return false;
}

void Tab06::RunEndOfInspection() {
    // Any answer but Yes leaves before a command is sent or a control is disabled.
    if (ShowMessage(u"Processing after the end of an inspection is performed. Is it all right?",
                    u"検査終了後の処理を行います。よろしいですか?", MB_YESNO) != IDYES)
        return;
    ConsolePageHost* host = Host();
    if (host != nullptr) host->DisableAllControls();
    SendCommand(CString(u"cKDC"));
    ShowMessage(u"The processing after the end of an inspection was completed. Please reboot a system.",
                u"検査終了後の処理が完了しました。システムを再起動してください。", MB_OK | MB_ICONINFORMATION);
    if (host != nullptr) {
        host->EnableAllControls();
        // Closing comes last, after the completion message has been dismissed and the controls are
        // enabled again.
        host->CloseConsole();
    }
}

void Tab06::UncoverCommandConsole() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    CWnd& main = host->MainWindow();
    CWnd* send = main.GetDlgItem(kMainSendButton);
    if (send == nullptr) return;
    RECT window{};
    RECT button{};
    main.GetWindowRect(&window);
    send->GetWindowRect(&button);
    // Both rectangles are in screen coordinates. With the window's left at 100 and the button's
    // right at 900 the width becomes 815; top and height stay as they are.
    const LONG width = button.right + kConsoleMargin - window.left;
    main.SetWindowPos(&CWnd::wndTop, qm::console::LeftOnScreen(window.left, width), window.top, width,
                      window.bottom - window.top, SWP_SHOWWINDOW);
}

BOOL Tab06::PreTranslateMessage(MSG* msg) {
    if (!IsEnterKey(msg)) return CConsolePage::PreTranslateMessage(msg);
    const HWND focus = ::GetFocus();
    for (int row = 0; row < kRecipes; ++row)
        if (focus != nullptr && focus == ::GetDlgItem(m_hWnd, static_cast<int>(IDC_TAB06_NEW[row]))) {
            SetRecipeName(row);
            break;
        }
    // Enter is consumed even when none of the edits has the focus, so it never reaches the
    // dialog's default button handling.
    return TRUE;
}
