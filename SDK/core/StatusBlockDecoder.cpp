/*
 * Turns a binary status block into text lines by walking a table in which each row pairs formats
 * with a function that extracts one value. StatusLines reports either each row or just those that
 * differ from the previous block. CStatusBlockDecoder keeps that previous block and a pending
 * request for a full report, both under one mutex. ApplyLampSettings changes the block itself, so
 * it has to run before the block is decoded for the lamp kinds to follow it.
 */
#include "SDK/core/StatusBlockDecoder.h"

#include <cstdio>
#include <cstring>

#include "SDK/core/CommandRules.h"

namespace qm::status {
namespace {

using ValueOf = long (*)(const BYTE* block);

// A flag byte whose change alone also calls for the line (the lamp kinds).
struct Flag {
    // A negative index means the row has no extra flag; Changed tests this before it indexes the
    // blocks.
    int byte = -1;
    BYTE mask = 0;
};

// A row may share its bytes with others: byte 9 feeds both the EPI lamp voltage and the ND filter
// transmission, so one change there gives two lines. Rows read up to index 59, so a block must
// hold at least 60 bytes.
struct Field {
    const char* fullFormat;
    // Null means the full format serves for changes too. Where both are given the text differs: a
    // voltage of 5 prints as "005" in a full report and as "  5" after a change, and an AF_STATUS
    // of 31 prints as "31" and then "1F".
    const char* changeFormat;
    ValueOf value;
    Flag flag{};
};

// The masked bits stay in place, so rows with a higher field shift the result themselves: 0x40 in
// byte 18 gives ZDRIVE LIMIT 2.
long Bits(const BYTE* b, int byte, BYTE mask) { return b[byte] & mask; }
// High byte first and unsigned: 0x01, 0x2C gives 300, and the range is 0 to 65535.
long Word(const BYTE* b, int high) { return (long(b[high]) << 8) | b[high + 1]; }

// A lamp kind of 1 or 2 reads 7 or 8 when its flag in byte 32 is set.
long LampKind(const BYTE* b, int byte, BYTE flag) {
    long kind = b[byte] & 0x07;
    // Kind 1 becomes 7 and kind 2 becomes 8. Other kinds ignore the flag, which is why the lamp
    // rows also name it as a change of its own.
    if ((b[32] & flag) != 0 && (kind == 1 || kind == 2)) kind += 6;
    return kind;
}

// Both flags lie in byte 32; ApplyLampSettings writes them and LampKind reads them, so the two
// must agree on these masks.
constexpr BYTE kEpiLampFlag = 0x01;
constexpr BYTE kDiaLampFlag = 0x10;

// Every value is an exact function of the bits it reads, so a changed value
// is the same as changed bits.
const Field kFields[kLineCount] = {
    {"DEVICE VALUE: PRESETS OBSERVATIONMODE %d", "DEVICE VALUE: PRESETS OBSERVATIONMODE %2d",
     [](const BYTE* b) { return Bits(b, 3, 0x07); }},
    {"DEVICE VALUE: NOSEPIECE ISMOUNTED %d", nullptr, [](const BYTE* b) { return Bits(b, 4, 0x07); }},
    {"DEVICE VALUE: NOSEPIECE POSITION %d", nullptr, [](const BYTE* b) { return Bits(b, 5, 0x07); }},
    {"DEVICE VALUE: DIA LAMP ISMOUNTED %d", nullptr, [](const BYTE* b) { return LampKind(b, 6, kDiaLampFlag); },
     {32, kDiaLampFlag}},
    {"DEVICE VALUE: DIA LAMP ISON %d", nullptr, [](const BYTE* b) { return Bits(b, 6, 0x08) >> 3; }},
    {"DEVICE VALUE: DIA LAMP VOLTAGE %03d", "DEVICE VALUE: DIA LAMP VOLTAGE %3d",
     [](const BYTE* b) { return long(b[7]); }},
    {"DEVICE VALUE: EPI LAMP ISMOUNTED %d", nullptr, [](const BYTE* b) { return LampKind(b, 8, kEpiLampFlag); },
     {32, kEpiLampFlag}},
    {"DEVICE VALUE: EPI LAMP ISON %d", nullptr, [](const BYTE* b) { return Bits(b, 8, 0x08) >> 3; }},
    {"DEVICE VALUE: EPI LAMP VOLTAGE %03d", "DEVICE VALUE: EPI LAMP VOLTAGE %3d",
     [](const BYTE* b) { return long(b[9]); }},
    {"DEVICE VALUE: ZDRIVE ISMOUNTED %d", nullptr, [](const BYTE* b) { return Bits(b, 18, 0x03); }},
    {"DEVICE VALUE: ZDRIVE AF_MODE %d", nullptr, [](const BYTE* b) { return Bits(b, 18, 0x04) >> 2; }},
    {"DEVICE VALUE: ZDRIVE AF_RUN %d", nullptr, [](const BYTE* b) { return Bits(b, 18, 0x08) >> 3; }},
    {"DEVICE VALUE: ZDRIVE AF_SEARCH %d", nullptr, [](const BYTE* b) { return Bits(b, 18, 0x10) >> 4; }},
    {"DEVICE VALUE: ZDRIVE LIMIT %d", nullptr, [](const BYTE* b) { return Bits(b, 18, 0x60) >> 5; }},
    {"DEVICE VALUE: ZDRIVE POSITION %7d", nullptr,
     [](const BYTE* b) {
         // Four bytes, high byte first, joined as unsigned so that the shift into the top bit is
         // well defined. The step through int32_t restores the sign where long is wider: FF FF FF
         // FE gives -2, not 4294967294.
         uint32_t raw = (uint32_t(b[56]) << 24) | (uint32_t(b[57]) << 16) | (uint32_t(b[58]) << 8) | b[59];
         return long(int32_t(raw));
     }},
    {"DEVICE VALUE: FILTERBLOCKCASSETTE ISMOUNTED %d", nullptr, [](const BYTE* b) { return Bits(b, 10, 0x01); }},
    {"DEVICE VALUE: FILTERBLOCKCASSETTE POSITION %d", nullptr, [](const BYTE* b) { return Bits(b, 11, 0x07); }},
    {"DEVICE VALUE: EPIAPERTURESTOP ISMOUNTED %d", nullptr, [](const BYTE* b) { return Bits(b, 12, 0x01); }},
    {"DEVICE VALUE: EPIAPERTURESTOP POSITION %3d", nullptr, [](const BYTE* b) { return Word(b, 13); }},
    {"DEVICE VALUE: DICPRISM ISMOUNTED %d", nullptr, [](const BYTE* b) { return Bits(b, 20, 0x01); }},
    {"DEVICE VALUE: DICPRISM LIMIT %d", nullptr, [](const BYTE* b) { return Bits(b, 20, 0x30) >> 4; }},
    {"DEVICE VALUE: DICPRISM POSITION %d", nullptr, [](const BYTE* b) { return Bits(b, 21, 0x0C) >> 2; }},
    {"DEVICE VALUE: DICPRISM SHIFT %6d", nullptr, [](const BYTE* b) { return Word(b, 22); }},
    {"DEVICE VALUE: NDFILTER ISMOUNTED %d", nullptr, [](const BYTE* b) { return Bits(b, 8, 0x07); }},
    {"DEVICE VALUE: NDFILTER TRANSMISSION %3d", nullptr, [](const BYTE* b) { return long(b[9]); }},
    {"DEVICE VALUE: EPISHUTTER ISMOUNTED %d", nullptr, [](const BYTE* b) { return Bits(b, 8, 0x07); }},
    {"DEVICE VALUE: EPISHUTTER ISOPENED %d", nullptr, [](const BYTE* b) { return Bits(b, 8, 0x08) >> 3; }},
    {"DEVICE VALUE: ZDRIVE AF_STATUS %1d", "DEVICE VALUE: ZDRIVE AF_STATUS %02X",
     [](const BYTE* b) { return long(b[31]); }},
    {"DEVICE VALUE: ZDRIVE AF_OFFSET %6d", nullptr, [](const BYTE* b) { return Word(b, 16); }},
    // Bit 1 unshifted: the line carries 0 or 2.
    {"DEVICE VALUE: ZDRIVE AF_OFTMODE %d", nullptr, [](const BYTE* b) { return Bits(b, 19, 0x02); }},
    {"DEVICE VALUE: ZDRIVE AF_SRHMODE %d", nullptr, [](const BYTE* b) { return Bits(b, 19, 0x03); }},
};

std::string Format(const char* format, long value) {
    char text[96];
    // The formats take an int, so the long has to be converted before it is passed as a variable
    // argument.
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

bool Changed(const Field& field, const BYTE* previous, const BYTE* current) {
    // Compares extracted values, not whole bytes, so a change in bits that a row does not read
    // gives no line for it.
    if (field.value(previous) != field.value(current)) return true;
    // Catches a flag that flips without altering the value: with kind 0 and byte 32 going from
    // 0x00 to 0x01, the EPI lamp line is still due and again says 0.
    return field.flag.byte >= 0 &&
           (previous[field.flag.byte] & field.flag.mask) != (current[field.flag.byte] & field.flag.mask);
}

}  // namespace

// Lines come out in table order. A full report does not look at the previous block; otherwise two
// equal blocks give an empty list.
std::vector<std::string> StatusLines(const BYTE* previous, const BYTE* current, bool fullReport) {
    std::vector<std::string> lines;
    for (const Field& field : kFields) {
        if (fullReport) {
            lines.push_back(Format(field.fullFormat, field.value(current)));
        } else if (Changed(field, previous, current)) {
            lines.push_back(Format(field.changeFormat ? field.changeFormat : field.fullFormat, field.value(current)));
        }
    }
    return lines;
}

void ApplyLampSettings(BYTE* block, LONG controllerType, LONG firmwareVersion, LONG epiLamp, LONG diaLamp) {
    if (controllerType != engine::kXepoController || firmwareVersion >= engine::kXepoLampFirmware) return;
    // The whole byte is replaced, not just the two flag bits. A setting of 1 raises its flag and
    // other values leave it clear, so both lamps at 1 give 0x11. Other controllers, and firmware
    // from the limit upwards, keep the byte as it came.
    block[32] = static_cast<BYTE>((epiLamp == 1 ? kEpiLampFlag : 0) | (diaLamp == 1 ? kDiaLampFlag : 0));
}

std::string StatusDumpText(const BYTE* block) {
    std::string text;
    for (int i = 0; i < kBlockBytes; ++i) {
        char item[8];
        // Two hex digits per byte, with a line break after each eighth: index 7 ends the first
        // line, and the others are followed by a space.
        std::snprintf(item, sizeof item, "[%02X]%c", block[i], (i + 1) % 8 == 0 ? '\n' : ' ');
        text += item;
    }
    return text;
}

std::vector<std::string> CStatusBlockDecoder::Decode(const BYTE* block) {
    // Comparing, clearing the request and storing the block happen under one lock, so concurrent
    // calls each compare against a complete block and a full report is used up by one of them.
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines = StatusLines(m_last, block, m_fullReport);
    m_fullReport = false;
    // Must follow StatusLines, which still needs the old block; copying first would make the two
    // equal and hide the changes.
    std::memcpy(m_last, block, kBlockBytes);
    return lines;
}

void CStatusBlockDecoder::RequestFullReport() {
    std::lock_guard lock(m_mutex);
    // Takes effect at the next Decode, which clears it again; several requests before then give
    // one full report.
    m_fullReport = true;
}

bool CStatusBlockDecoder::FullReportDue() const {
    std::lock_guard lock(m_mutex);
    return m_fullReport;
}

void CStatusBlockDecoder::GetLastBlock(BYTE out[kBlockBytes]) const {
    // The lock keeps the copy from mixing bytes of two blocks while Decode replaces the stored
    // one.
    std::lock_guard lock(m_mutex);
    std::memcpy(out, m_last, kBlockBytes);
}

}  // namespace qm::status
