#pragma once
// The focus jog the main operation page and the focusing pages share: UP and
// DOWN move the focus while held, at the speed of the first checked of the
// nine speed buttons, and the move stops however the hold ends. Also the
// default speed each objective magnification gets when it comes into place.
#include <functional>
#include <memory>

#include "afconsole/pages/PageIds.h"
#include "platform/mfc/Mfc.h"

// The speed index (0-8, 0 the fastest) pre-selected for an objective of
// that whole-number magnification (2 standing for 2.5x).
int DefaultJogSpeedIndex(int magnification);

class JogControl {
public:
    using Sender = std::function<void(const CString&)>;
    explicit JogControl(Sender send);
    ~JogControl();
    JogControl(const JogControl&) = delete;
    JogControl& operator=(const JogControl&) = delete;

    // After the page is made: watches UP and DOWN for the end of a hold.
    void Attach(CWnd& page);
    // From the page's PreTranslateMessage: a left press over UP or DOWN starts
    // a move (the press still goes on to the button); Enter is swallowed, so
    // it never activates a button. TRUE when the message is used up.
    BOOL PreTranslate(const MSG& msg);
    // The click of UP or DOWN.
    void OnClicked();
    // Stops a running move (page hidden, console closing, device gone).
    void Stop();
    bool Moving() const { return m_moving; }

    // The first checked speed button, -1 when none is.
    int SpeedIndex() const;
    // Checks the default speed for the objective at a revolver address that
    // differs from `shownAddress` and is not 0, and takes it as shown; true
    // when the address changed. Addresses outside 1-5 leave the speed as it is.
    bool FollowAddress(int address, int& shownAddress, const int (&magnification)[5]);

private:
    class HoldWatch;
    void Start(int direction);
    void Send(const CString& command);

    Sender m_send;
    CWnd* m_page = nullptr;
    bool m_moving = false;
    std::unique_ptr<HoldWatch> m_watch[2];
};
