#pragma once

// The program's one date-time value: days since 30 December 1899, the time of day
// as the fraction, 0 = no date.
using TDateTime = double;
