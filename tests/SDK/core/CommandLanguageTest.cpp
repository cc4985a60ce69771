/*
 * Tests a line protocol in which a command is a kind letter, a three-letter code and arguments,
 * and a reply has the same layout with its own kind letters and a line end. A TRN command carries
 * another command to a numbered port, so its reply can hold an inner reply. Lines pass through
 * ParseReply or ParseRelay to become kind, code and data, and the data of a refusal goes on to
 * RefusalError to become an HRESULT. The tests share no state.
 */
#include "SDK/core/CommandLanguage.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::cmdlang {
namespace {

struct MatchCase {
    const char* name;
    const char* command;
    const char* reply;
    bool matches;
};

class ReplyMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(ReplyMatching, FollowsCodeAndRelayRules) {
    const MatchCase& c = GetParam();
    // The three code letters must agree, while the kind letters may differ. For a relay that was
    // carried out, the inner codes must agree too: "cTRN4:rSXR" takes "oTRN4:aSXR1" but not
    // "oTRN4:aSXQ1". A relay that was refused or busy has no inner reply, so "nTRN5" and "xTRN"
    // match on the outer code alone.
    EXPECT_EQ(RepliesTo(c.command, c.reply), c.matches) << c.command << " <- " << c.reply;
}

// The last argument turns the name field into the test's name, so names must be unique and free of
// blanks and punctuation, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyMatching,
    testing::Values(
        MatchCase{"RefusalAnswersItsCommand", "cZMA    1000,1", "nZMA3\r\n", true},
        MatchCase{"AnswerWithData", "rWHO", "aWHO1411111000000000\r\n", true},
        MatchCase{"ThirdLetterDiffers", "cZMA    1000,1", "oZMB\r\n", false},
        MatchCase{"ThreeCharacterReply", "rWHO", "aWH", false},
        MatchCase{"ThreeCharacterCommand", "rWH", "aWHO1", false},
        MatchCase{"LeadingBlanksDropped", "rWHO", "   aWHO1\r\n", true},
        MatchCase{"CaseSensitive", "rwho", "aWHO1\r\n", false},
        MatchCase{"KindLettersNotCompared", "fZMA    1000,1", "qZMA\r\n", true},
        MatchCase{"StatusLine", "rWHO", "sDEVICE INFO: ISMOUNTED CHANGED\r\n", false},
        MatchCase{"RelayedAnswer", "cTRN4:rSXR", "oTRN4:aSXR1\r\n", true},
        MatchCase{"RelayedAnswerToAnother", "cTRN4:rSXR", "oTRN4:aSXQ1\r\n", false},
        MatchCase{"RelayWithoutInnerReply", "cTRN4:rSXR", "oTRN4:\r\n", false},
        MatchCase{"RelayWithoutPort", "cTRN4:rSXR", "oTRN\r\n", false},
        MatchCase{"RelayRefused", "cTRN4:rSXR", "nTRN5\r\n", true},
        MatchCase{"RelayBusy", "cTRN3:cZMA1000", "xTRN\r\n", true},
        MatchCase{"RelayedCompletion", "cTRN3:cZMA1000", "  oTRN3:oZMA\r\n", true}),
    [](const testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

TEST(ReplyParsing, TakesLinesApart) {
    auto answer = ParseReply("aWHO1411111000000000\r\n");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, ReplyKind::Answer);
    EXPECT_EQ(answer->code, "WHO");
    EXPECT_EQ(answer->data, "1411111000000000");

    auto done = ParseReply("oZMA\r\n");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->kind, ReplyKind::Done);
    EXPECT_EQ(done->data, "");

    auto refusal = ParseReply("nZMA3\r\n");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, ReplyKind::Refused);
    EXPECT_EQ(RefusalError(refusal->data), ORVEKQM_ERROR_PORTTIMEOUT);

    // An unlisted kind letter still parses, with kind Unknown; only a line too short for a kind
    // and three code letters gives an empty result.
    auto unknown = ParseReply("zZMA\r\n");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->kind, ReplyKind::Unknown);

    EXPECT_FALSE(ParseReply("aWH\r\n"));
    EXPECT_FALSE(ParseReply("\r\n"));
    EXPECT_FALSE(ParseReply(""));
}

TEST(ReplyParsing, TrimsOnlyTheLineEnd) {
    EXPECT_EQ(TrimLineEnd("oZMA\r\n"), "oZMA");
    EXPECT_EQ(TrimLineEnd("oZMA\n"), "oZMA");
    EXPECT_EQ(TrimLineEnd("oZMA\r"), "oZMA");
    // At most one line feed and then one carriage return are removed, in that order. With "\n\r"
    // the last character is no line feed, so just the carriage return goes.
    EXPECT_EQ(TrimLineEnd("oZMA\n\r"), "oZMA\n");  // line feed first, then carriage return
    EXPECT_EQ(TrimLineEnd("aABC \r\n"), "aABC ");
}

