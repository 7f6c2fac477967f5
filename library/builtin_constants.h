// builtin_constants.h - the values of the 53 built-in constants and units.
//
// Unit factors convert into metres, square metres, cubic metres and kilograms
// (the gallons into litres). The values are constant expressions, so the load
// table that holds them needs no initialisation at run time; maxval and minval
// are the same in every context without anyone storing them.
#pragma once

#include <limits>

namespace quill::constant {

// Mathematics and numeric limits.
inline constexpr double pi = 3.141592653589793;
inline constexpr double intmax = 4294967295.0;
inline constexpr double maxval = std::numeric_limits<double>::max();
inline constexpr double minval = std::numeric_limits<double>::min();

// Decimal prefixes: the doubles nearest to the powers of ten.
inline constexpr double yocto = 1e-24;
inline constexpr double zepto = 1e-21;
inline constexpr double atto = 1e-18;
inline constexpr double femto = 1e-15;
inline constexpr double pico = 1e-12;
inline constexpr double nano = 1e-9;
inline constexpr double micro = 1e-6;
inline constexpr double milli = 0.001;
inline constexpr double centi = 0.01;
inline constexpr double deci = 0.1;
inline constexpr double deka = 10.0;
inline constexpr double hecto = 100.0;
inline constexpr double kilo = 1000.0;
inline constexpr double mega = 1e6;
inline constexpr double giga = 1e9;
inline constexpr double tera = 1e12;
inline constexpr double peta = 1e15;
inline constexpr double exa = 1e18;
inline constexpr double zetta = 1e21;
inline constexpr double yotta = 1e24;

// Power-of-two prefixes, exact.
inline constexpr double kibi = 0x1p10;
inline constexpr double mebi = 0x1p20;
inline constexpr double gibi = 0x1p30;
inline constexpr double tebi = 0x1p40;
inline constexpr double pebi = 0x1p50;
inline constexpr double exbi = 0x1p60;
inline constexpr double zebi = 0x1p70;
inline constexpr double yobi = 0x1p80;

// Lengths, in metres.
inline constexpr double angstrom = 1e-10;
inline constexpr double inch = 0.0254;
inline constexpr double foot = 0.3048;
inline constexpr double yard = 0.9144;
inline constexpr double mile = 1609.344;
inline constexpr double seamile = 1852.0;
inline constexpr double parsec = 3.0856776e16;

// Areas, in square metres.
inline constexpr double are = 100.0;
inline constexpr double acre = 4046.86;
inline constexpr double squaremile = 2589990.0;

// Volumes, in cubic metres; the gallons in litres.
inline constexpr double litre = 0.001;
inline constexpr double cubicinch = 1.63871e-05;
inline constexpr double cubicfoot = 0.0283168;
inline constexpr double ukgallon = 4.54596;
inline constexpr double usgallon = 3.78543;

// Masses, in kilograms.
inline constexpr double carat = 0.0002;
inline constexpr double ounce = 0.0283495;
inline constexpr double pound = 0.45359237;
inline constexpr double ton = 1000.0;
inline constexpr double ukton = 1016.0469088;
inline constexpr double uston = 907.18474;

}  // namespace quill::constant
