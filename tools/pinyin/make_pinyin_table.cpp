// Writes core/domain/PinyinTable.cpp: the syllable list and the syllable number of every two-byte
// GBK code. The readings come from ICU's Han-Latin transliteration (Unihan's Mandarin readings), so
// the table can be rebuilt and checked on any Debian machine with libicu-dev:
//
//     make-pinyin-table path/to/core/domain/PinyinTable.cpp
//
// or `cmake --build <build dir> --target pinyin-table`, which writes into the source tree.
//
// Each character gets one fixed reading: ICU's first one, with the overrides below on top. Tones are
// dropped and ü is written "v" (lv, nv, lve, nve), as pinyin keyboards type it.

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uvernum.h>

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int LeadFirst = 0x81, LeadLast = 0xFE;
constexpr int TrailFirst = 0x40, TrailLast = 0xFE;
constexpr int Rows = LeadLast - LeadFirst + 1;
constexpr int Columns = TrailLast - TrailFirst + 1;
// Longest entry of the syllable list; a longer multi-syllable reading keeps its first syllable.
constexpr std::size_t MaxLetters = 6;
// Numbers per line of the generated table.
constexpr int PerLine = 24;

struct Override {
    const char *character; // UTF-8
    const char *reading;
};

// Readings the short codes rely on: 宫保鸡丁 GBJD, 可乐 KL, 银行 YH, 长城 ZC, 鱼/肉 YR, 套餐 TC.
constexpr Override FixedReadings[] = {
    {"宫", "gong"}, {"保", "bao"},   {"鸡", "ji"},    {"丁", "ding"}, {"乐", "le"},
    {"行", "hang"}, {"长", "zhang"}, {"重", "zhong"}, {"银", "yin"},  {"城", "cheng"},
    {"可", "ke"},   {"鱼", "yu"},    {"肉", "rou"},   {"套", "tao"},  {"餐", "can"},
};

// Where ICU's first reading is not the one a menu uses: 番茄, 地三鲜, 海参, 煲仔饭, 什锦, 豆豉,
// 蛤蜊, 调料.
constexpr Override MenuReadings[] = {
    {"茄", "qie"}, {"地", "di"},  {"参", "shen"}, {"仔", "zai"},
    {"什", "shi"}, {"豉", "chi"}, {"蛤", "ge"},   {"调", "tiao"},
};

UChar32 singleCodePoint(const std::string &utf8)
{
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
    return s.countChar32() == 1 ? s.char32At(0) : U_SENTINEL;
}

// The toneless reading of a Han character, or "" when ICU has no usable one.
std::string readingOf(UChar32 c, icu::Transliterator &hanLatin, const icu::Normalizer2 &nfd)
{
    icu::UnicodeString text(c);
    hanLatin.transliterate(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = nfd.normalize(text, status);
    if (U_FAILURE(status))
        return {};

    std::vector<std::string> syllables(1);
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 ch = u_tolower(decomposed.char32At(i));
        if (ch == 0x0308 && !syllables.back().empty() && syllables.back().back() == 'u')
            syllables.back().back() = 'v';
        else if (u_getCombiningClass(ch) != 0 || u_charType(ch) == U_NON_SPACING_MARK)
            continue; // tone marks
        else if (ch >= 'a' && ch <= 'z')
            syllables.back().push_back(char(ch));
        else if (ch == ' ' || ch == '\'' || ch == '-') {
            if (!syllables.back().empty())
                syllables.emplace_back();
        } else
            return {}; // left untransliterated: ICU has no reading
    }
    if (syllables.back().empty())
        syllables.pop_back();
    if (syllables.empty())
        return {};
    std::string joined;
    for (const std::string &s : syllables)
        joined += s;
    if (joined.size() <= MaxLetters)
        return joined;
    return syllables.front().size() <= MaxLetters ? syllables.front() : std::string();
}

