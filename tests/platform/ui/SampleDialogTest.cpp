// A dialog with one control of each kind, driven end to end as a person
// would, with a scripted file dialog and message boxes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

enum : int {
    kSave = 100, kApply, kCheck, kRadio1, kRadio2, kLabel, kNumber, kList, kCombo, kTable, kTabs, kSlider, kCount,
    kSpin, kProgress, kFrame
};

const WCHAR* const kSpeeds[] = {u"Slow", u"Normal", u"Fast"};
const DialogItem kItems[] = {
    Control(kFrame, WC_BUTTON, u"Sample", BS_GROUPBOX, 2, 2, 296, 176),
    Control(kLabel, WC_STATIC, u"Ready", SS_LEFT, 8, 12, 120, 10),
    Control(kNumber, WC_EDIT, u"", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 8, 26, 50, 12),
    Control(kApply, WC_BUTTON, u"&Apply", BS_PUSHBUTTON | WS_TABSTOP, 62, 25, 40, 14),
    Control(kCheck, WC_BUTTON, u"&Lamp", BS_AUTOCHECKBOX | WS_TABSTOP, 108, 26, 40, 10),
    Control(kRadio1, WC_BUTTON, u"Manual", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 150, 26, 40, 10),
    Control(kRadio2, WC_BUTTON, u"Auto", BS_AUTORADIOBUTTON, 195, 26, 40, 10),
    Control(kList, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_TABSTOP | WS_GROUP, 8, 44, 60, 40),
    {kCombo, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 0, 72, 44, 60, 50, kSpeeds},
    Control(kTable, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 8, 90, 140, 60),
    Control(kTabs, WC_TABCONTROL, nullptr, WS_TABSTOP, 155, 44, 135, 30),
    Control(kSlider, TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP, 155, 80, 135, 20),
    Control(kCount, WC_EDIT, u"", WS_TABSTOP, 155, 105, 40, 12),
    Control(kSpin, UPDOWN_CLASS, nullptr, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 10, 12),
    Control(kProgress, PROGRESS_CLASS, nullptr, 0, 155, 125, 135, 10),
    Control(kSave, WC_BUTTON, u"&Save...", BS_PUSHBUTTON | WS_TABSTOP, 155, 140, 50, 14),
    Control(IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 190, 160, 50, 14),
    Control(IDCANCEL, WC_BUTTON, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 245, 160, 50, 14),
};
const DialogTemplate kSample{500, 0x0409, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 0, 0, 0, 300, 180,
                             u"Sample", 9, u"MS UI Gothic", kItems};

