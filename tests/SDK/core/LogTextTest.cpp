/*
 * Pins the exact text of device log lines and trace lines, and what SanitizeLogText leaves of a
 * password command. Both kinds of line begin with the same time stamp. A device line adds the
 * number in QM[], a name, the text and a result, and puts its own newline at the end, while a
 * trace line keeps the line end its caller gave. Most expected strings are written out in full, so
 * a change of one blank fails here.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "SDK/core/LogText.h"
#include "tests/fuzz/Corpus.h"
#include "tests/fuzz/PasswordMaskProperties.h"

namespace {

// SYSTEMTIME holds the day of the week between month and day, so 2 is the weekday, which the stamp
// leaves out, and 4 is the day. The one-digit fields and the 45 milliseconds show the zero
// padding: 45 becomes 045.
const SYSTEMTIME kTime = {2026, 3, 2, 4, 7, 8, 9, 45};

TEST(DeviceLogLine, ExactLayout) {
    EXPECT_EQ(FormatDeviceLogLine(kTime, 3, "GetStringData", "SEND[rWHO]", 0),
              "2026-03-04 07:08:09.045 QM[3] GetStringData:: SEND[rWHO] :<0>\n");
    // Empty text leaves two blanks between "::" and ":<2>". A null pointer is accepted too and
    // printed as "(null)".
    EXPECT_EQ(FormatDeviceLogLine(kTime, -1, "OpenPort", "", 2), "2026-03-04 07:08:09.045 QM[-1] OpenPort::  :<2>\n");
    EXPECT_EQ(FormatDeviceLogLine(kTime, -1, nullptr, nullptr, 1),
              "2026-03-04 07:08:09.045 QM[-1] (null):: (null) :<1>\n");
}

TEST(DeviceLogLine, LoggedTextStaysOnOneLine) {
    // The text carries its own line end and a complete fake entry. Written as it stands, it would
    // read as a second log line.
    std::string line = FormatDeviceLogLine(kTime, 1, "SendStringData",
                                           "x\r\n2026-01-01 00:00:00.000 QM[1] Forged:: y :<0>\nz", 0);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    // find gives the first newline, so finding it at the last position proves that there is no
    // other.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_NE(line.find("x\\r\\n2026-01-01"), std::string::npos);
}

// After PWA the blanks and the one mode digit stay and the rest goes; after PWB nothing stays.
// Inside a quote the hidden part runs to the bracket that closes the quote, and the text behind it
// must survive.
TEST(DeviceLogLine, PasswordNeverReachesTheLog) {
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"SEND[cPWA1secret]", "SEND[cPWA1]"},
        {"SEND[fPWA1secret]", "SEND[fPWA1]"},
        {"SEND[cPWA0]", "SEND[cPWA0]"},
        {"Processing other commands. Command[cPWA1secret] does not send.",
         "Processing other commands. Command[cPWA1] does not send."},
        {"RECEIVE[aPWB1secret]<End>", "RECEIVE[aPWB]<End>"},
        {"RECEIVE[aPWB1secret] Not Same Operation(continue)", "RECEIVE[aPWB] Not Same Operation(continue)"},
        {"PWA1secret", "PWA1"},
        {"SEND[rPWB]", "SEND[rPWB]"},
        {"SEND[rWHO]", "SEND[rWHO]"},
        // A password that holds ']' (or '[') is hidden to the quote's end.
        {"SEND[cPWA1Ab]Tail99]", "SEND[cPWA1]"},
        {"RECEIVE[aPWB1Ab]Tail99]<End>", "RECEIVE[aPWB]<End>"},
        {"Processing other commands. Command[cPWA1x]y[z] does not send.",
         "Processing other commands. Command[cPWA1] does not send."},
        // Blanks before the mode digit, any letter case, the relayed forms.
        {"SEND[cPWA 1BlankSecret]", "SEND[cPWA 1]"},
        {"SEND[cPWA\t 1BlankSecret]", "SEND[cPWA\t 1]"},
        {"SEND[cpwa1lowsecret]", "SEND[cpwa1]"},
        {"SEND[CpWa1MixedSecret]", "SEND[CpWa1]"},
        {"SEND[cPWAnoDigitSecret]", "SEND[cPWA]"},
        {"SEND[cTRN3:cPWA1Ab]Tail99]", "SEND[cTRN3:cPWA1]"},
        {"RECEIVE[oTRN3:aPWB1Ab]Tail99] Success<End>", "RECEIVE[oTRN3:aPWB] Success<End>"},
        {"RECEIVE[apwb1lowsecret]<End>", "RECEIVE[apwb]<End>"},
        // Unquoted: to the end of the text.
        {"cPWA1Ab]Tail99", "cPWA1"},
        {"x [y] cPWA1Ab]Tail99", "x [y] cPWA1"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeLogText(c.text), c.logged) << c.text;
}

TEST(DeviceLogLine, SavedPasswordInputsNeverShowThePassword) {
    // Replays the inputs saved for the passwordmask fuzz target through its property check, so
    // they are tested in an ordinary run too.
    qm::fuzz::ExpectSavedInputsKeepEveryProperty(std::filesystem::path(QM_FUZZ_CORPUS) / "passwordmask",
                                                 [](std::string_view bytes) { return qm::fuzz::CheckPasswordMask(bytes); });
}

TEST(TraceLine, PrefixesTheLocalTimeAndKeepsTheCallersLineEnd) {
    EXPECT_EQ(FormatTraceLine(kTime, "### CZDrive::put_Device : start\n"),
              "2026-03-04 07:08:09.045 ### CZDrive::put_Device : start\n");
    // The mask runs to the end of the text but must spare the line end, or the next trace would
    // continue on this line.
    EXPECT_EQ(FormatTraceLine(kTime, "### x cPWA1secret\n"), "2026-03-04 07:08:09.045 ### x cPWA1\n");
    EXPECT_EQ(FormatTraceLine(kTime, "### x cPWA1Ab]Tail99\r\n"), "2026-03-04 07:08:09.045 ### x cPWA1\r\n");
    // A trace quotes no command: a bracket before the code ends nothing.
    EXPECT_EQ(FormatTraceLine(kTime, "### [x cPWA1Ab]Tail99\n"), "2026-03-04 07:08:09.045 ### [x cPWA1\n");
}

// The stamp is "%04d-%02d-%02d %02d:%02d:%02d.%03d " for any field values,
// a field wider than its width included.
TEST(TraceLine, StampPrintsEveryFieldAsTheFormatDoes) {
    // The last row makes each field one digit wider than its format, as 10000 for the year and
    // 1000 for the milliseconds. Nothing may be cut off.
    const SYSTEMTIME times[] = {
        {2026, 12, 3, 16, 23, 59, 59, 999},
        {1, 1, 0, 1, 0, 0, 0, 0},
        {10000, 100, 0, 123, 100, 100, 100, 1000},
    };
    for (const SYSTEMTIME& t : times) {
        // Seven 16-bit fields have at most five digits each, so 35 digits with separators, the
        // text and the terminator fit easily.
        char expected[96];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d.%03d x", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
        EXPECT_EQ(FormatTraceLine(t, "x"), expected);
    }
}

}  // namespace
