/*
 * Holds the value/text rows from which enumeration members get their texts and their default, as
 * constant data with no code to run. The closing row carries both the end mark and the default, so
 * a row added after it is out of reach. Tables that share the values -1, 0 and 1 still differ in
 * texts and default. Values may have gaps or stand out of order, so a row's position says nothing
 * about its value.
 */
#include "SDK/core/QelParamEnumTables.h"

const QelEnumItem kEnumControllerItems[] = {
    {-1, "Controller Unknown"}, {1, "QM720KR"}, {2, "X-EPO"}, {3, "DA-DA"}, {-1, nullptr}};

const QelEnumItem kEnumStatusMountedItems[] = {
    {-1, "Status Unknown"}, {0, "Device not available"}, {1, "Device mounted"}, {-1, nullptr}};
const QelEnumItem kEnumStatusOnItems[] = {{-1, "Status Unknown"}, {0, "Off"}, {1, "On"}, {0, nullptr}};
const QelEnumItem kEnumStatusOpenedItems[] = {{-1, "Status Unknown"}, {0, "Closed"}, {1, "Opened"}, {0, nullptr}};
// The one status table whose default is 1: a member built from it starts as "Interlock Enabled".
const QelEnumItem kEnumStatusInterlockItems[] = {
    {-1, "Status Unknown"}, {0, "Interlock Disabled"}, {1, "Interlock Enabled"}, {1, nullptr}};
const QelEnumItem kEnumStatusOutOfPositionItems[] = {
    {-1, "Status Unknown"}, {0, "Normal position"}, {1, "Escape position"}, {0, nullptr}};
const QelEnumItem kEnumStatusCalibrationItems[] = {
    {-1, "Status Unknown"}, {0, "Calibration is not set"}, {1, "Calibration is set"}, {-1, nullptr}};
const QelEnumItem kEnumStatusZEscapeItems[] = {{-1, "Status Unknown"}, {0, "Normal"}, {1, "Z-Escape"}, {0, nullptr}};
const QelEnumItem kEnumStatusAfSearchItems[] = {
    {-1, "Status Unknown"}, {0, "Search Wait"}, {1, "Search Running"}, {0, nullptr}};
const QelEnumItem kEnumStatusAfOffsetModeItems[] = {
    {-1, "Status Unknown"}, {0, "OffsetMode Off"}, {1, "OffsetMode On"}, {0, nullptr}};

const QelEnumItem kEnumLimitationItems[] = {{-1, "Status Unknown"}, {0, "None"},        {1, "Lower Limit"},
                                            {2, "Upper Limit"},     {3, "Limit Error"}, {-1, nullptr}};
const QelEnumItem kEnumDICPositionItems[] = {{-1, "Status Unknown"}, {1, "A"}, {2, "B"}, {1, nullptr}};
const QelEnumItem kEnumSpeedItems[] = {
    {-1, "Status Unknown"}, {0, "2.5 mm/sec"},    {1, "1.25 mm/sec"},   {2, "0.625 mm/sec"},
    {3, "0.3125 mm/sec"},   {4, "0.125 mm/sec"},  {5, "0.0625 mm/sec"}, {6, "0.0375 mm/sec"},
    {7, "0.01 mm/sec"},     {1, nullptr}};
// Values 0 to 8 count steps of 0.05 um, so 7 shows 7 * 0.05 = 0.35 um. Value 9 leaves that rule.
const QelEnumItem kEnumToleranceItems[] = {
    {-1, "Status Unknown"}, {0, "0.00 um"}, {1, "0.05 um"}, {2, "0.10 um"}, {3, "0.15 um"},
    {4, "0.20 um"},         {5, "0.25 um"}, {6, "0.30 um"}, {7, "0.35 um"}, {8, "0.40 um"},
    {9, "No Tolerance Control"}, {-1, nullptr}};
