// The console's exchange rules: routing for each connection kind, which
// lines answer a command, the status-line texts and the framing of replies.
#include <gtest/gtest.h>

#include <string>

#include "afconsole/rules/ExchangeRules.h"

namespace qm::console {
namespace {

TEST(ConsoleRouting, SendsForTheConnectionKind) {
    struct Case {
        int kind;
        const char* command;
        const char* sent;
    };
    const Case cases[] = {
        // Unknown and direct connections send everything unchanged.
        {kConnectUnknown, "rPNM0", "rPNM0"},
        {kConnectDirect, "rFLR8", "rFLR8"},
        {kConnectDirect, "cOBS3", "cOBS3"},
        // Through the controller: the kept heads go to it unchanged...
        {kConnectController, "rPNM0", "rPNM0"},
        {kConnectController, "cAFG1", "cAFG1"},
        {kConnectController, "fGSC1,2,1", "fGSC1,2,1"},
        {kConnectController, "rRAR", "rRAR"},
        {kConnectController, "cI2S19,3", "cI2S19,3"},
        {kConnectController, "cI2S20,1,NAME", "cI2S20,1,NAME"},
        // ...the objective selection becomes the controller's method, 3 as 4, the rest dropped...
        {kConnectController, "cOBS3", "cMCC4"},
        {kConnectController, "cOBS1", "cMCC1"},
        {kConnectController, "cOBS12", "cMCC1"},
        {kConnectController, "cOBS", "cMCC"},
        // ...and everything else is relayed to the unit, also a selection of another list.
        {kConnectController, "rFLR8", "cTRN3:rFLR8"},
        {kConnectController, "cI2S2", "cTRN3:cI2S2"},
        {kConnectController, "cI2S21,1", "cTRN3:cI2S21,1"},
        // Comparisons are exact: another case or a short text is relayed.
        {kConnectController, "cafg1", "cTRN3:cafg1"},
        {kConnectController, "rAF", "cTRN3:rAF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteCommand(c.kind, c.command), c.sent) << c.kind << " " << c.command;
}

TEST(ConsoleMatching, TakesOnlyTheAnswerOfTheCommandSent) {
    struct Case {
        const char* command;
        const char* line;
        bool taken;
    };
    const Case cases[] = {
        {"rPNM0", "aPNM0:DA-DA\r\n", true},
        {"cAFG1", "oAFG\r\n", true},
        {"cAFG1", "nAFG2\r\n", true},
        {"rAFR", "  aAFR1\r\n", true},
        // Lines the device sends on its own or while it works.
        {"cAFG1", "sDEVICE INFO\r\n", false},
        {"cAFG1", "xAFG\r\n", false},
        // A late answer of an earlier command.
        {"cGST", "oGSC\r\n", false},
        // An 'f' command ends with its acceptance; a completion is a late one.
        {"fGSC1,2,1", "qGSC\r\n", true},
        {"fGSC1,2,1", "oGSC\r\n", false},
        {"fGSC1,2,1", "nGSC3\r\n", true},
        // A relayed command by the inner code; the relay's refusal answers it too.
        {"cTRN3:rFLR8", "oTRN3:aFLR8,100,0\r\n", true},
        {"cTRN3:rFLR8", "oTRN3:aALR1,0\r\n", false},
        {"cTRN3:rFLR8", "nTRN5\r\n", true},
        {"cTRN3:rFLR8", " oTRN3: aFLR8,100,0\r\n", true},
        // A line cut short by the read has no line end.
        {"rPNM0", "aPNM0:DA-DA", false},
        {"rPNM0", "aPN\r\n", false},
        {"", "oAFG\r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswersCommand(c.command, c.line), c.taken) << c.command << " / " << c.line;
}

TEST(ConsoleClassification, NamesTheReplyForTheStatusLine) {
    struct Case {
        const char* reply;
        const char* command;
        std::u16string text;
    };
    const Case cases[] = {
        {"nAFG1\r\n", "cAFG1", u"エラー応答：コマンドエラー"},
        {"nAFG2", "rAFR", u"エラー応答：パラメータエラー"},
        {"nAFG3", "cAFG1", u"エラー応答：処理タイムアウトエラー"},
        {"nAFG4", "cAFG1", u"エラー応答：受信バッファオーバーフロー"},
        {"nAFG5", "cAFG1", u"エラー応答：未接続エラー"},
        {"nAFG6", "cAFG1", u"エラー応答：コマンドオーバーフロー"},
        {"nAFG7", "cAFG1", u"エラー応答：処理禁止エラー"},
        {"nAFG8", "cAFG1", u"エラー応答：その他エラー"},
        {"oAFG\r\n", "cAFG1", u"正常応答：コマンド処理正常終了 応答時間：12msec"},
        {"oGSC", "fGSC1,2,1", u"正常応答：コマンド処理正常終了 応答時間：12msec"},
        {"qGSC", "fGSC1,2,1", u"正常応答：コマンド受理"},
        {"aAFR1\r\n", "rAFR", u"正常応答：コマンド応答正常受信 応答時間：12msec"},
        // A relayed read shows its outer done reply.
        {"oTRN3:aFLR8,1,2", "cTRN3:rFLR8", u"正常応答：コマンド処理正常終了 応答時間：12msec"},
        // Anything else: a kind the command does not expect, a refusal
        // digit outside 1-8 or none, a time-out.
        {"aAFR1", "cAFG1", u"異常応答：応答コード指定外"},
        {"oAFG", "rAFR", u"異常応答：応答コード指定外"},
        {"nAFGA", "cAFG1", u"異常応答：応答コード指定外"},
        {"nAFG", "cAFG1", u"異常応答：応答コード指定外"},
        {"TIMEOUT", "cAFG1", u"異常応答：応答コード指定外"},
        {"", "", u"異常応答：応答コード指定外"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyReplyText(c.reply, c.command, 12), c.text) << c.reply;
}

TEST(ConsoleFraming, TakesTheRelayHeaderAndLineEndOff) {
    struct Case {
        const char* reply;
        const char* head;
        const char* data;
    };
    const Case cases[] = {
        {"aAFR1\r\n", "aAFR", "1"},
        {"aAFR1", "aAFR", "1"},
        {"oTRN3:aVEN3:V1.00\r\n", "aVEN", "3:V1.00"},
        {"oTRN3:aI2R20,NAME\r\n", "aI2R", "20,NAME"},
        // Only the unit's port is unwrapped.
        {"oTRN4:aSXR1\r\n", "oTRN", "4:aSXR1"},
        {"oAFG\r\n", "oAFG", ""},
        {"aMGR%d%s\r\n", "aMGR", "%d%s"},
        // Leading blanks, which the matching passes over, are no part of the head.
        {"  aAFR1\r\n", "aAFR", "1"},
        {" oTRN3: aFLR8,100,0\r\n", "aFLR", "8,100,0"},
        {"oTRN3", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        FramedReply framed = FrameReply(c.reply);
        EXPECT_EQ(framed.head, c.head) << c.reply;
        EXPECT_EQ(framed.data, c.data) << c.reply;
    }
}

}  // namespace
}  // namespace qm::console
