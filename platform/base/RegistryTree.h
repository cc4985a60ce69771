#pragma once
// The registry's content in memory and its text form on disk.
//
// The store file is a small readable text format:
//
//   QMREG 1
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{...}]
//   @="Default value"
//   "Name"="a string"            REG_SZ
//   "Path"=expand:"%WINDIR%\x"   REG_EXPAND_SZ
//   "List"=multi:"a","b"         REG_MULTI_SZ
//   "Count"=dword:0000002a       REG_DWORD
//   "Blob"=hex:01,ff             REG_BINARY
//   "Odd"=hex(b):...             any type, or data the forms above cannot
//                                hold exactly (a string without its NUL)
//   ; end
//
// Every key has its own [header], parents before children. Strings are UTF-8
// with \\ \" \n \r \t and \xHH escapes; '%' and control characters in key
// names are written %HH. The closing "; end" line tells a complete file from a
// truncated one.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace qm::registry {

struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct Value {
    std::string name;  // "" is the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;  // as stored: strings are UTF-16 with their NUL
};

struct Key {
    std::string name;
    std::vector<Value> values;  // in the order they were first set
    std::map<std::string, std::unique_ptr<Key>, NoCaseLess> children;

    Key* Child(std::string_view child) const;
    // The child of that name, made (and `created` set) when missing.
    Key* EnsureChild(std::string_view child, bool& created);
    Value* FindValue(std::string_view valueName);
    const Value* FindValue(std::string_view valueName) const;
    std::unique_ptr<Key> Clone() const;
};

// The top of the tree: HKEY_LOCAL_MACHINE (with SOFTWARE\Classes) and
// HKEY_CURRENT_USER (with Software), present even in an empty store.
std::unique_ptr<Key> EmptyTree();

// Walks `path` from `top`; nullptr when a level is missing.
Key* Find(const Key& top, const std::vector<std::string>& path);

std::string Serialize(const Key& top);
// nullptr when the text is not a complete, well-formed store file.
std::unique_ptr<Key> Parse(std::string_view text);

}  // namespace qm::registry