std::string hex2(int v)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", v);
    return buffer;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-pinyin-table OUTPUT.cpp\n";
        return 2;
    }

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> hanLatin(
        icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !hanLatin || !nfd) {
        std::cerr << "ICU Han-Latin is not available: " << u_errorName(status) << '\n';
        return 1;
    }

    iconv_t fromGbk = iconv_open("UTF-8", "GBK");
    if (fromGbk == iconv_t(-1)) {
        std::cerr << "iconv has no GBK\n";
        return 1;
    }

    std::map<UChar32, std::string> overrides;
    for (const Override &o : FixedReadings)
        overrides[singleCodePoint(o.character)] = o.reading;
    for (const Override &o : MenuReadings)
        overrides[singleCodePoint(o.character)] = o.reading;
    std::set<UChar32> overridesSeen;

    // First pass: the reading of every code.
    std::vector<std::string> readings(std::size_t(Rows * Columns));
    for (int lead = LeadFirst; lead <= LeadLast; ++lead) {
        for (int trail = TrailFirst; trail <= TrailLast; ++trail) {
            char in[2] = {char(lead), char(trail)};
            char out[8];
            char *src = in;
            char *dst = out;
            std::size_t srcLeft = 2, dstLeft = sizeof out;
            iconv(fromGbk, nullptr, nullptr, nullptr, nullptr);
            if (iconv(fromGbk, &src, &srcLeft, &dst, &dstLeft) == std::size_t(-1) || srcLeft != 0)
                continue; // not a GBK code
            const UChar32 c = singleCodePoint(std::string(out, std::size_t(dst - out)));
            // Ideographs only: radicals, kana, symbols and the private-use area have no reading.
            if (c == U_SENTINEL || !u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC))
                continue;
            std::string reading;
            if (const auto o = overrides.find(c); o != overrides.end()) {
                reading = o->second;
                overridesSeen.insert(c);
            } else {
                reading = readingOf(c, *hanLatin, *nfd);
            }
            readings[std::size_t((lead - LeadFirst) * Columns + (trail - TrailFirst))] = reading;
        }
    }
    iconv_close(fromGbk);

    if (overridesSeen.size() != overrides.size()) {
        std::cerr << "an overridden character is not a GBK ideograph\n";
        return 1;
    }

    // The syllable list: what occurs, sorted, numbered from 1.
    std::set<std::string> distinct;
    for (const std::string &r : readings)
        if (!r.empty())
            distinct.insert(r);
    const std::vector<std::string> syllables(distinct.begin(), distinct.end());
    std::map<std::string, int> numberOf;
    for (std::size_t i = 0; i < syllables.size(); ++i)
        numberOf[syllables[i]] = int(i + 1);

    const auto withReading
        = std::count_if(readings.begin(), readings.end(), [](const std::string &r) { return !r.empty(); });

    std::ostringstream text;
    text << "// Generated by tools/pinyin/make_pinyin_table.cpp from ICU " << U_ICU_VERSION
         << " Han-Latin; do not edit.\n"
            "// Regenerate with `cmake --build <build dir> --target pinyin-table`.\n"
            "// "
         << syllables.size() << " syllables; " << withReading
         << " codes have a reading.\n"
            "\n"
            "#include \"PinyinTable.h\"\n"
            "\n"
            "namespace PinyinTable {\n"
            "\n"
            "const int syllableCount = "
         << syllables.size()
         << ";\n"
            "\n"
            "// Syllable n is entry n - 1.\n"
            "const char *const syllables[] = {\n";
    std::string line;
    for (const std::string &s : syllables) {
        const std::string item = '"' + s + "\",";
        if (line.size() + item.size() + 1 > 100) {
            text << "   " << line << '\n';
            line.clear();
        }
        line += ' ' + item;
    }
    text << "   " << line << "\n};\n\n";

    text << "// Index (lead - 0x81) * 191 + (trail - 0x40); 0 = no reading.\n"
            "const std::uint16_t codes[Rows * Columns] = {\n";
    for (int lead = LeadFirst; lead <= LeadLast; ++lead) {
        text << "    // " << hex2(lead) << '\n';
        for (int trail = TrailFirst; trail <= TrailLast; trail += PerLine) {
            text << "   ";
            for (int t = trail; t < std::min(trail + PerLine, TrailLast + 1); ++t) {
                const std::string &r = readings[std::size_t((lead - LeadFirst) * Columns + (t - TrailFirst))];
                text << ' ' << (r.empty() ? 0 : numberOf[r]) << ',';
            }
            text << '\n';
        }
    }
    text << "};\n\n} // namespace PinyinTable\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text.str();
    file.close();
    if (!file) {
        std::cerr << "cannot write " << argv[1] << '\n';
        return 1;
    }
    std::cout << argv[1] << ": " << syllables.size() << " syllables, " << withReading << " codes with a reading\n";
    return 0;
}
