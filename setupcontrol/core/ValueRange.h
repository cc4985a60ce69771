#pragma once
// A device value's range: lower and upper limit in device steps and the
// steps per displayed unit (displayed value = steps / value per unit).

struct ValueRange {
    int nLower;
    int nUpper;
    int nValuePerUnit;
};
