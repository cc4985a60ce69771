// A dialog with one control of each kind, driven end to end as a person
// would, with a scripted file dialog and message boxes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/platform/ui/SampleDialog.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

// Only the reference is bound during static initialization; the template's contents are read when
// a test runs. It is the English one, so the tests pass 0 as the dialog's parameter.
const qm::res::DialogTemplate& kSample = SampleTemplate();

TEST(SampleDialogTest, ABadFieldIsReportedAndEnterEndsTheDialog) {
    UiDriver driver;
    // Registered before the dialog is raised, because DialogBoxIndirectParamW returns only when
    // the dialog has ended; the script has to run while that call is waiting.
    driver.OnModalDialog([&](HWND dialog) {
        auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
        EXPECT_EQ(GetFocus(), item(kNumber));

        driver.Type(item(kNumber), u"abc");
        // Queued before the click, which raises the box and does not return until it is answered.
        driver.ExpectMessageBox(u"Enter a number", IDOK);
        driver.Click(item(kApply));
        EXPECT_EQ(GetFocus(), item(kNumber)) << "the program sent the focus back to the bad field";
        driver.Type(item(kNumber), u"60");
        EXPECT_EQ(UiDriver::Text(item(kNumber)), u"60") << "typing replaced the selected bad text";
        driver.Key(VK_RETURN);  // Enter presses the default button, OK
        // EndDialog hides the window at once, while destroying it waits for the modal loop to
        // finish, so the handle can still be asked here.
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

        // Index 3 times 25 is the 75 expected of the bar.
        driver.SelectListItem(item(kList), 3);
        EXPECT_EQ(UiDriver::Position(item(kProgress)), 75);
        driver.ExpectMessageBox(u"Open the recipe?", IDYES);
        driver.DoubleClickListItem(item(kList), 3);

        driver.SelectComboItem(item(kCombo), 2);
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Fast");

        driver.SelectTab(item(kTabs), 2);
        // The tab's index is used as the row, so the third tab selects the third recipe.
        EXPECT_EQ(UiDriver::Selections(item(kTable)), std::vector<int>{2});
        driver.DoubleClickRow(item(kTable), 0);
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Recipe 1");
        // Row -1 stands for a double click that hits no row.
        driver.DoubleClickRow(item(kTable), -1);
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"No recipe");

        driver.DragTrackbar(item(kSlider), 7);
        EXPECT_EQ(UiDriver::Text(item(kCount)), u"7");
        // The spin control counts on from the 7 the slider left in the shared count field; the
        // procedure itself passes nothing between the two.
        driver.Spin(item(kSpin), 1);
        EXPECT_EQ(UiDriver::Text(item(kCount)), u"8");
        EXPECT_EQ(UiDriver::Range(item(kSpin)), std::make_pair(0, 9));

        // Both answers are queued first, since one key press raises the file dialog and then the
        // question. The path has no extension, so the ".xml" in the question shows that the
        // default one was added.
        driver.ExpectFileDialog(u"C:\\Users\\me\\Documents\\setup");
        driver.ExpectMessageBox(u"Overwrite ok?\nC:\\Users\\me\\Documents\\setup.xml", IDOK);
        driver.Key('S', false, false, true);  // Alt+S, the button's mnemonic
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Saved setup.xml");
        // No message box is queued: after a cancelled file dialog the procedure returns before its
        // question.
        driver.ExpectFileDialog(std::nullopt);
        driver.Click(item(kSave));
        EXPECT_EQ(UiDriver::Text(item(kLabel)), u"Saved setup.xml") << "cancelled: nothing saved";

        driver.Close(dialog);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kSample, nullptr, &SampleProc, 0), IDCANCEL);
    // The cancelled request is recorded as well, hence two. The message boxes number two for
    // another reason: the list's question and a single overwrite question.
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
    // The driver lives inside the checked statement, so that failures reported as late as its
    // destruction are still caught. The unexpected box is answered with its default button, the
    // second of Yes and No.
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
    // Both drivers above are gone by now, so nothing scripts the answers: the box takes its
    // default button and its text goes to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"Headless", u"Sample", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    WCHAR path[16] = u"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFile = path;
    ofn.nMaxFile = 16;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // Zero tells a cancelled dialog from one that failed.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Headless"), std::string::npos);

    UiDriver driver;
    // The path has 23 characters and needs 24 with its terminator, but the buffer still set in ofn
    // holds 16.
    driver.ExpectFileDialog(u"C:\\a\\very-long-name.ini");
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL) << "a path that does not fit is no answer";
}

}  // namespace
}  // namespace qm::test
