#pragma once
// Drives windows as a person would, through the one input path (mouse and
// keyboard events, so pre-translation and dialog navigation see them), and
// answers message boxes, file dialogs and modal dialogs from a script. Every
// action is refused (a test failure, false) on a window that is hidden or
// disabled, or that another window covers; after each one the calling
// thread's messages are pumped until nothing is left to do.
//
// An unexpected message box, file dialog or modal dialog fails the test; so
// does an expectation still unmet when the driver goes away.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/User.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/Dialogs.h"

namespace qm::test {

class UiDriver : public qm::ui::DialogResponder {
public:
    UiDriver();
    ~UiDriver() override;
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Keyboard navigation for a modeless dialog the test's own loop runs
    // (a modal dialog's loop brings its own).
    void RunDialogLoop(HWND dialog);

    // Mouse.
    bool Click(HWND hwnd);
    bool Click(HWND dialog, int id) { return Click(Item(dialog, id)); }
    bool ClickAt(HWND hwnd, POINT client);
    bool DoubleClickAt(HWND hwnd, POINT client);
    bool Press(HWND hwnd);
    // Pumps only until `done` (when given) instead of until everything
    // settles: for a press that starts what runs while the button is held.
    bool PressUntil(HWND hwnd, const std::function<bool()>& done);
    // Releases the button held since Press, over the window or beside it.
    bool Release(HWND hwnd, bool inside = true);
    // Presses at one point of the window, moves there to another, releases.
    bool Drag(HWND hwnd, POINT fromClient, POINT toClient);
    // Turns the wheel by notches, away from the user for a positive count.
    bool Wheel(int notches);

    // Keyboard: to the window with the focus.
    bool Key(UINT virtualKey, bool shift = false, bool control = false, bool alt = false);
    // Holds the key down: the press, then `repeats` auto-repeat key-downs,
    // then the release, pumping after each.
    bool HoldKey(UINT virtualKey, int repeats);
    // Clicks the window first unless it has the focus; "\r" and "\t" press Return and Tab.
    bool Type(HWND hwnd, const std::u16string& text);

    // Controls.
    bool SelectListItem(HWND list, int index, bool control = false, bool shift = false);
    bool DoubleClickListItem(HWND list, int index);
    bool SelectComboItem(HWND combo, int index);
    bool SelectTab(HWND tab, int index);
    // A list-view row; -1 clicks below the last row.
    bool ClickRow(HWND listView, int row);
    bool DoubleClickRow(HWND listView, int row);
    // `whileHeld` runs with the thumb moved and the button still down.
    bool DragTrackbar(HWND trackbar, int position, const std::function<void()>& whileHeld = {});
    // Clicks the up arrow `delta` times (the down arrow for a negative delta).
    bool Spin(HWND upDown, int delta);
    // The close box (WM_SYSCOMMAND SC_CLOSE).
    bool Close(HWND hwnd);
    // Opens the window's system menu and chooses the item whose text (without
    // its '&') starts with `text`.
    bool ChooseSystemMenuItem(HWND hwnd, const std::u16string& text);

    bool Pump();

    // Scripts, answered in order.
    // `whileUp` runs as the box is being answered, with the box up.
    void ExpectMessageBox(std::u16string textPart, int answer, std::function<void()> whileUp = {});
    void ExpectFileDialog(std::optional<std::u16string> path);
    // Runs inside the next modal dialog's loop; the dialog must be ended by it.
    void OnModalDialog(std::function<void(HWND dialog)> script);
    const std::vector<qm::ui::MessageBoxRequest>& MessageBoxes() const { return m_boxes; }
    const std::vector<qm::ui::FileDialogRequest>& FileDialogs() const { return m_fileDialogs; }

    // Observers.
    static HWND Item(HWND dialog, int id);
    static std::u16string Text(HWND hwnd);
    static bool Shown(HWND hwnd);
    static bool Enabled(HWND hwnd);
    static int Checked(HWND hwnd);
    static std::vector<std::u16string> Items(HWND hwnd);
    // The selected item (list box, combo box, tab control), -1 for none; a
    // list view or a multiple-selection list box gives its first.
    static int Selection(HWND hwnd);
    static std::vector<int> Selections(HWND hwnd);
    static std::pair<int, int> Range(HWND hwnd);
    static int Position(HWND hwnd);
    static RECT ScreenRect(HWND hwnd);

    // qm::ui::DialogResponder
    int AnswerMessageBox(const qm::ui::MessageBoxRequest& request) override;
    std::optional<std::u16string> AnswerFileDialog(const qm::ui::FileDialogRequest& request) override;

private:
    bool Accepts(HWND hwnd, POINT screen, const char* action);
    bool Button(bool down, POINT screen);

    struct BoxAnswer {
        std::u16string m_textPart;
        int m_answer;
        std::function<void()> m_whileUp;
    };
    std::deque<BoxAnswer> m_boxAnswers;
    std::deque<std::optional<std::u16string>> m_fileAnswers;
    std::deque<std::function<void(HWND)>> m_modalScripts;
    std::vector<qm::ui::MessageBoxRequest> m_boxes;
    std::vector<qm::ui::FileDialogRequest> m_fileDialogs;
    std::vector<std::unique_ptr<qm::ui::LoopFilterScope>> m_loops;
    qm::ui::DialogResponder* m_previousResponder = nullptr;
    qm::ui::ModalHook m_previousHook;
};

}  // namespace qm::test
