#pragma once

#include <cstdint>

// The generated pinyin table (PinyinTable.cpp, written by tools/pinyin): one syllable number for
// every two-byte GBK code.
namespace PinyinTable {

constexpr unsigned LeadFirst = 0x81, LeadLast = 0xFE;
constexpr unsigned TrailFirst = 0x40, TrailLast = 0xFE;
constexpr int Rows = int(LeadLast - LeadFirst + 1); // 126
constexpr int Columns = int(TrailLast - TrailFirst + 1); // 191

// Toneless, lower case, alphabetical; syllable n (1-based) is syllables[n - 1].
extern const int syllableCount;
extern const char *const syllables[];
// Index (lead - 0x81) * 191 + (trail - 0x40); 0 means no reading.
extern const std::uint16_t codes[Rows * Columns];

// The syllable number of a code; 0 for a code outside the table, so a bad byte never reads past it.
inline std::uint16_t numberAt(unsigned lead, unsigned trail)
{
    if (lead < LeadFirst || lead > LeadLast || trail < TrailFirst || trail > TrailLast)
        return 0;
    return codes[(lead - LeadFirst) * unsigned(Columns) + (trail - TrailFirst)];
}

// The syllable of a number; nullptr for 0 or a number past the list.
inline const char *syllable(std::uint16_t number)
{
    return number >= 1 && number <= syllableCount ? syllables[number - 1] : nullptr;
}

} // namespace PinyinTable
