#pragma once
// The fields of the replies the console's dispatcher reads, as pure
// functions of a reply's data (head and line end already taken off). Numbers
// read as the C conversions "%d" and "%f" read them: leading blanks skipped,
// the fields in order until one cannot be read; what was not read is left
// out, so the caller keeps its old value there.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::console {

// "aPNM": the connection kind the identification gives, or 0 when refused.
int ConnectKindOfIdentification(std::string_view data);

// Up to `count` integers, separated by one of `separators`.
std::vector<int> ScanInts(std::string_view text, std::size_t count, std::string_view separators = ",");
// Up to `count` decimal numbers separated by ','.
std::vector<double> ScanNumbers(std::string_view text, std::size_t count);

// "aMGR": a magnification as stored (truncated toward zero, kept within
// the integer range) and the label the revolver shows for it.
int MagnificationValue(double number);
std::string MagnificationLabel(int magnification);

// "aRFR": the inhibit setting, from at most three characters at index 2.
std::optional<int> RotationInhibitOf(std::string_view data);

// "aSVC": the offset slider's fields. The unit separates the first value
// from the rest by ':', older replies by ','; both are read. A range whose
// maximum lies below its minimum is no range: nullopt, the slider stays.
struct OffsetSlider {
    int position;
    int maximum;
    int minimum;
    int tickFrequency;  // a tenth of the range, whatever its width
};
std::optional<OffsetSlider> OffsetSliderOf(std::string_view data);

// "aPRR": the objective codes of parameter block 19 (as many as were read);
// none for another block or a reply without "<block>:".
std::optional<std::vector<int>> Block19CodesOf(std::string_view data);

// "aI2R": which value the reply carries and its text from index 3.
struct RecipeReply {
    int selector;  // 19 the current recipe, 20 a recipe name, 0 neither
    std::string text;
};
RecipeReply RecipeReplyOf(std::string_view data);

}  // namespace qm::console
