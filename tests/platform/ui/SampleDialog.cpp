/*
 * Builds an English and a Japanese dialog template from one shared item list and answers the
 * messages of both with a single procedure. The language travels as the dialog's creation
 * parameter: WM_INITDIALOG stores it in DWLP_USER, and later messages read it back through TextsOf
 * to choose their strings. Template and parameter are picked separately, so a caller has to pass a
 * matching pair. Once the controls are filled, WM_COMMAND, WM_NOTIFY and WM_HSCROLL turn input on
 * one control into a visible result on another, such as the label, the progress bar or the count
 * field. Apart from the language slot, the state lives in the controls themselves.
 */
#include "tests/platform/ui/SampleDialog.h"

#include <string>

#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/gdi/Gdi.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;

// The texts of one language.
struct Texts {
    const WCHAR* m_recipe;       // the rows and tabs: "<recipe> 1"...
    const WCHAR* m_column;
    const WCHAR* m_badNumber;
    // Ends in a line break because the chosen path is appended to it.
    const WCHAR* m_overwrite;
    const WCHAR* m_saved;
    const WCHAR* m_noRecipe;
    const WCHAR* m_open;
    const WCHAR* m_caption;
    // Five names give list indexes 0 to 4, which the procedure multiplies by 25 to fill the
    // progress bar from 0 to 100.
    const WCHAR* m_names[5];
};
// Filled by position, and the fields are all of one string type, so a swapped pair would compile
// and show the wrong text.
const Texts kEnglish{u"Recipe", u"Recipe", u"Enter a number from 0 to 100.", u"Overwrite ok?\n", u"Saved ",
                     u"No recipe", u"Open the recipe?", u"Sample", {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon"}};
const Texts kJapanese{u"レシピ", u"レシピ名", u"0 から 100 までの数を入力してください。", u"上書きしますか?\n", u"保存しました ",
                      u"レシピなし", u"レシピを開きますか?", u"サンプル", {u"対物", u"照明", u"焦点", u"絞り", u"試料"}};

const WCHAR* const kSpeeds[] = {u"Slow", u"Normal", u"Fast"};
const WCHAR* const kSpeedsJa[] = {u"低速", u"標準", u"高速"};

// Items in tab order; WS_CHILD and WS_VISIBLE come from the dialog manager's rules.
constexpr DWORD kShown = WS_VISIBLE;
// One list for both languages keeps ids, styles and positions identical; only the texts are
// arguments. Order matters beyond tabbing: UDS_AUTOBUDDY attaches the spin control to the item
// before it, so kSpin has to follow kCount. WS_GROUP on kRadio1 opens the radio group and the one
// on kList closes it, so the two radio buttons switch only each other off.
#define QM_SAMPLE_ITEMS(frame, ready, apply, lamp, manual, automatic, speeds, save, cancel, reset)                   \
    {                                                                                                                 \
        {kFrame, WC_BUTTON, frame, BS_GROUPBOX | kShown, 0, 2, 2, 296, 176},                                          \
            {kLabel, WC_STATIC, ready, SS_LEFT | kShown, 0, 8, 12, 120, 10},                                          \
            {kNumber, WC_EDIT, u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP | kShown, 0, 8, 26, 50, 12},  \
            {kApply, WC_BUTTON, apply, BS_PUSHBUTTON | WS_TABSTOP | kShown, 0, 62, 25, 40, 14},                       \
            {kCheck, WC_BUTTON, lamp, BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 108, 26, 40, 10},                     \
            {kRadio1, WC_BUTTON, manual, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP | kShown, 0, 150, 26, 40, 10},   \
            {kRadio2, WC_BUTTON, automatic, BS_AUTORADIOBUTTON | kShown, 0, 195, 26, 40, 10},                         \
            {kList, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | kShown, 0, 8,  \
             44, 60, 40},                                                                                             \
            {kCombo, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | kShown, 0, 72, 44, 60, 50, speeds},        \
            {kTable, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | kShown, 0, 8, 90,    \
             140, 60},                                                                                                \
            {kTabs, WC_TABCONTROL, nullptr, WS_TABSTOP | kShown, 0, 155, 44, 135, 30},                                \
            {kSlider, TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP | kShown, 0, 155, 80, 135, 20},             \
            {kCount, WC_EDIT, u"", WS_BORDER | WS_TABSTOP | kShown, 0, 155, 105, 40, 12},                             \
            {kSpin, UPDOWN_CLASS, nullptr, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | kShown, 0, 0, 0, 10, 12}, \
            {kProgress, PROGRESS_CLASS, nullptr, WS_BORDER | kShown, 0, 155, 125, 135, 10},                           \
            {kSave, WC_BUTTON, save, BS_PUSHBUTTON | WS_TABSTOP | kShown, 0, 155, 140, 50, 14},                       \
            {IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | kShown, 0, 190, 160, 50, 14},                    \
            {IDCANCEL, WC_BUTTON, cancel, BS_PUSHBUTTON | WS_TABSTOP | kShown, 0, 245, 160, 50, 14},                  \
            {kReset, WC_BUTTON, reset, BS_PUSHBUTTON | WS_DISABLED | kShown, 0, 8, 158, 50, 14},                      \
            {kIcon, WC_STATIC, nullptr, SS_ICON | kShown, 0, 70, 153, 20, 20},                                        \
    }

const DialogItem kItems[] = QM_SAMPLE_ITEMS(u"Sample", u"Ready", u"&Apply", u"&Lamp", u"Manual", u"Auto", kSpeeds,
                                            u"&Save...", u"Cancel", u"Reset");
const DialogItem kItemsJa[] = QM_SAMPLE_ITEMS(u"サンプル", u"準備完了", u"適用(&A)", u"ランプ(&L)", u"手動", u"自動",
                                              kSpeedsJa, u"保存(&S)...", u"キャンセル", u"リセット");
#undef QM_SAMPLE_ITEMS

const DialogTemplate kSample{500, 0x0409, kPopup, 0, 0, 0, 300, 180, u"Sample", 9, u"MS UI Gothic", kItems};
const DialogTemplate kSampleJa{500, 0x0411, kPopup, 0, 0, 0, 300, 180, u"サンプル", 9, u"MS UI Gothic", kItemsJa};

// Widening char by char is enough, as the decimal text of an int is plain ASCII.
std::u16string Number(int value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Any nonzero value picks Japanese. The answer is right only after WM_INITDIALOG has stored the
// parameter.
const Texts& TextsOf(HWND hwnd) {
    return GetWindowLongPtrW(hwnd, DWLP_USER) ? kJapanese : kEnglish;
}

}  // namespace

const DialogTemplate& SampleTemplate(bool japanese) { return japanese ? kSampleJa : kSample; }

INT_PTR SampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto item = [hwnd](int id) { return GetDlgItem(hwnd, id); };
    switch (message) {
        case WM_INITDIALOG: {
            // Has to come before the first TextsOf call, which reads this slot.
            SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
            const Texts& texts = TextsOf(hwnd);
            for (const WCHAR* name : texts.m_names)
                SendMessageW(item(kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            // A local copy, since the column structure takes a pointer to writable text.
            std::u16string title = texts.m_column;
            LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 120, title.data(), 0, 0};
            SendMessageW(item(kTable), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
            // Rows and tabs are made in step, with the same text at the same index. The tab
            // handler relies on this when it uses a tab's index as a row number. Index 0 reads
            // "Recipe 1".
            for (int i = 0; i < 3; ++i) {
                std::u16string text = texts.m_recipe + (u" " + Number(i + 1));
                LVITEMW row{LVIF_TEXT, i, 0, 0, 0, text.data(), 0, 0, 0, 0};
                SendMessageW(item(kTable), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
                TCITEMW tab{TCIF_TEXT, 0, 0, text.data(), 0, 0, 0};
                SendMessageW(item(kTabs), TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
            }
            // TBM_SETRANGE packs both ends into lParam, while UDM_SETRANGE32 below takes the
            // minimum in wParam and the maximum in lParam.
            SendMessageW(item(kSlider), TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
            SendMessageW(item(kSpin), UDM_SETRANGE32, 0, 9);
            SendMessageW(item(kIcon), STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)), 0);
            CheckDlgButton(hwnd, kRadio1, BST_CHECKED);
            // TRUE lets the dialog manager set the focus itself. It goes to the first tab stop,
            // kNumber, as the frame and the label before it have no WS_TABSTOP.
            return TRUE;
        }
        case WM_COMMAND:
            // Only the control's id is matched here; the combo box and the list send several kinds
            // of notification, so their cases test HIWORD as well.
            switch (LOWORD(wParam)) {
                case kApply: {
                    BOOL ok = FALSE;
                    // Read as unsigned, so one upper bound covers the range 0 to 100. Text that is
                    // no number, such as "abc", leaves ok FALSE.
                    UINT value = GetDlgItemInt(hwnd, kNumber, &ok, FALSE);
                    if (!ok || value > 100) {
                        MessageBoxW(hwnd, TextsOf(hwnd).m_badNumber, TextsOf(hwnd).m_caption, MB_OK | MB_ICONEXCLAMATION);
                        SetFocus(item(kNumber));
                        // Selects the whole text, so that the next typing replaces the bad value
                        // instead of adding to it.
                        SendMessageW(item(kNumber), EM_SETSEL, 0, -1);
                    } else {
                        SendMessageW(item(kProgress), PBM_SETPOS, value, 0);
                    }
                    return TRUE;
                }
                case kSave: {
                    WCHAR path[260] = u"";
                    OPENFILENAMEW ofn{};
                    ofn.lStructSize = sizeof(ofn);
                    ofn.hwndOwner = hwnd;
                    // Pairs of description and pattern, each string ended by a NUL and the list by
                    // an extra one.
                    ofn.lpstrFilter = u"XML Files (*.xml)\0*.xml\0\0";
                    ofn.lpstrFile = path;
                    ofn.nMaxFile = 260;
                    // Given without the dot; a typed "setup" comes back as "setup.xml".
                    ofn.lpstrDefExt = u"xml";
                    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON;
                    // A cancelled dialog leaves the label as it was and asks nothing.
                    if (!GetSaveFileNameW(&ofn)) return TRUE;
                    // Asked for every chosen path, without looking whether the file exists. An OK
                    // changes only the label; no file is written.
                    std::u16string question = TextsOf(hwnd).m_overwrite + std::u16string(path);
                    // nFileOffset skips the directory: for C:\Users\me\Documents\setup.xml it is
                    // 22, which leaves "setup.xml" for the label.
                    if (MessageBoxW(hwnd, question.c_str(), TextsOf(hwnd).m_caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                        SetDlgItemTextW(hwnd, kLabel, (TextsOf(hwnd).m_saved + std::u16string(path + ofn.nFileOffset)).c_str());
                    return TRUE;
                }
                case kCombo:
                    if (HIWORD(wParam) == CBN_SELCHANGE) {
                        WCHAR text[32];
                        GetDlgItemTextW(hwnd, kCombo, text, 32);
                        SetDlgItemTextW(hwnd, kLabel, text);
                    }
                    return TRUE;
                case kList:
                    // Index 3 moves the bar to 75, and the last index, 4, to 100.
                    if (HIWORD(wParam) == LBN_SELCHANGE)
                        SendMessageW(item(kProgress), PBM_SETPOS, SendMessageW(item(kList), LB_GETCURSEL, 0, 0) * 25, 0);
                    // The answer is not used; the box is raised only to be seen and answered.
                    if (HIWORD(wParam) == LBN_DBLCLK)
                        MessageBoxW(hwnd, TextsOf(hwnd).m_open, TextsOf(hwnd).m_caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
                    return TRUE;
                case IDOK:
                // The button's id becomes the result of the DialogBox call. Enter, Escape and the
                // close box reach this case too, as the dialog manager turns them into IDOK or
                // IDCANCEL.
                case IDCANCEL: EndDialog(hwnd, LOWORD(wParam)); return TRUE;
                default: return FALSE;
            }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == kTabs && header->code == TCN_SELCHANGE) {
                LVITEMW state{};
                // The mask names the bits to change and the state their new values, so both need
                // the same flags. The table is LVS_SINGLESEL, so selecting this row drops the
                // previous selection.
                state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(item(kTable), LVM_SETITEMSTATE, SendMessageW(item(kTabs), TCM_GETCURSEL, 0, 0),
                             reinterpret_cast<LPARAM>(&state));
            }
            if (header->idFrom == kTable && header->code == NM_DBLCLK) {
                // The row is -1 when the double click hit no item.
                int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
                // Both branches become a temporary string that lives until the call returns, so
                // c_str() stays valid. Row 0 gives "Recipe 1".
                SetDlgItemTextW(hwnd, kLabel,
                                row < 0 ? TextsOf(hwnd).m_noRecipe : (TextsOf(hwnd).m_recipe + (u" " + Number(row + 1))).c_str());
            }
            return TRUE;
        }
        case WM_HSCROLL:
            // Acts once, when the tracking ends, and asks the slider for its position because this
            // code carries none in wParam.
            if (LOWORD(wParam) == TB_ENDTRACK)
                SetDlgItemInt(hwnd, kCount, static_cast<UINT>(SendMessageW(item(kSlider), TBM_GETPOS, 0, 0)), FALSE);
            return TRUE;
        // FALSE hands the message back to the dialog manager for its default handling.
        default: return FALSE;
    }
}

}  // namespace qm::test
