#pragma once
// The reads a recipe-list refresh sends, for tests that compare a page's
// whole command list: its own commands, then the refresh they start.
#include <string>
#include <vector>

namespace qm::test {

// What the console reads into the customise pages while `recipe` is the
// current one and the revolver is at `address` (1-5; anything else reads
// the first address's AF speeds): the soft limits and the automatic lower
// limit, the AF speeds, then the five cell tables by observation method.
inline std::vector<std::string> CustomiseReads(int recipe, int address) {
    const std::string r = std::to_string(recipe);
    std::vector<std::string> reads = {"rFLR8", "rALR"};
    reads.push_back("rVCR" + r + "," + std::to_string(address >= 1 && address <= 5 ? address : 1));
    for (int table = 1; table <= 5; ++table)
        for (int method = 1; method <= 3; ++method)
            reads.push_back("rRCD" + std::to_string(table) + "," + r + "," + std::to_string(method));
    return reads;
}

// `commands` followed by `then`.
inline std::vector<std::string> Then(std::vector<std::string> commands, const std::vector<std::string>& then) {
    commands.insert(commands.end(), then.begin(), then.end());
    return commands;
}

// What a refresh of every recipe list sends: the customise reads, then the
// offset settings.
inline std::vector<std::string> RecipeListsRefresh(int recipe, int address) {
    return Then(CustomiseReads(recipe, address), {"rSVC"});
}

// What a read of every recipe's name and objective codes sends: the ten
// recipes in order, the current recipe, then the lists' refresh.
inline std::vector<std::string> RecipeNamesRefresh(int recipe, int address) {
    std::vector<std::string> reads;
    for (int n = 0; n < 10; ++n) {
        reads.push_back("rI2R20," + std::to_string(n));
        reads.push_back("rAJO" + std::to_string(n));
    }
    reads.push_back("rI2R19");
    return Then(reads, RecipeListsRefresh(recipe, address));
}

}  // namespace qm::test
