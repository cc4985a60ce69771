// Edits, list boxes and combo boxes: state, messages in, notifications out.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Utf.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/input/InputPath.h"
#include "tests/platform/ui/DialogTestSupport.h"
#include "tests/support/UiDriver.h"

namespace qm::test {
namespace {

using qm::res::DialogItem;
using qm::res::DialogTemplate;

// Both fixtures' dialogs are visible from creation, because the tests click and type at the
// controls through the input path.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_VISIBLE;

// The members are built in the order they are declared: the items, the template that takes them,
// the dialog made from the template, then the driver. Moving m_items or m_template below m_dialog
// would create the dialog from data not yet built. Googletest makes a new fixture for each test,
// so text, limits and selections never carry over from one test to the next. The clipboard is not
// a member, so a test that depends on it must set it first.
class EditTest : public ::testing::Test {
protected:
    // Edits 2 and 3 differ only in ES_WANTRETURN, which decides whether Return breaks the line or
    // reaches the default button, so IDOK has to keep BS_DEFPUSHBUTTON. The remaining edits each
    // carry one rule: 4 takes digits, 5 is read-only and 6 is a password. The tests address the
    // controls by these ids.
    const DialogItem m_items[7] = {
        Control(1, WC_EDIT, u"", ES_AUTOHSCROLL | WS_TABSTOP, 5, 5, 60, 12),
        Control(2, WC_EDIT, u"", ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP, 5, 20, 60, 30),
        Control(3, WC_EDIT, u"", ES_MULTILINE | WS_TABSTOP, 5, 55, 60, 30),
        Control(4, WC_EDIT, u"", ES_NUMBER | WS_TABSTOP, 70, 5, 40, 12),
        Control(5, WC_EDIT, u"fixed", ES_READONLY | WS_TABSTOP, 70, 20, 40, 12),
        Control(6, WC_EDIT, u"", ES_PASSWORD | WS_TABSTOP, 70, 35, 40, 12),
        Control(IDOK, WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 70, 40, 14),
    };
    const DialogTemplate m_template{30, 0x0409, kPopup, 0, 0, 0, 120, 90, u"Edits", 9, nullptr, m_items};
    TestDialog m_dialog{m_template};
    UiDriver m_driver;
    // Googletest calls this after the members are constructed, so the dialog window already exists
    // when the driver takes it over.
    void SetUp() override { m_driver.RunDialogLoop(m_dialog.Hwnd()); }
    HWND Item(int id) { return m_dialog.Item(id); }
};

TEST_F(EditTest, TypingNotifiesSetTextNotifiesOnlyASingleLine) {
    // The codes expected below hold no EN_SETFOCUS, so edit 1 must have the focus before typing
    // starts. Whatever was sent on the way there is dropped here.
    m_dialog.TakeHeard();
    m_driver.Type(Item(1), u"ab");
    EXPECT_EQ(UiDriver::Text(Item(1)), u"ab");
    // Each typed character sends its own EN_UPDATE and EN_CHANGE pair, so two characters give four
    // codes.
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 1), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(SendMessageW(Item(1), EM_GETMODIFY, 0, 0), TRUE);
    struct Case {
        int id;
        std::vector<int> codes;
    };
    // Edit 1 still has its modify flag set from the typing above, so the FALSE expected for it
    // shows that SetWindowTextW clears the flag. TakeHeard empties the record in each pass, so a
    // code sent by one edit can't be counted for the next.
    for (const Case& c : {Case{1, {EN_UPDATE, EN_CHANGE}}, Case{2, {}}, Case{3, {}}}) {
        SetWindowTextW(Item(c.id), u"set");
        EXPECT_EQ(Codes(m_dialog.TakeHeard(), c.id), c.codes) << "edit " << c.id;
        EXPECT_EQ(UiDriver::Text(Item(c.id)), u"set");
        EXPECT_EQ(SendMessageW(Item(c.id), EM_GETMODIFY, 0, 0), FALSE);
    }
}

TEST_F(EditTest, ReturnGoesIntoAWantReturnEditElseToTheDefaultButton) {
    // The typed Return is stored as CR LF, so three key presses leave four units of text on two
    // lines.
    m_driver.Type(Item(2), u"a\rb");
    EXPECT_EQ(UiDriver::Text(Item(2)), u"a\r\nb");
    EXPECT_EQ(SendMessageW(Item(2), EM_GETLINECOUNT, 0, 0), 2);
    m_dialog.TakeHeard();
    // Without ES_WANTRETURN the Return adds nothing to the text. It becomes exactly one click of
    // the default button.
    m_driver.Type(Item(3), u"a\r");
    EXPECT_EQ(UiDriver::Text(Item(3)), u"a");
    auto heard = m_dialog.TakeHeard();
    EXPECT_EQ(Codes(heard, IDOK), std::vector<int>{BN_CLICKED});
    m_driver.Type(Item(1), u"x\r");
    EXPECT_EQ(UiDriver::Text(Item(1)), u"x");
}

TEST_F(EditTest, LimitsNumbersReadOnlyPasswordAndSelection) {
    // The limit counts UTF-16 units. Three letters fit and "d" is refused, which sends EN_MAXTEXT
    // after the pairs for the first three, so only the last code is compared.
    SendMessageW(Item(1), EM_LIMITTEXT, 3, 0);
    m_dialog.TakeHeard();
    m_driver.Type(Item(1), u"abcd");
    EXPECT_EQ(UiDriver::Text(Item(1)), u"abc");
    auto codes = Codes(m_dialog.TakeHeard(), 1);
    EXPECT_EQ(codes.back(), EN_MAXTEXT);
    // Key names no window, so the press goes to the control with the focus, still edit 1. A full
    // field must still accept Backspace.
    m_driver.Key(VK_BACK);
    EXPECT_EQ(UiDriver::Text(Item(1)), u"ab");
    // A selection from 0 to -1 covers the whole text.
    SendMessageW(Item(1), EM_SETSEL, 0, -1);
    m_driver.Type(Item(1), u"z");
    EXPECT_EQ(UiDriver::Text(Item(1)), u"z") << "typing replaces the selection";
    // Home puts the caret at 0 and Shift+End extends the selection to the end of "z", giving 0 to
    // 1. Both variables start at 9, which is neither expected value, so the checks pass only if
    // EM_GETSEL writes them.
    m_driver.Key(VK_HOME);
    m_driver.Key(VK_END, true);
    DWORD start = 9, end = 9;
    SendMessageW(Item(1), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1u);

    m_driver.Type(Item(4), u"1a2");
    EXPECT_EQ(UiDriver::Text(Item(4)), u"12") << "a number edit refuses letters";
    m_driver.Type(Item(5), u"x");
    EXPECT_EQ(UiDriver::Text(Item(5)), u"fixed");
    // Clearing the read-only state at run time is enough for typing to work. The new character
    // follows "fixed", so the caret stood at the end of the old text.
    SendMessageW(Item(5), EM_SETREADONLY, FALSE, 0);
    m_driver.Type(Item(5), u"!");
    EXPECT_EQ(UiDriver::Text(Item(5)), u"fixed!");
    m_driver.Type(Item(6), u"pw");
    EXPECT_EQ(SendMessageW(Item(6), EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_EQ(UiDriver::Text(Item(6)), u"pw") << "the program reads what was typed";
    // With nothing selected, EM_REPLACESEL inserts at the caret, which the typing left after "pw".
    // The password style hides the text on screen but changes neither what is stored nor what a
    // program may insert.
    SendMessageW(Item(6), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"123"));
    EXPECT_EQ(UiDriver::Text(Item(6)), u"pw123");
}

// Control chords select, copy, cut, paste and undo; no chord types its key.
TEST_F(EditTest, ControlChordsEditTheTextAndNeverTypeTheirKey) {
    // The second flag after the key is control, the same order as in Press below.
    auto chord = [&](UINT key) { m_driver.Key(key, false, true); };
    // The single-line and the multi-line edit go through the same script. The second pass starts
    // with the clipboard still holding "xyxyabc" from the first one's cut, so its copy has to
    // replace that before the first paste.
    for (int id : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "edit " << id);
        HWND edit = Item(id);
        auto text = [&] { return UiDriver::Text(edit); };
        m_driver.Type(edit, u"abc");
        chord('A');
        m_driver.Type(edit, u"xy");
        EXPECT_EQ(text(), u"xy") << "Ctrl+A selects everything, so typing replaces it";
        m_dialog.TakeHeard();
        chord('A');
        chord('C');
        EXPECT_TRUE(Codes(m_dialog.TakeHeard(), id).empty()) << "selecting and copying change nothing";
        // End drops the selection that Ctrl+A left. Otherwise the paste would replace "xy" with
        // itself instead of adding to it.
        m_driver.Key(VK_END);
        chord('V');
        EXPECT_EQ(text(), u"xyxy");
        // A paste sends one pair of codes for the whole insertion, unlike typing, which sends a
        // pair for each character.
        EXPECT_EQ(Codes(m_dialog.TakeHeard(), id), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
        // The typed run must stay a separate undo step from the paste before it. If the two
        // merged, Ctrl+Z would go back to "xy" instead of "xyxy".
        m_driver.Type(edit, u"abc");
        chord('Z');
        EXPECT_EQ(text(), u"xyxy") << "the typed run is undone as one";
        chord('Z');
        EXPECT_EQ(text(), u"xyxyabc") << "a second undo redoes";
        // The cut moves all of "xyxyabc" to the clipboard and empties the field. Each paste leaves
        // the caret after what it inserted, so two pastes give the text twice in a row.
        chord('A');
        chord('X');
        EXPECT_EQ(text(), u"");
        chord('V');
        chord('V');
        EXPECT_EQ(text(), u"xyxyabcxyxyabc");
        for (UINT key : {UINT('Q'), UINT('H'), UINT('I'), UINT('M'), UINT('1'), UINT(VK_SPACE), UINT(VK_RETURN)}) {
            chord(key);
            m_driver.Key(key, false, false, true);
            m_driver.Key(key, false, true, true);
        }
        EXPECT_EQ(text(), u"xyxyabcxyxyabc") << "chords that mean nothing here type nothing";
    }
}

// The clipboard keeps each field's rules: a read-only field copies only, a
// password never leaves its field, a number field takes digits only and a
// single line no line breaks.
TEST_F(EditTest, ClipboardChordsKeepTheRulesOfTheField) {
    // A chord goes to whichever control has the focus, so each block below first clicks or types
    // into the field it tests.
    auto chord = [&](UINT key) { m_driver.Key(key, false, true); };
    m_driver.Click(Item(5));
    chord('A');
    // The cut comes first on purpose: it must leave "fixed" in place, so that the copy after it
    // still has the text to take.
    chord('X');
    chord('C');
    EXPECT_EQ(ui::clipboard::Text(), u"fixed");
    chord('V');
    chord('Z');
    EXPECT_EQ(UiDriver::Text(Item(5)), u"fixed");

    m_driver.Type(Item(6), u"pw");
    chord('A');
    chord('C');
    // The text "pw" shows that the cut deleted nothing, and the clipboard still holding "fixed"
    // from the read-only field shows that neither chord wrote to it.
    chord('X');
    EXPECT_EQ(UiDriver::Text(Item(6)), u"pw");
    EXPECT_EQ(ui::clipboard::Text(), u"fixed");

    // The clipboard still holds "fixed" here, which serves as the letters that a number field must
    // refuse.
    m_driver.Click(Item(4));
    chord('V');
    EXPECT_EQ(UiDriver::Text(Item(4)), u"") << "letters are not pasted into a number field";
    ui::clipboard::SetText(u"42");
    chord('V');
    EXPECT_EQ(UiDriver::Text(Item(4)), u"42");

    // The same clipboard text is pasted twice: the single-line edit stops at the line break and
    // keeps "one", while the multi-line edit takes both lines.
    ui::clipboard::SetText(u"one\r\ntwo");
    m_driver.Click(Item(1));
    chord('V');
    EXPECT_EQ(UiDriver::Text(Item(1)), u"one");
    m_driver.Click(Item(2));
    chord('V');
    EXPECT_EQ(UiDriver::Text(Item(2)), u"one\r\ntwo");
}

// A character beyond the first plane is two UTF-16 halves; a limit that
// falls between them keeps the text before the character, pasted or typed,
// so no lone half (shown as a blank glyph) ever gets into the field.
TEST_F(EditTest, ALimitNeverKeepsHalfACharacter) {
    auto chord = [&](UINT key) { m_driver.Key(key, false, true); };
    const std::u16string face = u"\U0001F600";
    // The limit counts UTF-16 units, as EM_LIMITTEXT does, so the face takes two of them.
    struct Case {
        size_t limit;
        std::u16string pasted, kept;
    };
    // With limit 2, "a" and the face make three units; the cut would fall after the first half, so
    // only "a" stays. With limit 3, two faces make four units and the third would be half of the
    // second face, so one face stays. With limit 5 the same four units fit whole. In the last row
    // the limit falls between two characters, so "ab" is kept without any adjustment.
    const Case pastes[] = {
        {2, u"a" + face, u"a"},        {1, u"a" + face, u"a"},           {1, face, u""},
        {3, u"a" + face, u"a" + face}, {3, face + face, face},           {4, face + u"b" + face, face + u"b"},
        {5, face + face, face + face}, {2, u"ab" + face, u"ab"},
    };
    for (const Case& c : pastes) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.pasted.size() << " units pasted");
        SetWindowTextW(Item(1), u"");
        SendMessageW(Item(1), EM_LIMITTEXT, c.limit, 0);
        ui::clipboard::SetText(c.pasted);
        m_driver.Click(Item(1));
        // Setting the text and clicking the field send codes of their own. They are dropped here,
        // so only the paste's codes are judged below.
        m_dialog.TakeHeard();
        chord('V');
        EXPECT_EQ(UiDriver::Text(Item(1)), c.kept);
        // A copy of the text drops a half at its end; the field's own length does not.
        EXPECT_EQ(static_cast<size_t>(GetWindowTextLengthW(Item(1))), c.kept.size());
        const auto codes = Codes(m_dialog.TakeHeard(), 1);
        // EN_MAXTEXT has to be the last code exactly when something was left out, so rows that fit
        // whole fail if it is sent. The empty check keeps back() from being called on an empty
        // vector.
        EXPECT_EQ(!codes.empty() && codes.back() == EN_MAXTEXT, c.kept != c.pasted);
    }

