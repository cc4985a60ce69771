#pragma once
// How the filter cube pages name filters: catalogue filters by the device
// information, the nine user filters by the set-up, each kind alike.
#include <string>

#include "setupcontrol/core/InfoData.h"
#include "setupcontrol/core/SetupRecord.h"

enum class FilterKind { Exciter, Dichroic, Barrier };
inline constexpr FilterKind kFilterKinds[] = {FilterKind::Exciter, FilterKind::Dichroic, FilterKind::Barrier};

// The nine user names of a kind in the set-up.
using UserFilterNameTable = WCHAR[kSetupUserItemCount][11];
UserFilterNameTable& UserFilterNames(SetupFilter& filter, FilterKind kind);
const UserFilterNameTable& UserFilterNames(const SetupFilter& filter, FilterKind kind);
// The catalogue of a kind in the device information and its count.
FilterCatalogueName* FilterCatalogue(CInfoData& info, FilterKind kind, int*& count);
const FilterCatalogueName* FilterCatalogue(const CInfoData& info, FilterKind kind, int& count);
// A filter code of a block: the filter's code of that kind.
int BlockFilterCode(const FilterBlockEntry& block, FilterKind kind);
void SetBlockFilterCode(FilterBlockEntry& block, FilterKind kind, int code);

// The catalogue's name of a code, empty when it has none.
std::u16string CatalogueFilterName(const CInfoData& info, FilterKind kind, int code);
// The set-up's user name of a code 241 to 249; empty for any other code.
std::u16string UserFilterName(const SetupFilter& filter, FilterKind kind, int code);
// Empty or ten dashes: the user filter is not defined.
bool IsUserFilterDefined(const WCHAR* name);
