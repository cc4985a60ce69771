#pragma once
// The registry's file under the system root (<root>/registry/registry.txt)
// and the process's cached copy of it.
//
// Every change locks the store (across processes), re-reads the file if
// another process replaced it, applies the change and writes the whole file
// atomically, so two processes writing never lose each other's keys.
//
// A store file that is malformed or truncated is never used and never
// replaced: every operation fails with ERROR_BADDB until it is repaired or
// removed, so a damaged file can't be silently overwritten with less data.
#include <filesystem>
#include <functional>

#include "platform/base/RegistryTree.h"

namespace qm::registry {

std::filesystem::path StoreFile();

// Runs `read` on the current content. Returns its result, or ERROR_BADDB /
// the file error when the store can't be read.
LONG ReadStore(const std::function<LONG(const Key& top)>& read);

// Runs `change` on the current content under the store lock; when it returns
// ERROR_SUCCESS and set `changed`, the store is written. Returns its result,
// or the error of reading or writing the store.
LONG ChangeStore(const std::function<LONG(Key& top, bool& changed)>& change);

// Makes every change the calling thread makes to the store while it lives
// one step: the store is locked (across processes) from the start, changes
// and reads of this thread work on a private copy, and Commit writes the file
// once. Other processes see all of it or none of it; other threads of this
// process wait until it ends. Destroyed without Commit, it drops its changes.
//
// Transactions nest: an inner one joins the outer one, and only the outermost
// Commit writes. Within a transaction a change must leave the tree as it was
// when it fails (the changes of the registry functions fail before they touch
// it), since there is no copy per change to fall back to.
class StoreTransaction {
public:
    StoreTransaction();
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // Writes what changed so far: ERROR_SUCCESS, or the error of taking the
    // lock, reading or writing the store. The transaction goes on; later
    // changes need another Commit. An inner transaction's Commit only
    // reports a pending error.
    LONG Commit();

private:
    bool m_outer = false;
};

}  // namespace qm::registry