    // Typed, the character comes as two messages; it goes in whole or not at all.
    auto typeFace = [&] {
        // The text goes straight to the input layer as UTF-8, with key 0. Pump then delivers the
        // resulting messages before the caller looks at the field.
        ui::input::KeyPressed(0, "\xF0\x9F\x98\x80");
        ui::input::KeyReleased(0);
        m_driver.Pump();
    };
    SetWindowTextW(Item(1), u"");
    // "a" uses one of the two units, leaving room for exactly half of the face. The refusal is
    // reported with a single EN_MAXTEXT, although the character arrives as two messages. Raising
    // the limit to 3 then lets the same key press in.
    SendMessageW(Item(1), EM_LIMITTEXT, 2, 0);
    m_driver.Type(Item(1), u"a");
    m_dialog.TakeHeard();
    typeFace();
    EXPECT_EQ(UiDriver::Text(Item(1)), u"a");
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 1), std::vector<int>{EN_MAXTEXT});
    SendMessageW(Item(1), EM_LIMITTEXT, 3, 0);
    typeFace();
    EXPECT_EQ(UiDriver::Text(Item(1)), u"a" + face);
    // Raising the limit to 10 leaves plenty of room, so the lone second half below is refused for
    // what it is and not for lack of space. The "b" typed after it shows that the refusal leaves
    // nothing behind that would spoil the next character.
    SendMessageW(Item(1), EM_LIMITTEXT, 10, 0);
    SendMessageW(Item(1), WM_CHAR, 0xDE00, 0);
    m_driver.Type(Item(1), u"b");
    EXPECT_EQ(UiDriver::Text(Item(1)), u"a" + face + u"b") << "a second half alone types nothing";
}