const QelEnumItem kEnumZDriveTypeItems[] = {{0, "Device Unknown"}, {1, "ZKA/ZKB"}, {2, "DA-DA"}, {0, nullptr}};
const QelEnumItem kEnumAfStatusItems[] = {{-1, "Unknown"},    {1, "Just Focus"},   {2, "Under Focus"},
                                          {3, "Over Focus"}, {9, "Out Of Range"}, {-1, nullptr}};
const QelEnumItem kEnumAfItems[] = {{-1, "Status Unknown"}, {1, "Wait"}, {2, "Running"}, {-1, nullptr}};
const QelEnumItem kEnumSearchModeItems[] = {{-1, "Unknown"}, {0, "Wait"}, {1, "Up"}, {2, "UpDown"}, {-1, nullptr}};
// Values 3, 4 and 6 have no row, so a check for 0 to 8 would let through values without a text.
const QelEnumItem kEnumLampTypeItems[] = {{0, "Device Unknown"}, {1, "Internal"},     {2, "KV"},
                                          {5, "LED"},            {7, "Internal LED"}, {8, "KV LED"},
                                          {0, nullptr}};
const QelEnumItem kEnumTransmissionItems[] = {{-1, "Status Unknown"}, {0, "0%"},   {3, "3%"},     {6, "6%"},
                                              {12, "12%"},            {25, "25%"}, {50, "50%"},   {100, "100%"},
                                              {0, nullptr}};
const QelEnumItem kEnumFiberTypeItems[] = {
    {0, "Device Unknown"}, {3, "EXFO X-Cite"}, {4, "Orvek FX-LUM"}, {0, nullptr}};
// The row for 3 stands before the row for 2, so a lookup must compare values and not count rows.
const QelEnumItem kEnumNosepieceControlItems[] = {{-1, "Status Unknown"}, {1, "None"},
                                                  {3, "Skip"},            {2, "Z-Limited"},
                                                  {4, "Z-Limited, Skip empty"}, {1, nullptr}};

// Both mode tables take these rows from one place, so their texts cannot drift apart. Value 6 has
// no row.
#define QM_OBSERVATION_MODES                                                                            \
    {1, "Bright Field"}, {2, "Dark Field"}, {3, "DIC"}, {4, "Fluorescence 1"}, {5, "Fluorescence 2"},   \
        {7, "User Option 1"}, {8, "User Option 2"}, {9, "User Option 3"}, {10, "User Option 4"},        \
        {11, "User Option 5"}, {12, "User Option 6"}
const QelEnumItem kEnumObservationModeItems[] = {{-1, "Unknown"}, QM_OBSERVATION_MODES, {1, nullptr}};
// Adds 0, "No change", and makes it the default, where the table above defaults to 1, "Bright
// Field".
const QelEnumItem kEnumInitialModeItems[] = {{-1, "Unknown"}, {0, "No change"}, QM_OBSERVATION_MODES, {0, nullptr}};
#undef QM_OBSERVATION_MODES

// The values work as two bits, 1 for EPI and 2 for DIA: 1 + 2 = 3 is both enabled, which is also
// the default.
const QelEnumItem kEnumEpiDiaLampModeItems[] = {{-1, "Unknown"},
                                                {0, "EPI and DIA Disabled"},
                                                {1, "EPI Enabled"},
                                                {2, "DIA Enabled"},
                                                {3, "EPI and DIA Enabled"},
                                                {3, nullptr}};
const QelEnumItem kEnumAfObservationModeItems[] = {
    {-1, "Unknown"}, {1, "1:BF"}, {2, "2:DF"}, {3, "3:OPT1"}, {4, "4:OPT2"}, {1, nullptr}};
// The text counts from one and the value from zero: value 0 is "Recipe01" and 9 is "Recipe10".
const QelEnumItem kEnumAfRecipeModeItems[] = {
    {-1, "Unknown"}, {0, "Recipe01"}, {1, "Recipe02"}, {2, "Recipe03"}, {3, "Recipe04"}, {4, "Recipe05"},
    {5, "Recipe06"}, {6, "Recipe07"}, {7, "Recipe08"}, {8, "Recipe09"}, {9, "Recipe10"}, {0, nullptr}};
