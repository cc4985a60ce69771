/*
 * Lets the user pick one objective for each of five revolver addresses and registers the picks in
 * the connected unit. Each pick lives only in its list box: changing tabs swaps which list is
 * visible, while the summary text and Set read all five lists, hidden ones included. Set sends one
 * of two command sequences, depending on the kind of connection, and then asks for the registered
 * values again, with the host's controls disabled for the whole exchange.
 */
#include "afconsole/pages/Tab02.h"

#include <string>

#include "afconsole/rules/ExchangeRules.h"
#include "afconsole/rules/ObjectiveTables.h"
#include "afconsole/pages/StepPageText.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/Controls.h"

namespace {
// The list of address a has the id IDC_TAB02_LIST1 + a - 1, so the five ids must stay consecutive;
// the message map spells them out and has to match this count.
constexpr int kAddresses = 5;
}  // namespace

// The registration sends the catalogue's own magnification texts.
const std::array<std::string, 61>& g_strObjectiveMagTab02 = g_strObjectiveMag;

BEGIN_MESSAGE_MAP(Tab02, CConsolePage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB02_TABS, &Tab02::OnTcnSelchangeObjectTab)
    ON_LBN_SELCHANGE(IDC_TAB02_LIST1, &Tab02::ShowSelectedObjectives)
    ON_LBN_SELCHANGE(IDC_TAB02_LIST1 + 1, &Tab02::ShowSelectedObjectives)
    ON_LBN_SELCHANGE(IDC_TAB02_LIST1 + 2, &Tab02::ShowSelectedObjectives)
    ON_LBN_SELCHANGE(IDC_TAB02_LIST1 + 3, &Tab02::ShowSelectedObjectives)
    ON_LBN_SELCHANGE(IDC_TAB02_LIST1 + 4, &Tab02::ShowSelectedObjectives)
    ON_BN_CLICKED(IDC_TAB02_SET, &Tab02::OnBnClickedSet)
    ON_MESSAGE(WM_SHOWWINDOW, &Tab02::OnShowWindow)
END_MESSAGE_MAP()

short Tab02::CodeToListIndex(int code) { return static_cast<short>(qm::console::DisplayPositionOfCode(code)); }

// Only Set is switched here; the tabs and the lists are left as they are.
void Tab02::EnableControls() {
    if (CWnd* set = GetDlgItem(IDC_TAB02_SET)) set->EnableWindow(TRUE);
}

void Tab02::DisableControls() {
    if (CWnd* set = GetDlgItem(IDC_TAB02_SET)) set->EnableWindow(FALSE);
}

void Tab02::SetJapaneseLabels() {
    static constexpr qm::console::Caption kJapanese[] = {{IDC_TAB02_SETUP_FRAME, u"対物レンズ情報の設定"},
                                                         {IDC_TAB02_SET, u"登録"},
                                                         {IDC_TAB02_MOUNTED_FRAME, u"装着されている対物レンズ"},
                                                         {IDC_TAB02_SELECTED_FRAME, u"選択されている対物レンズ"}};
    qm::console::SetCaptions(*this, kJapanese);
}

void Tab02::OnTcnSelchangeObjectTab(NMHDR*, LRESULT* result) {
    // TCM_GETCURSEL gives -1 when no tab is selected, and then all five lists stay hidden.
    const int selected = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_TAB02_TABS, TCM_GETCURSEL, 0, 0));
    for (int address = 0; address < kAddresses; ++address)
        if (CWnd* list = GetDlgItem(IDC_TAB02_LIST1 + address)) list->ShowWindow(SW_HIDE);
    if (selected >= 0 && selected < kAddresses)
        if (CWnd* list = GetDlgItem(IDC_TAB02_LIST1 + selected)) list->ShowWindow(SW_SHOW);
    // OnShowWindow calls this directly with a null result, so the pointer is tested first.
    if (result != nullptr) *result = 0;
}