// A person's keys act on whole characters: a character beyond the first plane
// (two UTF-16 halves) is stepped over, selected, deleted, cut and typed beside
// as one, also from a caret or selection a program put between its halves (a
// program's own offsets stay as it gave them).

const std::u16string kFace = u"\U0001F600";   // D83D DE00
const std::u16string kShikaru = u"\U00020B9F";  // D842 DF9F, a Japanese name character

// One step of a key case. A non-empty `typed` wins, and the key and flags are then ignored.
struct Press {
    UINT key = 0;
    bool shift = false, control = false;
    std::u16string typed{};  // typed instead of a key, one press a character
};
Press Plain(UINT key) { return {key}; }
Press Shifted(UINT key) { return {key, true}; }
Press Chord(UINT key) { return {key, false, true}; }
// The text must not be empty, since an empty one would make the test press key 0 instead.
Press Typing(std::u16string text) { return {0, false, false, std::move(text)}; }

// A row runs in the order of its fields: type, let the program set a selection, press the keys,
// then compare. A line break is written "\r" in `typed` but "\r\n" in `text`, and the selection
// offsets count both of its units.
struct KeyCase {
    const char* name;
    int id;  // 1 single line, 2 multi-line
    std::u16string typed;
    // When this is empty, the keys start with the caret where the typing left it.
    std::optional<std::pair<int, int>> programSelection;  // EM_SETSEL after typing
    std::vector<Press> keys;
    std::u16string text;
    std::pair<DWORD, DWORD> selection;
    // The default equals the mark the test puts on the clipboard first, so a row that names no
    // clipboard text also checks that its keys left the clipboard alone.
    std::u16string clipboard = u"-";  // what the clipboard holds after the keys
};