std::u16string Number(int value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The program behind the sample dialog.
INT_PTR SampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto item = [hwnd](int id) { return GetDlgItem(hwnd, id); };
    switch (message) {
        case WM_INITDIALOG: {
            for (const WCHAR* name : {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon"})
                SendMessageW(item(kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            WCHAR title[] = u"Recipe";
            LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, LVCFMT_LEFT, 120, title, 0, 0};
            SendMessageW(item(kTable), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
            for (int i = 0; i < 3; ++i) {
                std::u16string text = u"Recipe " + Number(i + 1);
                LVITEMW row{LVIF_TEXT, i, 0, 0, 0, text.data(), 0, 0, 0, 0};
                SendMessageW(item(kTable), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
                TCITEMW tab{TCIF_TEXT, 0, 0, text.data(), 0, 0, 0};
                SendMessageW(item(kTabs), TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
            }
            SendMessageW(item(kSlider), TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
            SendMessageW(item(kSpin), UDM_SETRANGE32, 0, 9);
            CheckDlgButton(hwnd, kRadio1, BST_CHECKED);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kApply: {
                    BOOL ok = FALSE;
                    UINT value = GetDlgItemInt(hwnd, kNumber, &ok, FALSE);
                    if (!ok || value > 100) {
                        MessageBoxW(hwnd, u"Enter a number from 0 to 100.", u"Sample", MB_OK | MB_ICONEXCLAMATION);
                        SetFocus(item(kNumber));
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
                    ofn.lpstrFilter = u"XML Files (*.xml)\0*.xml\0\0";
                    ofn.lpstrFile = path;
                    ofn.nMaxFile = 260;
                    ofn.lpstrDefExt = u"xml";
                    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON;
                    if (!GetSaveFileNameW(&ofn)) return TRUE;
                    std::u16string question = u"Overwrite ok?\n" + std::u16string(path);
                    if (MessageBoxW(hwnd, question.c_str(), u"Sample", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                        SetDlgItemTextW(hwnd, kLabel, (u"Saved " + std::u16string(path + ofn.nFileOffset)).c_str());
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
                    if (HIWORD(wParam) == LBN_SELCHANGE)
                        SendMessageW(item(kProgress), PBM_SETPOS, SendMessageW(item(kList), LB_GETCURSEL, 0, 0) * 25, 0);
                    if (HIWORD(wParam) == LBN_DBLCLK)
                        MessageBoxW(hwnd, u"Open the recipe?", u"Sample", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
                    return TRUE;
                case IDOK:
                case IDCANCEL: EndDialog(hwnd, LOWORD(wParam)); return TRUE;
                default: return FALSE;
            }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == kTabs && header->code == TCN_SELCHANGE) {
                LVITEMW state{};
                state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(item(kTable), LVM_SETITEMSTATE, SendMessageW(item(kTabs), TCM_GETCURSEL, 0, 0),
                             reinterpret_cast<LPARAM>(&state));
            }
            if (header->idFrom == kTable && header->code == NM_DBLCLK) {
                int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
                SetDlgItemTextW(hwnd, kLabel, row < 0 ? u"No recipe" : (u"Recipe " + Number(row + 1)).c_str());
            }
            return TRUE;
        }
        case WM_HSCROLL:
            if (LOWORD(wParam) == TB_ENDTRACK)
                SetDlgItemInt(hwnd, kCount, static_cast<UINT>(SendMessageW(item(kSlider), TBM_GETPOS, 0, 0)), FALSE);
            return TRUE;
        default: return FALSE;
    }
}

TEST(SampleDialogTest, ABadFieldIsReportedAndEnterEndsTheDialog) {
    UiDriver driver;
    driver.OnModalDialog([&](HWND dialog) {
        auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
        EXPECT_EQ(GetFocus(), item(kNumber));

        driver.Type(item(kNumber), u"abc");
        driver.ExpectMessageBox(u"Enter a number", IDOK);
        driver.Click(item(kApply));
        EXPECT_EQ(GetFocus(), item(kNumber)) << "the program sent the focus back to the bad field";
        driver.Type(item(kNumber), u"60");
        EXPECT_EQ(UiDriver::Text(item(kNumber)), u"60") << "typing replaced the selected bad text";
        driver.Key(VK_RETURN);  // Enter presses the default button, OK
        EXPECT_FALSE(IsWindowVisible(dialog));
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kSample, nullptr, &SampleProc, 0), IDOK);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].m_type, MB_OK | MB_ICONEXCLAMATION);
}

TEST(SampleDialogTest, ListsTablesBarsAndFileDialog) {
    UiDriver driver;
    driver.OnModalDialog([&](HWND dialog) {
        auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
        driver.Type(item(kNumber), u"60");
        driver.Click(item(kApply));
        EXPECT_EQ(UiDriver::Position(item(kProgress)), 60);

        driver.Click(item(kCheck));
        EXPECT_EQ(UiDriver::Checked(item(kCheck)), 1);
        driver.Click(item(kRadio2));
        EXPECT_EQ(UiDriver::Checked(item(kRadio1)), 0);
        EXPECT_EQ(UiDriver::Checked(item(kRadio2)), 1);

        driver.SelectListItem(item(kList), 3);
        EXPECT_EQ(UiDriver::Position(item(kProgress)), 75);
        driver.ExpectMessageBox(u"Open the recipe?", IDYES);
        driver.DoubleClickListItem(item(kList), 3);

        driver.SelectComboItem(item(kCombo), 2);
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Fast");

        driver.SelectTab(item(kTabs), 2);
        EXPECT_EQ(UiDriver::Selections(item(kTable)), std::vector<int>{2});
        driver.DoubleClickRow(item(kTable), 0);
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Recipe 1");
        driver.DoubleClickRow(item(kTable), -1);
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"No recipe");

        driver.DragTrackbar(item(kSlider), 7);
        EXPECT_EQ(UiDriver::Text(item(kCount)), u"7");
        driver.Spin(item(kSpin), 1);
        EXPECT_EQ(UiDriver::Text(item(kCount)), u"8");
        EXPECT_EQ(UiDriver::Range(item(kSpin)), std::make_pair(0, 9));

        driver.ExpectFileDialog(u"C:\\Users\\me\\Documents\\setup");
        driver.ExpectMessageBox(u"Overwrite ok?\nC:\\Users\\me\\Documents\\setup.xml", IDOK);
        driver.Key('S', false, false, true);  // Alt+S, the button's mnemonic
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Saved setup.xml");
        driver.ExpectFileDialog(std::nullopt);
        driver.Click(item(kSave));
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Saved setup.xml") << "cancelled: nothing saved";

        driver.Close(dialog);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kSample, nullptr, &SampleProc, 0), IDCANCEL);
    ASSERT_EQ(driver.FileDialogs().size(), 2u);
    const auto& request = driver.FileDialogs()[0];
    EXPECT_TRUE(request.m_save);
    EXPECT_EQ(request.m_defaultExtension, u"xml");
    ASSERT_EQ(request.m_filters.size(), 1u);
    EXPECT_EQ(request.m_filters[0].second, u"*.xml");
    EXPECT_EQ(request.m_flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON);
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].m_type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

TEST(SampleDialogTest, UnexpectedBoxesFailAndWithoutAResponderTheDefaultAnswers) {
    EXPECT_NONFATAL_FAILURE(
        {
            UiDriver driver;
            EXPECT_EQ(MessageBoxW(nullptr, u"Surprise", u"Sample", MB_YESNO | MB_DEFBUTTON2), IDNO);
        },
        "unexpected message box: Surprise");
    EXPECT_NONFATAL_FAILURE(
        {
            UiDriver driver;
            driver.ExpectMessageBox(u"Never", IDOK);
        },
        "expected message box never came: Never");
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"Headless", u"Sample", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    WCHAR path[16] = u"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFile = path;
    ofn.nMaxFile = 16;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Headless"), std::string::npos);

    UiDriver driver;
    driver.ExpectFileDialog(u"C:\\a\\very-long-name.ini");
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL) << "a path that does not fit is no answer";
}

}  // namespace
}  // namespace qm::test