LRESULT Tab02::OnShowWindow(WPARAM shown, LPARAM) {
    if (shown) OnTcnSelchangeObjectTab(nullptr, nullptr);
    // Hands the message on to the default processing, which this handler only adds to.
    return Default();
}

void Tab02::ShowSelectedObjectives() {
    CString lines;
    for (int address = 1; address <= kAddresses; ++address) {
        CString name;
        if (CWnd* list = GetDlgItem(IDC_TAB02_LIST1 + address - 1)) {
            const LRESULT selected = list->SendMessage(LB_GETCURSEL);
            // An LB_ERR from either query skips the text, and the address still gets its line, for
            // example "OBJ. 3:" with nothing after it.
            const LRESULT length = selected == LB_ERR ? LB_ERR : list->SendMessage(LB_GETTEXTLEN, selected);
            if (length != LB_ERR) {
                // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, so a text
                // of 4 units needs a buffer of 5.
                std::u16string text(static_cast<size_t>(length) + 1, u'\0');
                list->SendMessage(LB_GETTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
                name = CString(text.c_str());
            }
        }
        CString line;
        line.Format(u"OBJ. %d:", address);
        lines += line + name + u"\r\n";
    }
    SetDlgItemText(IDC_TAB02_NAMES2, lines);
}

int Tab02::SelectedCode(int address) const {
    CWnd* list = GetDlgItem(IDC_TAB02_LIST1 + address - 1);
    if (list == nullptr) return 0;
    const LRESULT selected = list->SendMessage(LB_GETCURSEL);
    // Every list keeps a selection; without one the address registers nothing.
    if (selected == LB_ERR) return 0;
    // The code is the entry's item data, not its position, because the list order differs from the
    // code order.
    return static_cast<int>(list->SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(selected)));
}

void Tab02::OnBnClickedSet() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    // Set is disabled for the exchange, so the focus moves on to the next
    // control, and the hint box the answer brings gives it back there (Exit,
    // which Space would press): once it is over the keys go back to Set.
    const HWND pressed = ::GetFocus();
    host->DisableAllControls();
    // Read after the disabling, so that the end of the method can tell whether the focus is still
    // where the disabling put it.
    const HWND movedTo = ::GetFocus();
    host->m_bObjectiveChanged = 1;
    CString command;
    if (host->m_nConnectKind == qm::console::kConnectController) {
        // cOIS carries no address of its own, so each one must directly follow the cOSA that names
        // its address; cDEC2:1 goes out once, after all five pairs.
        for (int address = 1; address <= kAddresses; ++address) {
            command.Format(u"cOSA%d", address);
            host->SendCommand(command);
            command.Format(u"cOIS%d", qm::console::ControllerObjectiveNumber(SelectedCode(address)));
            host->SendCommand(command);
        }
        host->SendCommand(CString(u"cDEC2:1"));
    } else {
        // Here the address is given by position in two comma lists, so an address without a choice
        // must still fill its place: codes 3, none and 12 start the list as "3,0,12".
        CString codes, magnifications;
        for (int address = 1; address <= kAddresses; ++address) {
            const int code = SelectedCode(address);
            if (address > 1) {
                codes += u",";
                magnifications += u",";
            }
            codes.AppendFormat(u"%d", code);
            // The code is tested before it is used as an index into the magnification table; a
            // code that fails the test sends "0".
            magnifications += CString(qm::console::IsObjectiveCode(code) ? g_strObjectiveMagTab02[code].c_str() : "0");
        }
        host->SendCommand(u"cMGC" + codes);
        host->SendCommand(u"cMGA" + magnifications);
        host->SendCommand(CString(u"cDEA2"));
    }
    host->SendCommand(CString(u"rMGR"));
    host->SendCommand(CString(u"rMGS"));
    host->EnableAllControls();
    // The focus goes back only if the disabling moved it, nothing has moved it since, and the old
    // control can take it again.
    if (pressed != nullptr && pressed != movedTo && ::GetFocus() == movedTo && ::IsWindowEnabled(pressed) &&
        ::IsWindowVisible(pressed))
        ::SetFocus(pressed);
}