// Googletest finds this by argument-dependent lookup and prints the name instead of the object's
// raw bytes, so it must stay in the namespace of KeyCase.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// The conversion is run only for its invalid flag; the UTF-8 text it returns is dropped.
bool HasLoneHalf(const std::u16string& text) {
    bool invalid = false;
    utf::Utf16ToUtf8(text, &invalid);
    return invalid;
}

// In "a", face, "b" the face covers units 1 and 2, so offset 2 lies between its halves. Two Lefts
// from the end go 4, 3, 1, and a typed "x" leaves the caret at 2. From a program's caret at 2,
// Backspace removes units 1 and 2 and leaves the caret at 1. A program selection from 2 to 4 is
// cut as 1 to 4, so the clipboard gets the whole face and "b". Copying 0 to 2 takes "a" and the
// whole face, yet the reported selection stays 0 to 2.
const KeyCase kKeyCases[] = {
    {"BackspaceDeletesTheWholeCharacter", 1, u"a" + kFace, {}, {Plain(VK_BACK)}, u"a", {1, 1}},
    {"BackspaceDeletesOneOfTwo", 1, kFace + kShikaru, {}, {Plain(VK_BACK)}, kFace, {2, 2}},
    {"LeftStepsOverAPairThenDelete", 1, u"a" + kFace + u"b", {}, {Plain(VK_LEFT), Plain(VK_LEFT), Plain(VK_DELETE)},
     u"ab", {1, 1}},
    {"LeftStepsOverAPairThenType", 1, u"a" + kFace + u"b", {}, {Plain(VK_LEFT), Plain(VK_LEFT), Typing(u"x")},
     u"ax" + kFace + u"b", {2, 2}},
    {"RightStepsOverAPairThenBackspace", 1, kFace, {}, {Plain(VK_HOME), Plain(VK_RIGHT), Plain(VK_BACK)}, u"", {0, 0}},
    {"RightStepsOverAPairThenType", 1, u"a" + kShikaru + u"b", {},
     {Plain(VK_HOME), Plain(VK_RIGHT), Plain(VK_RIGHT), Typing(u"x")}, u"a" + kShikaru + u"xb", {4, 4}},
    {"ShiftLeftCutsTheWholeCharacter", 1, u"a" + kFace, {}, {Shifted(VK_LEFT), Chord('X')}, u"a", {1, 1}, kFace},
    {"ShiftRightCopiesTheWholeCharacter", 1, kShikaru + u"b", {}, {Plain(VK_HOME), Shifted(VK_RIGHT), Chord('C')},
     kShikaru + u"b", {0, 2}, kShikaru},
    {"ShiftLeftTwiceThenDelete", 1, u"a" + kFace + kShikaru, {}, {Shifted(VK_LEFT), Shifted(VK_LEFT), Plain(VK_DELETE)},
     u"a", {1, 1}},
    {"UpLandsBeforeAPair", 2, kFace + u"d\rxyz", {}, {Plain(VK_LEFT), Plain(VK_LEFT), Plain(VK_UP), Typing(u"q")},
     u"q" + kFace + u"d\r\nxyz", {1, 1}},
    {"DownLandsBeforeAPair", 2, u"xyz\r" + kFace + u"d", {},
     {Plain(VK_HOME), Plain(VK_RIGHT), Plain(VK_DOWN), Typing(u"q")}, u"xyz\r\nq" + kFace + u"d", {6, 6}},
    // A program may put the caret between the halves; the keys still do not split.
    {"ProgramCaretInsideAPairKeepsItsOffset", 1, u"a" + kFace + u"b", std::pair{2, 2}, {}, u"a" + kFace + u"b", {2, 2}},
    {"ProgramCaretInsideAPairBackspace", 1, u"a" + kFace + u"b", std::pair{2, 2}, {Plain(VK_BACK)}, u"ab", {1, 1}},
    {"ProgramCaretInsideAPairDelete", 1, u"a" + kFace + u"b", std::pair{2, 2}, {Plain(VK_DELETE)}, u"ab", {1, 1}},
    {"ProgramCaretInsideAPairTypesBeforeIt", 1, u"a" + kFace + u"b", std::pair{2, 2}, {Typing(u"x")},
     u"ax" + kFace + u"b", {2, 2}},
    {"ProgramCaretInsideAPairLeft", 1, u"a" + kFace + u"b", std::pair{2, 2}, {Plain(VK_LEFT)}, u"a" + kFace + u"b",
     {1, 1}},
    {"ProgramCaretInsideAPairRight", 1, u"a" + kFace + u"b", std::pair{2, 2}, {Plain(VK_RIGHT)}, u"a" + kFace + u"b",
     {3, 3}},
    {"ProgramCaretInsideAPairShiftRightCut", 1, u"a" + kFace + u"b", std::pair{2, 2}, {Shifted(VK_RIGHT), Chord('X')},
     u"ab", {1, 1}, kFace},
    {"ProgramSelectionFromInsideAPairCut", 1, u"a" + kFace + u"b", std::pair{2, 4}, {Chord('X')}, u"a", {1, 1},
     kFace + u"b"},
    {"ProgramSelectionToInsideAPairCopy", 1, u"a" + kFace + u"b", std::pair{0, 2}, {Chord('C')}, u"a" + kFace + u"b",
     {0, 2}, u"a" + kFace},
    {"ProgramSelectionToInsideAPairRight", 1, u"a" + kFace + u"b", std::pair{0, 2}, {Plain(VK_RIGHT)},
     u"a" + kFace + u"b", {3, 3}},
    {"ProgramSelectionFromInsideAPairLeft", 1, u"a" + kFace + u"b", std::pair{2, 4}, {Plain(VK_LEFT)},
     u"a" + kFace + u"b", {1, 1}},
};

