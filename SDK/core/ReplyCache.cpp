/*
 * Maps the text of a read to one string slot, and finds, fills or empties that slot. Find and
 * Store both go through Entry, so a read without a slot gives nullopt from the one and is dropped
 * by the other. An empty string marks an unfilled slot, and clearing writes empty strings back.
 * ClearFor compares the head with its kind letter included.
 */
#include "SDK/core/ReplyCache.h"

#include "SDK/core/CommandLanguage.h"

namespace qm::engine {

namespace {

// Index of the "rIFA"/"rIFB" entry: '0'-'9' give 0-9, 'A'-'G' give 10-16.
int AccessoryIndex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // 'G' gives 16, so the largest index stays inside the twenty-entry arrays.
    if (c >= 'A' && c <= 'G') return c - 'A' + 10;
    return -1;
}

}  // namespace

const std::string* ReplyCache::Entry(std::string_view text) const {
    using cmdlang::IsSameOperation;
    if (IsSameOperation(text, "rWHO")) return &m_who;
    // A text of four characters or fewer gives '\0', which no indexed entry accepts.
    char c = text.size() > 4 ? text[4] : '\0';
    if (IsSameOperation(text, "rJIR")) return c >= '0' && c <= '9' ? &m_jir[c - '0'] : nullptr;
    int index = AccessoryIndex(c);
    if (index < 0) return nullptr;
    if (IsSameOperation(text, "rIFA")) return &m_ifa[index];
    if (IsSameOperation(text, "rIFB")) return &m_ifb[index];
    return nullptr;
}

std::string* ReplyCache::Entry(std::string_view text) {
    // The const_cast is legal because this overload runs on an object that is not const.
    return const_cast<std::string*>(static_cast<const ReplyCache*>(this)->Entry(text));
}

std::optional<std::string> ReplyCache::Find(std::string_view text) const {
    const std::string* entry = Entry(text);
    if (!entry || entry->empty()) return std::nullopt;
    return *entry;
}

void ReplyCache::Store(std::string_view text, std::string_view answer) {
    if (std::string* entry = Entry(text)) entry->assign(answer);
}

bool ReplyCache::ClearFor(std::string_view text) {
    std::string_view head = text.substr(0, cmdlang::kHeadLength);
    if (head == "cJIS") {
        m_jir.fill({});
    } else if (head == "cISD" || head == "cDEF") {
        ClearAll();
    } else if (head == "cCSA") {
        m_ifa.fill({});
        m_ifb.fill({});
        m_who.clear();
    } else {
        return false;
    }
    return true;
}

void ReplyCache::ClearAll() {
    m_who.clear();
    m_jir.fill({});
    m_ifa.fill({});
    m_ifb.fill({});
}

}  // namespace qm::engine
