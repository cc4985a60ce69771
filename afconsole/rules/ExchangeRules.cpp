/*
 * Decides what text goes out for a command and what to make of the lines that come back.
 * RouteCommand shapes the outgoing text by connection kind, AnswersCommand then picks the line
 * that belongs to the command, and that line is turned into a status text by ClassifyReplyText and
 * into head and data by FrameReply. The functions share only constant tables and keep no state
 * between calls. AnswersCommand and FrameReply trim a line through the same helper, so a line
 * accepted by one is cut at the same place by the other.
 */
#include "afconsole/rules/ExchangeRules.h"

#include <cstdio>

#include "SDK/core/CommandLanguage.h"
#include "platform/base/Utf.h"

namespace qm::console {

using namespace qm::cmdlang;

namespace {

// The heads the controller answers from the unit's state itself.
constexpr std::string_view kKeptHeads[] = {
    "cAFG", "rAFR", "rAFS", "cDBS", "rDBR", "cDWS", "rDWR", "cGSC", "fGSC", "cGST", "rI2R", "cOFS",
    "rOFR", "cOMS", "rOMY", "rSVC", "rVEN", "rPNM", "cOIS", "cOSA", "cDEC", "cRDM", "rRAR",
};
constexpr std::string_view kKeptSelections[] = {"cI2S19", "cI2S20"};
constexpr std::string_view kObjectiveSelect = "cOBS";
constexpr std::string_view kControllerMethod = "cMCC";
constexpr std::string_view kRelayHeader = "oTRN3";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A reply line as it is read to be matched and to be dispatched, so that
// both find the same head: line end and leading blanks dropped.
std::string_view ReadableLine(std::string_view line) { return TrimLeadingBlanks(TrimLineEnd(line)); }

}  // namespace

bool IsKeptByController(std::string_view command) {
    if (command.size() >= kHeadLength)
        for (std::string_view head : kKeptHeads)
            if (command.substr(0, kHeadLength) == head) return true;
    for (std::string_view selection : kKeptSelections)
        if (StartsWith(command, selection)) return true;
    return false;
}

std::string RouteCommand(int connectKind, std::string_view command) {
    // An unknown connection is treated like a direct one: the text goes out unchanged.
    if (connectKind != kConnectController || IsKeptByController(command)) return std::string(command);
    if (StartsWith(command, kObjectiveSelect)) {
        // The controller selects the observation method by one digit; its
        // method 4 is what the unit calls 3.
        std::string text(kControllerMethod);
        // "cOBS3" becomes "cMCC4" and "cOBS1" becomes "cMCC1"; what follows the digit is dropped,
        // and a bare "cOBS" gives a bare "cMCC".
        if (command.size() > kHeadLength) text += command[kHeadLength] == '3' ? '4' : command[kHeadLength];
        return text;
    }
    return MakeRelayCommand(kAutofocusPort, command);
}

bool AnswersCommand(std::string_view command, std::string_view line) {
    // This test has to come before ReadableLine, which drops the line end and with it the sign
    // that the line arrived whole.
    if (line.size() < kLineEnd.size() || line.substr(line.size() - kLineEnd.size()) != kLineEnd) return false;
    line = ReadableLine(line);
    ReplyKind kind = ReplyKindOf(line);
    if (kind == ReplyKind::Status || kind == ReplyKind::Continue) return false;
    if (CommandKindOf(command) == CommandKind::Overlapped && kind == ReplyKind::Done) return false;
    return RepliesTo(command, line);
}

std::u16string ClassifyReplyText(std::string_view reply, std::string_view command, long responseMs) {
    const char replyKind = reply.empty() ? '\0' : reply[0];
    const char commandKind = command.empty() ? '\0' : command[0];
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof milliseconds, "%ldmsec", responseMs);
    const std::u16string time = qm::utf::Utf8ToUtf16(milliseconds);
    if (replyKind == 'n' && reply.size() > kHeadLength) {
        static const char16_t* const kRefusals[] = {
            u"エラー応答：コマンドエラー",         u"エラー応答：パラメータエラー",
            u"エラー応答：処理タイムアウトエラー", u"エラー応答：受信バッファオーバーフロー",
            u"エラー応答：未接続エラー",           u"エラー応答：コマンドオーバーフロー",
            u"エラー応答：処理禁止エラー",         u"エラー応答：その他エラー",
        };
        // The digit follows the four-character head and counts from 1, so '3' picks the third
        // text, the processing timeout. Other characters fall through to the last return, the text
        // for an unexpected reply code.
        const char digit = reply[kHeadLength];
        if (digit >= '1' && digit <= '8') return kRefusals[digit - '1'];
    }
    // Kinds are matched in pairs: 'o' and 'q' fit a 'c' or 'f' command, 'a' fits only 'r'. An 'a'
    // in reply to a 'c' command is therefore reported as abnormal.
    if (replyKind == 'o' && (commandKind == 'c' || commandKind == 'f'))
        return u"正常応答：コマンド処理正常終了 応答時間：" + time;
    if (replyKind == 'q' && (commandKind == 'c' || commandKind == 'f')) return u"正常応答：コマンド受理";
    if (replyKind == 'a' && commandKind == 'r') return u"正常応答：コマンド応答正常受信 応答時間：" + time;
    return u"異常応答：応答コード指定外";
}

// For a relayed "oTRN3:aPRR..." the header's six characters are cut first, so the head is "aPRR"
// and not "oTRN". The std::min keeps substr from throwing when the reply ends right after "oTRN3".
FramedReply FrameReply(std::string_view reply) {
    reply = ReadableLine(reply);
    // The inner reply is matched without its leading blanks too.
    if (StartsWith(reply, kRelayHeader)) reply = TrimLeadingBlanks(reply.substr(std::min(reply.size(), kHeadLength + 2)));
    return {std::string(reply.substr(0, kHeadLength)), std::string(ArgumentsOf(reply))};
}

}  // namespace qm::console