// Inherits the edit dialog, so each row runs against a fresh one.
class EditKeyTest : public EditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeyTest, KeysNeverSplitACharacter) {
    const KeyCase& c = GetParam();
    HWND edit = Item(c.id);
    // An earlier row may have copied something, so the clipboard is reset to the mark that KeyCase
    // expects by default.
    ui::clipboard::SetText(u"-");
    ASSERT_TRUE(m_driver.Type(edit, c.typed));
    // This follows the typing because typed characters would move the caret away from the offsets
    // the row asks for.
    if (c.programSelection) SendMessageW(edit, EM_SETSEL, c.programSelection->first, c.programSelection->second);
    // A press that fails ends the test at once, since the checks below would otherwise judge text
    // that the row's keys did not make.
    for (const Press& press : c.keys)
        ASSERT_TRUE(press.typed.empty() ? m_driver.Key(press.key, press.shift, press.control)
                                        : m_driver.Type(edit, press.typed));
    const std::u16string text = UiDriver::Text(edit);
    EXPECT_EQ(text, c.text);
    // A copy of the text drops a half at its end: the field's own length tells.
    EXPECT_EQ(static_cast<size_t>(GetWindowTextLengthW(edit)), text.size());
    EXPECT_FALSE(HasLoneHalf(text));
    // 99 lies beyond every offset in the table, so a selection that was not written can't match.
    DWORD start = 99, end = 99;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(std::pair(start, end), c.selection);
    EXPECT_EQ(ui::clipboard::Text(), c.clipboard);
}