TEST(Relay, WrapsAndUnwraps) {
    EXPECT_EQ(MakeRelayCommand(4, "rSXR"), "cTRN4:rSXR");
    EXPECT_EQ(MakeRelayReply(4, "aSXR1\r\n"), "oTRN4:aSXR1\r\n");

    auto relay = ParseRelay("oTRN4:aSXR1\r\n");
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->port, 4);
    // The inner text is a complete reply line, so the same parser reads it. The relay head
    // "oTRN4:" takes six characters and the inner kind and code four, which puts the data at
    // offset 10.
    auto inner = ParseReply(relay->inner);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->kind, ReplyKind::Answer);
    EXPECT_EQ(inner->data, "1");  // the data starts at position 10 of the relay line

    // A relay needs the code TRN, a numeric port and a colon; each of these lines lacks one or
    // more of them.
    EXPECT_FALSE(ParseRelay("cTRN"));
    EXPECT_FALSE(ParseRelay("cTRN4rSXR"));
    EXPECT_FALSE(ParseRelay("cTRNx:rSXR"));
    EXPECT_FALSE(ParseRelay("cTRM4:rSXR"));
}

struct CommandCase {
    const char* text;
    bool wellFormed;
};

TEST(Commands, FramingRules) {
    const CommandCase cases[] = {
        {"rWHO", true},           {"cZMA    1000,1", true}, {"fGSC1,2,1", true}, {"cWES3:01", true},
        {"xWHO", false},          {"rWH", false},           {"rwho", false},     {"rWHO\r\n", false},
        {"cNMS1:\x01", false},    {"", false},
    };
    // A command starts with r, c or f, then three capital letters. Control characters are refused
    // anywhere, so a command must be checked before a line end is attached.
    for (const CommandCase& c : cases) EXPECT_EQ(IsWellFormedCommand(c.text), c.wellFormed) << c.text;

    EXPECT_EQ(MakeCommand(CommandKind::Read, "WHO"), "rWHO");
    // Arguments are appended exactly as given, including leading blanks.
    EXPECT_EQ(MakeCommand(CommandKind::Overlapped, "ZMA", "    1000,1"), "fZMA    1000,1");
    EXPECT_EQ(CodeOf("rWER3:0"), "WER");
    EXPECT_EQ(ArgumentsOf("rWER3:0"), "3:0");
    // Text too short to hold a whole code gives an empty string, not the two letters present.
    EXPECT_EQ(CodeOf("rWE"), "");
    EXPECT_EQ(ArgumentsOf("rWHO"), "");
    EXPECT_EQ(CommandKindOf("fZMA"), CommandKind::Overlapped);
    // 'a' is a reply letter and so has no command kind.
    EXPECT_FALSE(CommandKindOf("aWHO"));
    EXPECT_EQ(MakeReplyLine(ReplyKind::Refused, "ZMA", "3"), "nZMA3\r\n");
}

struct RefusalCase {
    const char* text;
    HRESULT error;
};

TEST(Refusals, DigitsMapToTheirErrors) {
    const RefusalCase cases[] = {
        {"1", ORVEKQM_ERROR_INVALIDCMD},  {"A", ORVEKQM_ERROR_INVALIDCMD},
        {"a", ORVEKQM_ERROR_INVALIDCMD},  {"2", ORVEKQM_ERROR_INVALIDARG},
        {"B", ORVEKQM_ERROR_INVALIDARG},  {"3", ORVEKQM_ERROR_PORTTIMEOUT},
        {"D", ORVEKQM_ERROR_PORTTIMEOUT}, {"4", ORVEKQM_ERROR_OVERFLOW},
        {"5", ORVEKQM_ERROR_NOACCESSORY}, {"6", ORVEKQM_ERROR_SENDOVERFLOW},
        {"7", ORVEKQM_ERROR_UNSAFE},      {"F", ORVEKQM_ERROR_UNSAFE},
        {"8", ORVEKQM_ERROR_DEVICE},      {"C", ORVEKQM_ERROR_DEVICE},
        {"E", ORVEKQM_ERROR_DEVICE},      {"0", ORVEKQM_ERROR_DEVICE},
        {"", ORVEKQM_ERROR_DEVICE},       {"Z", ORVEKQM_ERROR_DEVICE},
        // The text is one hexadecimal number: "1A" is 26, not a command error.
        {"1A", ORVEKQM_ERROR_DEVICE},     {"03", ORVEKQM_ERROR_PORTTIMEOUT},
        {"3:12", ORVEKQM_ERROR_PORTTIMEOUT}, {"00000000000000000005", ORVEKQM_ERROR_NOACCESSORY},
        {"FFFFFFFFFFFFFFFFF1", ORVEKQM_ERROR_DEVICE},
    };
    // Reading stops at the first non-digit, so "3:12" counts as 3, and leading zeros do not use up
    // a digit limit. The long run of F ending in 1 must not be cut down to its last digit, which
    // would turn it into a command error.
    for (const RefusalCase& c : cases) EXPECT_EQ(RefusalError(c.text), c.error) << '"' << c.text << '"';
}

TEST(Refusals, TableAgreesWithTheLookup) {
    std::set<unsigned> seen;
    for (const RefusalRow& row : RefusalTable()) {
        // insert reports false for a value already present, so two rows with the same value fail
        // here.
        EXPECT_TRUE(seen.insert(row.value).second) << row.digit;
        EXPECT_EQ(RefusalError(std::string(1, row.digit)), row.error) << row.digit;
        // ORVEKQM_ERROR_DEVICE is what the lookup gives for values without a row, so a row holding
        // it would add nothing.
        EXPECT_NE(row.error, ORVEKQM_ERROR_DEVICE);
    }
}

}  // namespace
}  // namespace qm::cmdlang
