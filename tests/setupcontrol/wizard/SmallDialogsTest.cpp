// The small dialogs driven as a person would: what each accepts and
// refuses, and how each looks in English and Japanese.
#include "setupcontrol/wizard/DlgConnect.h"
#include "setupcontrol/wizard/DlgInputPassword.h"
#include "setupcontrol/wizard/DlgPassword.h"
#include "setupcontrol/wizard/DlgSelectSetup.h"
#include "setupcontrol/wizard/QMMessageBox.h"
#include "tests/setupcontrol/wizard/WizardFixture.h"

namespace qm::test {
namespace {

using SmallDialogsTest = WizardFixture;

// The start of the refusal text in both password dialogs; the input dialog adds a line naming the
// field, the change dialog shows it as it is.
const std::u16string kAllowed = u"Please input it again.\nA-Z, a-z, 0-9, space, and  ( ) + , - . / : ; @ ^ _";

CStringArray Lines(std::initializer_list<const WCHAR*> texts) {
    CStringArray lines;
    for (const WCHAR* text : texts) lines.Add(text);
    return lines;
}

// Replaces the whole text at once, without keystrokes, so a test can start a field afresh.
void SetText(HWND edit, const WCHAR* text) { ::SetWindowTextW(edit, text); }

// Reads the selection through the two pointers, as the message's return value has only 16 bits for
// each end. A fully selected text of four characters gives (0, 4).
std::pair<int, int> Selection(HWND edit) {
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

TEST_F(SmallDialogsTest, ConnectOffersOkOnlyForAChosenDevice) {
    CDlgConnect dlg;
    dlg.SetDevices(Lines({u"QM720KR (1)", u"QM-XEPO (2)"}));
    // Set up before DoModal, which does not return until the dialog closes; the handler does its
    // work while the dialog is open and has to end it.
    m_driver.OnModalDialog([&](HWND d) {
        HWND list = UiDriver::Item(d, IDC_DEVICE_LIST);
        EXPECT_EQ(UiDriver::Items(list), (std::vector<std::u16string>{u"QM720KR (1)", u"QM-XEPO (2)"}));
        EXPECT_FALSE(UiDriver::Enabled(UiDriver::Item(d, IDOK)));
        ASSERT_TRUE(m_driver.SelectListItem(list, 0));
        EXPECT_TRUE(UiDriver::Enabled(UiDriver::Item(d, IDOK)));
        ASSERT_TRUE(m_driver.DoubleClickListItem(list, 1));  // closes with the line clicked
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nSelect, 1);

    CDlgConnect empty;
    m_driver.OnModalDialog([&](HWND d) {
        // With no devices there is nothing to choose, so Cancel is the way out and the selection
        // stays -1.
        EXPECT_FALSE(UiDriver::Enabled(UiDriver::Item(d, IDOK)));
        ASSERT_TRUE(m_driver.Click(d, IDCANCEL));
    });
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    EXPECT_EQ(empty.m_nSelect, -1);
}

TEST_F(SmallDialogsTest, InputPasswordRefusesOtherCharactersAndKeepsWhatWasTyped) {
    CDlgInputPassword dlg;
    // The refusal is announced beforehand, since the box comes up inside the click on OK and has
    // to be answered there.
    m_driver.ExpectMessageBox(kAllowed + u"\nPassword", IDOK);
    m_driver.OnModalDialog([&](HWND d) {
        HWND edit = UiDriver::Item(d, IDC_PASSWORD_EDIT);
        ASSERT_TRUE(m_driver.Type(edit, u"pass*word"));
        ASSERT_TRUE(m_driver.Click(d, IDOK));
        EXPECT_TRUE(UiDriver::Shown(d)) << "refused input keeps the dialog";
        EXPECT_EQ(UiDriver::Text(edit), u"pass*word");
        // Emptied first, so that the length limit is measured from nothing: of the 17 letters
        // typed, A to O stay and P and Q are dropped.
        SetText(edit, u"");
        ASSERT_TRUE(m_driver.Type(edit, u"ABCDEFGHIJKLMNOPQ"));
        EXPECT_EQ(UiDriver::Text(edit), u"ABCDEFGHIJKLMNO") << "fifteen characters at most";
        ASSERT_TRUE(m_driver.Click(d, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPassword, u"ABCDEFGHIJKLMNO");
    // One box for two clicks on OK: the asterisk was refused, the fifteen letters passed without a
    // message.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].m_caption, u"QM Setup");
    EXPECT_EQ(m_driver.MessageBoxes()[0].m_type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));

    // Asked again after a wrong password, the same object takes an empty one.
    m_driver.OnModalDialog([&](HWND d) { ASSERT_TRUE(m_driver.Click(d, IDOK)); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // An empty password is accepted, and it replaces the one left from the first round.
    EXPECT_EQ(dlg.m_strPassword, u"");
}

TEST_F(SmallDialogsTest, PasswordChecksBothFieldsAndAsksBeforeClosing) {
    CDlgPassword dlg;
    // The answers in the order of the four clicks on OK: old field refused, new field refused,
    // question cancelled, question confirmed. The question comes only after both fields pass.
    m_driver.ExpectMessageBox(kAllowed, IDOK);
    m_driver.ExpectMessageBox(kAllowed, IDOK);
    m_driver.ExpectMessageBox(u"Really ?", IDCANCEL);
    m_driver.ExpectMessageBox(u"Really ?", IDOK);
    m_driver.OnModalDialog([&](HWND d) {
        HWND oldEdit = UiDriver::Item(d, IDC_OLD_PASSWORD);
        HWND newEdit = UiDriver::Item(d, IDC_NEW_PASSWORD);
        ASSERT_TRUE(m_driver.Type(oldEdit, u"old!"));
        // Valid from the start, so the first refusal can only come from the "!" in the old field.
        ASSERT_TRUE(m_driver.Type(newEdit, u"new pass"));
        ASSERT_TRUE(m_driver.Click(d, IDOK));
        // The refused field gets the focus with its text selected, so that typing replaces it; the
        // focus also tells which of the two was refused, as the message does not.
        EXPECT_EQ(::GetFocus(), oldEdit);
        EXPECT_EQ(Selection(oldEdit), std::make_pair(0, 4));
        SetText(oldEdit, u"old-1");
        // The accented letter is one UTF-16 unit, so selecting all of this text is again (0, 4).
        SetText(newEdit, u"new\u00e9");
        ASSERT_TRUE(m_driver.Click(d, IDOK));
        EXPECT_EQ(::GetFocus(), newEdit);
        EXPECT_EQ(Selection(newEdit), std::make_pair(0, 4));
        SetText(newEdit, u"new (2)");
        ASSERT_TRUE(m_driver.Click(d, IDOK));
        EXPECT_TRUE(UiDriver::Shown(d)) << "Cancel on the question keeps the dialog";
        ASSERT_TRUE(m_driver.Click(d, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strOldPassword, u"old-1");
    EXPECT_EQ(dlg.m_strNewPassword, u"new (2)");
    ASSERT_EQ(m_driver.MessageBoxes().size(), 4u);
    EXPECT_EQ(m_driver.MessageBoxes()[2].m_type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
}

TEST_F(SmallDialogsTest, SelectSetupOffersEveryItemChosenAndReturnsTheChosenInOrder) {
    CDlgSelectSetup dlg;
    dlg.SetItems(Lines({u"SYSTEM", u"NOSEPIECE", u"FILTER", u"INTERLOCK"}));
    m_driver.OnModalDialog([&](HWND d) {
        HWND list = UiDriver::Item(d, IDC_SETUP_ITEMS);
        EXPECT_EQ(UiDriver::Selections(list), (std::vector<int>{0, 1, 2, 3}));
        // With true as the last argument the click toggles the line. All four start chosen, so
        // this takes NOSEPIECE out and leaves the other three in their order.
        ASSERT_TRUE(m_driver.SelectListItem(list, 1, true));
        ASSERT_TRUE(m_driver.Click(d, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dlg.m_strSelected.GetSize(), 3);
    EXPECT_EQ(dlg.m_strSelected[0], u"SYSTEM");
    EXPECT_EQ(dlg.m_strSelected[1], u"FILTER");
    EXPECT_EQ(dlg.m_strSelected[2], u"INTERLOCK");

    // The same object is used again, to show that a new offer clears the earlier result before the
    // dialog is even opened.
    dlg.SetItems(Lines({u"SYSTEM", u"CONTROL"}));
    EXPECT_EQ(dlg.m_strSelected.GetSize(), 0) << "offering anew forgets the last choice";
    m_driver.OnModalDialog([&](HWND d) {
        HWND list = UiDriver::Item(d, IDC_SETUP_ITEMS);
        ASSERT_TRUE(m_driver.SelectListItem(list, 0, true));
        ASSERT_TRUE(m_driver.SelectListItem(list, 1, true));
        EXPECT_TRUE(UiDriver::Selections(list).empty());
        // OK is accepted with nothing chosen; callers get IDOK and an empty list and must allow
        // for that.
        ASSERT_TRUE(m_driver.Click(d, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strSelected.GetSize(), 0);
}

TEST_F(SmallDialogsTest, TheMessageWindowOnlyHidesWhenClosedAndGoesWithItsOwner) {
    // Allocated with new and not deleted here, because destroying the window also deletes the
    // object. The handle is kept apart so that it can still be tested when the pointer is no
    // longer valid.
    auto* box = new CQMMessageBox;
    box->SetMessage(u"AF Setting is running.");
    ASSERT_TRUE(box->Create(&m_control));
    box->ShowWindow(SW_SHOW);
    m_driver.Pump();
    HWND hwnd = box->m_hWnd;
    EXPECT_EQ(UiDriver::Text(UiDriver::Item(hwnd, IDC_MESSAGE_TEXT)), u"AF Setting is running.");
    EXPECT_FALSE(UiDriver::Shown(UiDriver::Item(hwnd, IDOK)));
    const RECT own = UiDriver::ScreenRect(hwnd), owner = UiDriver::ScreenRect(m_control.m_hWnd);
    // The window is centred on its owner. One pixel of difference is allowed, as halving an odd
    // size rounds.
    EXPECT_NEAR((own.left + own.right) / 2, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR((own.top + own.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    // WM_CLOSE hides the window but keeps it, so the same object can be shown again below.
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_FALSE(UiDriver::Shown(hwnd));
    box->ShowWindow(SW_SHOW);
    box->DestroyWindow();  // the object goes with its window
    EXPECT_FALSE(::IsWindow(hwnd));

    auto* empty = new CQMMessageBox;
    // A null message is taken as an empty text.
    empty->SetMessage(nullptr);
    ASSERT_TRUE(empty->Create(&m_control));
    EXPECT_EQ(UiDriver::Text(UiDriver::Item(empty->m_hWnd, IDC_MESSAGE_TEXT)), u"");
    empty->DestroyWindow();
}

// Each dialog in each language, for a person to look at.
TEST_F(SmallDialogsTest, PicturesOfEachDialogInBothLanguages) {
    for (const char* lang : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        UiLanguage language(lang);
        const std::string suffix = lang[0] == 'j' ? "-ja.png" : "-en.png";
        // Makes the handler for one dialog: take the picture, check it and cancel. The handler
        // runs after capture has returned, so it holds its own copies of the name and the suffix.
        auto capture = [&](const char* name) {
            return [this, name, suffix](HWND d) {
                const std::string file = WizardArtifactPath(name + suffix);
                EXPECT_TRUE(qm::gdi::CaptureWindowToPng(d, file.c_str()));
                // A file can be written and still show an empty dialog, so a minimum of ink pixels
                // is asked for as well.
                EXPECT_GT(PicturePixels(file, IsInk), 100) << file << ": its texts drawn";
                ASSERT_TRUE(m_driver.Click(d, IDCANCEL));
            };
        };
        // The sample lines give the lists something to draw. DoModal's results are not looked at,
        // since each handler ends with Cancel.
        CDlgConnect connect;
        connect.SetDevices(Lines({u"Simulation", u"QM720KR USB 1", u"QM-XEPO USB 2"}));
        m_driver.OnModalDialog(capture("wizard-connect"));
        connect.DoModal();
        CDlgInputPassword input;
        m_driver.OnModalDialog(capture("wizard-input-password"));
        input.DoModal();
        CDlgPassword password;
        m_driver.OnModalDialog(capture("wizard-password"));
        password.DoModal();
        CDlgSelectSetup select;
        select.SetItems(Lines({u"SYSTEM", u"NOSEPIECE", u"FILTER", u"INTERLOCK", u"CONTROL", u"ILLUMINATOR"}));
        m_driver.OnModalDialog(capture("wizard-select-setup"));
        select.DoModal();
        auto* box = new CQMMessageBox;
        box->SetMessage(lang[0] == 'j' ? u"AF設定を実行しています。" : u"AF Setting is running.");
        ASSERT_TRUE(box->Create(&m_control));
        // This window is not modal, so it is captured directly here instead of from a handler. It
        // holds a single message, hence the lower ink limit of 50.
        box->ShowWindow(SW_SHOW);
        const std::string file = WizardArtifactPath("wizard-message" + suffix);
        EXPECT_TRUE(qm::gdi::CaptureWindowToPng(box->m_hWnd, file.c_str()));
        EXPECT_GT(PicturePixels(file, IsInk), 50) << file << ": its message drawn";
        box->DestroyWindow();
    }
}

}  // namespace
}  // namespace qm::test