// The row's name becomes part of the test's name, so names in the table must be unique and use
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, EditKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two names that differ only in a character beyond the first plane name two
// files: the keys put no lone half into the field, which a file name would
// turn into U+FFFD, making both names one file.
TEST_F(EditTest, NamesTypedAroundAPairNameDifferentFiles) {
    const std::u16string characters[] = {kFace, u"\U0001F914"};  // D83D DE00, D83E DD14
    std::vector<std::u16string> names;
    for (const std::u16string& character : characters) {
        SetWindowTextW(Item(1), u"");
        m_driver.Type(Item(1), u"set-" + character + u".xml");
        // Four Lefts pass ".xml" and the fifth steps over the whole pair, taking the caret from 10
        // to 6 and then to 4, right after "set-". A Left that moved by one unit would stop at 5,
        // and the "a" would separate the halves.
        for (int i = 0; i < 5; ++i) m_driver.Key(VK_LEFT);
        m_driver.Type(Item(1), u"a");
        names.push_back(UiDriver::Text(Item(1)));
        EXPECT_EQ(names.back(), u"set-a" + character + u".xml");
        const auto file = HostPath((u"C:\\" + names.back()).c_str());
        ASSERT_TRUE(file);
        // Each file holds its own character, so its content later tells which name wrote it.
        ASSERT_EQ(WriteFileAtomically(*file, utf::Utf16ToUtf8(character)), ERROR_SUCCESS);
    }
    // The files are read back only after both are saved. If both names led to one file, the first
    // name would return the second character.
    for (size_t i = 0; i < names.size(); ++i) {
        std::string content;
        ASSERT_EQ(ReadWholeFile(*HostPath((u"C:\\" + names[i]).c_str()), content), ERROR_SUCCESS);
        EXPECT_EQ(content, utf::Utf16ToUtf8(characters[i])) << "a later save replaced this one";
    }
}

TEST_F(EditTest, FocusMovesAndMessageBoxesReportKillFocus) {
    m_driver.Click(Item(1));
    m_dialog.TakeHeard();
    m_driver.Click(Item(4));
    auto heard = m_dialog.TakeHeard();
    EXPECT_EQ(Codes(heard, 1), std::vector<int>{EN_KILLFOCUS});
    EXPECT_EQ(Codes(heard, 4), std::vector<int>{EN_SETFOCUS});
    // The answer has to be arranged first, because MessageBoxW does not return until the box is
    // closed.
    m_driver.ExpectMessageBox(u"Really", IDOK);
    EXPECT_EQ(MessageBoxW(m_dialog.Hwnd(), u"Really ?", u"QM Setup", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 4), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}))
        << "a box takes the focus while it is up and gives it back";
    EXPECT_EQ(GetFocus(), Item(4));
    // A modal box disables its owner while it is up, so the dialog must be usable again
    // afterwards.
    EXPECT_TRUE(IsWindowEnabled(m_dialog.Hwnd()));
    // Stops here unless there is exactly one box, because the next lines read element 0.
    ASSERT_EQ(m_driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_driver.MessageBoxes()[0].m_caption, u"QM Setup");
    EXPECT_EQ(m_driver.MessageBoxes()[0].m_type, MB_OKCANCEL | MB_ICONQUESTION);
}

