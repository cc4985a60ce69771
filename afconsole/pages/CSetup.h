#pragma once
// The set-up reservation executor: no window of its own.

class CSetup {
public:
    // The result of the last job as "rERR" reports it: 0 success, 100
    // aborted, any other value failure.
    int m_nResult = 0;

    // Records the current position for the current revolver address.
    void ReserveCurrentPosition();
};
