#pragma once
// Reading and writing the string keys of HKEY_CLASSES_ROOT that COM
// registration uses: "CLSID\{...}\InprocServer32" style paths, default
// values (name null) and named string values.
#include <optional>
#include <string>

#include "platform/base/Registry.h"

namespace qm::com {

std::optional<std::u16string> ReadRegistryText(HKEY root, const std::u16string& path, LPCWSTR name = nullptr);
LSTATUS WriteRegistryText(HKEY root, const std::u16string& path, LPCWSTR name, const std::u16string& value);
// Creates the key (and its parents) without a value.
LSTATUS CreateRegistryKey(HKEY root, const std::u16string& path);
bool RegistryKeyExists(HKEY root, const std::u16string& path);
// Removes the key with everything below it; a missing key is no error.
LSTATUS DeleteRegistryTree(HKEY root, const std::u16string& path);
// Removes the key when nothing is left under it (no subkey, no value).
LSTATUS DeleteRegistryKeyIfEmpty(HKEY root, const std::u16string& path);
// Removes the key with its values when it has no subkey left.
LSTATUS DeleteRegistryKeyWithoutSubkeys(HKEY root, const std::u16string& path);

}  // namespace qm::com