// Built in the same order as EditTest, for the same reason: the dialog needs the template, and the
// template needs the items.
class ListTest : public ::testing::Test {
protected:
    // List boxes 3 and 4 lack LBS_NOTIFY, so 3 can show that selecting stays silent without it.
    // List box 4 sorts its items. Combo 5 only offers its list, while combo 6 also takes typed
    // text.
    const DialogItem m_items[6] = {
        Control(1, WC_LISTBOX, nullptr, LBS_NOTIFY | WS_TABSTOP, 5, 5, 60, 50),
        Control(2, WC_LISTBOX, nullptr, LBS_MULTIPLESEL | LBS_NOTIFY | WS_TABSTOP, 70, 5, 60, 50),
        Control(3, WC_LISTBOX, nullptr, LBS_EXTENDEDSEL | WS_TABSTOP, 135, 5, 60, 50),
        Control(4, WC_LISTBOX, nullptr, LBS_SORT | WS_TABSTOP, 200, 5, 60, 50),
        Control(5, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, 5, 60, 60, 60),
        Control(6, WC_COMBOBOX, nullptr, CBS_DROPDOWN | WS_TABSTOP, 70, 60, 60, 60),
    };
    const DialogTemplate m_template{31, 0x0409, kPopup, 0, 0, 0, 270, 130, u"Lists", 9, nullptr, m_items};
    TestDialog m_dialog{m_template};
    UiDriver m_driver;
    HWND Item(int id) { return m_dialog.Item(id); }
    void SetUp() override {
        m_driver.RunDialogLoop(m_dialog.Hwnd());
        // The tests rely on these positions: in lists 1 to 3 delta is 0, alpha 1, charlie 2 and
        // bravo 3. List 4 gets the same strings but sorts them.
        for (int id : {1, 2, 3, 4})
            for (const WCHAR* text : {u"delta", u"alpha", u"charlie", u"bravo"})
                SendMessageW(Item(id), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // In both combos 1um is item 0, 10um item 1 and 100um item 2.
        for (int id : {5, 6})
            for (const WCHAR* text : {u"1um", u"10um", u"100um"})
                SendMessageW(Item(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Drops what creation and filling sent, so each test starts with an empty record.
        m_dialog.TakeHeard();
    }
};

TEST_F(ListTest, SingleSelectionItemDataAndNotifications) {
    HWND list = Item(1);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Item data belongs to a position; asking for position 9 in a list of four gives LB_ERR.
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 2, 77), TRUE);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), 1);
    EXPECT_TRUE(m_dialog.TakeHeard().empty()) << "LB_SETCURSEL is silent";
    m_driver.SelectListItem(list, 2);
    EXPECT_EQ(UiDriver::Selection(list), 2);
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 1), std::vector<int>{LBN_SELCHANGE}) << "the list had the focus already";
    // The first click moves the selection from 2 to 3 and the second makes it a double click, so
    // LBN_SELCHANGE comes before LBN_DBLCLK.
    m_driver.DoubleClickListItem(list, 3);
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 1), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    m_driver.Key(VK_UP);
    EXPECT_EQ(UiDriver::Selection(list), 2);
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 1), std::vector<int>{LBN_SELCHANGE});
    // Clearing the selection with -1 returns LB_ERR even though it works, so the return value
    // can't be used to detect a failure here.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(UiDriver::Selection(list), -1);
    // Starting at -1 searches from the top, and the match ignores case, so "CHARLIE" finds item 2.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"CHARLIE")), 2);
    // The return value is the number of items left, not the position removed.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 250, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 250);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_TRUE(UiDriver::Items(list).empty());
}

TEST_F(ListTest, MultipleAndExtendedSelection) {
    // Item 1 is switched on, item 3 is switched on, then item 1 is switched off again, leaving
    // only 3.
    m_driver.SelectListItem(Item(2), 1);
    m_driver.SelectListItem(Item(2), 3);
    m_driver.SelectListItem(Item(2), 1);
    EXPECT_EQ(UiDriver::Selections(Item(2)), std::vector<int>{3}) << "a click toggles one item";
    EXPECT_EQ(SendMessageW(Item(2), LB_GETSEL, 3, 0), 1);
    // Position -1 applies the state to all items, so the count becomes 4.
    SendMessageW(Item(2), LB_SETSEL, TRUE, -1);
    EXPECT_EQ(SendMessageW(Item(2), LB_GETSELCOUNT, 0, 0), 4);

    HWND extended = Item(3);
    // A plain click selects item 0 alone and makes it the anchor. The next click adds item 2 and
    // moves the anchor there, so the Shift click on 3 selects 2 to 3 and drops item 0.
    m_driver.SelectListItem(extended, 0);
    m_driver.SelectListItem(extended, 2, true);
    EXPECT_EQ(UiDriver::Selections(extended), (std::vector<int>{0, 2}));
    m_driver.SelectListItem(extended, 3, false, true);
    EXPECT_EQ(UiDriver::Selections(extended), (std::vector<int>{2, 3})) << "Shift extends from the anchor";
    m_driver.SelectListItem(extended, 1);
    EXPECT_EQ(UiDriver::Selections(extended), std::vector<int>{1});
    EXPECT_TRUE(Codes(m_dialog.TakeHeard(), 3).empty()) << "no LBS_NOTIFY, no notifications";
    // LB_SETCURSEL is only for single-selection lists, so an extended one refuses it.
    EXPECT_EQ(SendMessageW(extended, LB_SETCURSEL, 0, 0), LB_ERR);

    EXPECT_EQ(UiDriver::Items(Item(4)), (std::vector<std::u16string>{u"alpha", u"bravo", u"charlie", u"delta"}));
}

TEST_F(ListTest, DropDownListChosenWithTheMouseAndTheKeyboard) {
    HWND combo = Item(5);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(UiDriver::Text(combo), u"");
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(UiDriver::Text(combo), u"10um") << "the text follows the selection";
    EXPECT_TRUE(m_dialog.TakeHeard().empty()) << "CB_SETCURSEL is silent";
    // The structure's size must be filled in before the call, or GetComboBoxInfo fails. The list's
    // handle is used again below to check that the list was hidden.
    COMBOBOXINFO info{sizeof(COMBOBOXINFO), {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    EXPECT_FALSE(GetWindowLongW(info.hwndList, GWL_STYLE) & WS_CHILD) << "the list is a pop-up of its own";

    m_driver.SelectComboItem(combo, 2);
    EXPECT_EQ(UiDriver::Selection(combo), 2);
    EXPECT_EQ(UiDriver::Text(combo), u"100um");
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    // CBN_SETFOCUS appears only in this first sequence, because the combo keeps the focus from
    // here on. CBN_SELCHANGE comes last, after the list has closed.
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 5),
              (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

    m_driver.Click(combo);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT r = UiDriver::ScreenRect(m_dialog.Hwnd());
    // The point lies 50 pixels beyond the dialog's lower right corner, away from the combo. The
    // press goes to the input layer directly because it aims at a point and not at a control.
    qm::ui::input::ButtonPressed(qm::ui::input::Button::Left, POINT{r.right + 50, r.bottom + 50});
    qm::ui::input::ButtonReleased(qm::ui::input::Button::Left, POINT{r.right + 50, r.bottom + 50});
    m_driver.Pump();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "a click elsewhere closes the list";
    EXPECT_EQ(UiDriver::Selection(combo), 2);
    // Closing without a choice sends CBN_SELENDCANCEL and no CBN_SELCHANGE, and item 2 stays
    // selected.
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 5), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));

    // With the list closed, Up still moves the selection from 2 to 1, but no CBN_DROPDOWN or
    // CBN_CLOSEUP is sent.
    m_driver.Key(VK_UP);
    EXPECT_EQ(UiDriver::Selection(combo), 1);
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 5), (std::vector<int>{CBN_SELENDOK, CBN_SELCHANGE}));
    SendMessageW(combo, CB_SETITEMDATA, 1, 42);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 42);
    // Emptying the combo also clears the text that showed the selected item.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(UiDriver::Text(combo), u"");
}

TEST_F(ListTest, AnEditableComboKeepsTypedText) {
    HWND combo = Item(6);
    // "5um" is not in the list, and an editable combo accepts it all the same.
    SetWindowTextW(combo, u"5um");
    EXPECT_EQ(UiDriver::Text(combo), u"5um");
    m_driver.Type(combo, u"x");
    EXPECT_EQ(UiDriver::Text(combo), u"5umx");
    // Only the last code is compared, since codes about the focus may come before it.
    EXPECT_EQ(Codes(m_dialog.TakeHeard(), 6).back(), CBN_EDITCHANGE);
    // Choosing an item replaces the typed text with the item's own.
    m_driver.SelectComboItem(combo, 0);
    EXPECT_EQ(UiDriver::Text(combo), u"1um");
    m_driver.Type(combo, kFace + kShikaru);
    m_driver.Key(VK_BACK);
    EXPECT_EQ(UiDriver::Text(combo), u"1um" + kFace) << "Backspace takes a character beyond the first plane whole";
    // Three units for "1um" and two for the face make 5. The length comes from the window itself,
    // so a leftover half would be counted.
    EXPECT_EQ(GetWindowTextLengthW(combo), 5);
}

}  // namespace
}  // namespace qm::test
