/*
 * Checks TPtHz's conversion of Chinese text into pinyin and the PinyinTable it reads. The
 * conversion gives three outputs: a short code of upper-case initials, a spelling with one blank
 * between syllables, and a head of initials. Data-driven slots pair each input, either a QString
 * or raw GBK bytes, with its expected output. The table slots walk every lead and trail byte pair
 * of the table's grid and compare it with Gbk::decode, so the readings follow the code page. Two
 * slots call setHzText, PyHead, HzSpell and GetShortCode in a fixed order, to show which calls
 * replace earlier results and which leave them.
 */
#include "Gbk.h"
#include "PinyinTable.h"
#include "PtHz.h"

#include <QtTest>

#include <cstring>

using namespace Qt::StringLiterals;

class TestPtHz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortCode_data();
    void shortCode();
    void spell_data();
    void spell();
    void head_data();
    void head();
    void settingTextClearsCache();
    void shortCodeLeavesText();
    void rawBytes_data();
    void rawBytes();
    void syllableList();
    void tableEntries();
    void readingsFollowTheCodePage();
    void fixedReadings_data();
    void fixedReadings();
    void outsideTheTable_data();
    void outsideTheTable();
};

// Rows cover what the short code keeps and what it drops. It keeps the first letter of each
// ideograph's reading, ASCII letters upper-cased, digits and a set of punctuation bytes. It drops
// blanks, other punctuation, symbols, kana, ideographs without a reading, characters outside GBK
// and a lone surrogate. A numbered symbol gives only the first digit of its number, so Ⅻ (twelve)
// and ⑩ (ten) both give 1.
void TestPtHz::shortCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("dish") << u"宫保鸡丁"_s << u"GBJD"_s;
    QTest::newRow("drink with size") << u"可乐500ml"_s << u"KL500ML"_s;
    QTest::newRow("slash dropped") << u"鱼/肉"_s << u"YR"_s;
    QTest::newRow("full-width letter") << u"Ａ套餐"_s << u"ATC"_s;
    // Characters with several readings take the one reading the table stores: 行 gives H here, 长
    // gives Z and 重 gives Z.
    QTest::newRow("bank, not walk") << u"银行"_s << u"YH"_s;
    QTest::newRow("great wall") << u"长城"_s << u"ZC"_s;
    QTest::newRow("heavy") << u"重庆"_s << u"ZQ"_s;
    QTest::newRow("menu readings") << u"番茄地三鲜海参煲仔什锦"_s << u"FQDSXHSBZSJ"_s;
    QTest::newRow("blanks around") << u"  宫保 鸡丁  "_s << u"GBJD"_s;
    QTest::newRow("mixed") << u"番茄炒蛋(大) x2"_s << u"FQCD(D)X2"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("roman three") << u"Ⅲ"_s << u"3"_s;
    QTest::newRow("roman twelve gives its first digit") << u"Ⅻ"_s << u"1"_s;
    QTest::newRow("circled one") << u"①"_s << u"1"_s;
    QTest::newRow("circled ten") << u"⑩"_s << u"1"_s;
    // ⒉ gives 2 and ⒛ (twenty) gives its first digit 2, hence 22.
    QTest::newRow("numbers with full stop") << u"⒉⒛"_s << u"22"_s;
    QTest::newRow("small roman") << u"ⅳⅸ"_s << u"49"_s;
    QTest::newRow("ideographic in brackets") << u"㈢"_s << u"3"_s;
    QTest::newRow("full-width capitals") << u"ＡＢ"_s << u"AB"_s;
    QTest::newRow("full-width small") << u"ａｚ"_s << u"AZ"_s;
    QTest::newRow("full-width brackets and digits") << u"（１０）［Ｘ］"_s << u"(10)[X]"_s;
    QTest::newRow("other full-width forms dropped") << u"！＋＼｛＠"_s << QString();
    QTest::newRow("greek small") << u"αβγ"_s << u"ABG"_s;
    // Each Greek letter gives the first letter of its spelling, as spell_data shows with th for Θ
    // and ps for Ψ.
    QTest::newRow("greek capitals") << u"ΘΦΨΩ"_s << u"TPPO"_s;
    QTest::newRow("kept bytes") << u"!#$%&()*+-.:<>?[]^\"@"_s << u"!#$%&()*+-.:<>?[]^\"@"_s;
    QTest::newRow("dropped bytes") << u" ',/;=\\_`{|}~"_s << QString();
    QTest::newRow("control characters") << u"\t鱼\n\r"_s << u"Y"_s;
    QTest::newRow("symbol of another row") << u"※℃"_s << QString();
    QTest::newRow("kana") << u"ぁア"_s << QString();
    QTest::newRow("ideograph without a reading") << u"兙克"_s << u"K"_s;
    QTest::newRow("outside GBK skipped") << u"辣子鸡🌶"_s << u"LZJ"_s;
    // The ASCII question mark is one of the kept bytes, while each character outside GBK around it
    // vanishes without leaving a mark of its own.
    QTest::newRow("outside GBK between, question mark kept") << u"?🌶鱼😀Ｘ🍜"_s << u"?YX"_s;
    QTest::newRow("lone surrogate skipped") << (u"鱼"_s + QChar(char16_t(0xD83C)) + u"肉"_s) << u"YR"_s;
}

// GetShortCode runs on a default-constructed TPtHz, so the result depends on its argument alone.
void TestPtHz::shortCode()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(TPtHz().GetShortCode(text), code);
}

// Spellings are lower case and joined by exactly one blank, whatever separators or dropped
// characters stood between them. Each kept byte is its own item, so 500 becomes 5 0 0, and ü is
// written v. Unlike the short code, a numbered symbol spells its whole number, so ⒛ gives 20.
void TestPtHz::spell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spell");
    QTest::newRow("dish") << u"宫保鸡丁"_s << u"gong bao ji ding"_s;
    QTest::newRow("one blank between spellings") << u"宫  保/鸡,丁"_s << u"gong bao ji ding"_s;
    QTest::newRow("bytes stand alone") << u"可乐500ml"_s << u"ke le 5 0 0 m l"_s;
    QTest::newRow("fixed readings") << u"乐行长重"_s << u"le hang zhang zhong"_s;
    QTest::newRow("u with umlaut as v") << u"绿女略虐"_s << u"lv nv lve nve"_s;
    QTest::newRow("numbered symbols") << u"ⅰⅹ⒈⒛⑴⒇①⑩㈠㈩ⅠⅫ"_s << u"1 10 1 20 1 20 1 10 1 10 1 12"_s;
    QTest::newRow("full-width forms as ASCII") << u"Ａｚ（９）"_s << u"A z ( 9 )"_s;
    QTest::newRow("greek") << u"ΑΗΘΧωψ"_s << u"a e th kh o ps"_s;
    QTest::newRow("nothing to spell") << u" ,/"_s << QString();
    QTest::newRow("outside GBK skipped") << u"辣子鸡🌶"_s << u"la zi ji"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestPtHz::spell()
{
    QFETCH(QString, text);
    QFETCH(QString, spell);
    QCOMPARE(TPtHz(text).HzSpell(), spell);
}

// PyHead lower-cases syllable initials and Greek letters but keeps Latin letters in the case they
// were written, unlike GetShortCode, which upper-cases everything. It drops the blank in Ａ套餐 Ab,
// and a number gives only its first digit: Ⅺ gives 1 and ⒛ gives 2.
void TestPtHz::head_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("head");
    QTest::newRow("syllables lower case") << u"宫保鸡丁"_s << u"gbjd"_s;
    QTest::newRow("letters as they come") << u"Ａ套餐 Ab"_s << u"AtcAb"_s;
    QTest::newRow("greek capitals lower case") << u"ΑΘ"_s << u"at"_s;
    QTest::newRow("first digit of a number") << u"Ⅺ⒛"_s << u"12"_s;
}

void TestPtHz::head()
{
    QFETCH(QString, text);
    QFETCH(QString, head);
    TPtHz p;
    p.setHzText(text);
    QCOMPARE(p.PyHead(), head);
}

// Each getter is read before and after setHzText, so a result left over from the old text would
// show. Setting empty text must empty both results.
void TestPtHz::settingTextClearsCache()
{
    TPtHz p(u"宫保"_s);
    QCOMPARE(p.HzSpell(), u"gong bao"_s);
    QCOMPARE(p.PyHead(), u"gb"_s);
    p.setHzText(u"鸡丁"_s);
    QCOMPARE(p.HzText(), u"鸡丁"_s);
    QCOMPARE(p.PyHead(), u"jd"_s);
    QCOMPARE(p.HzSpell(), u"ji ding"_s);
    p.setHzText(QString());
    QCOMPARE(p.HzSpell(), QString());
    QCOMPARE(p.PyHead(), QString());
}

// GetShortCode on a TPtHz that already holds text works on its argument only: HzText, PyHead and
// HzSpell go on answering for 银行.
void TestPtHz::shortCodeLeavesText()
{
    TPtHz p(u"银行"_s);
    QCOMPARE(p.PyHead(), u"yh"_s);
    QCOMPARE(p.GetShortCode(u"长城"_s), u"ZC"_s);
    QCOMPARE(p.HzText(), u"银行"_s);
    QCOMPARE(p.PyHead(), u"yh"_s);
    QCOMPARE(p.HzSpell(), u"yin hang"_s);
}

// Bytes go straight to the static spellOfGbk and shortCodeOfGbk, to reach sequences a QString
// cannot encode. Byte 0x80 stands alone. A lead byte, 0xFF included, takes the next byte as its
// trail even when that trail is out of range: 81 31 41 gives A, since 81 31 is taken as a pair and
// dropped. A lead byte with nothing after it is dropped.
void TestPtHz::rawBytes_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("spell");
    QTest::addColumn<QString>("code");
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
    QTest::newRow("lone lead byte") << hex("81") << QString() << QString();
    QTest::newRow("lone lead byte at the end") << hex("b9ac 41 fe") << u"gong A"_s << u"GA"_s;
    QTest::newRow("0x80 is a single byte") << hex("80 41") << u"A"_s << u"A"_s;
    QTest::newRow("trail below 0x40 taken with its lead") << hex("81 31 41") << u"A"_s << u"A"_s;
    QTest::newRow("trail 0x7F") << hex("b9 7f 41") << u"A"_s << u"A"_s;
    QTest::newRow("trail 0xFF") << hex("fe ff 41") << u"A"_s << u"A"_s;
    QTest::newRow("lead 0xFF") << hex("ff 40 ff fe ff ff") << QString() << QString();
    QTest::newRow("first code of the table") << hex("8140") << u"kao"_s << u"K"_s;
    QTest::newRow("last trail of a row") << hex("81fe") << u"dai"_s << u"D"_s;
    QTest::newRow("last row") << hex("fe40") << u"wu"_s << u"W"_s;
    QTest::newRow("unassigned code") << hex("d7fa fefe") << QString() << QString();
    QTest::newRow("row A2 outside its ranges")
        << hex("a2a0 a2ab a2b0 a2e3 a2ef a2fd a2fe a2ff a240") << QString() << QString();
    // The codes come in pairs, the first and last of each range, so the spelling alternates
    // between a range's first and last number. The short code keeps only the first digit of each,
    // giving 111212111111.
    QTest::newRow("row A2 range ends") << hex("a2a1 a2aa a2b1 a2c4 a2c5 a2d8 a2d9 a2e2 a2e5 a2ee a2f1 a2fc")
                                       << u"1 10 1 20 1 20 1 10 1 10 1 12"_s << u"111212111111"_s;
    // Codes in row A3 come out as the ASCII brackets, digits and letters shown in the spelling,
    // and lower-case letters are upper-cased in the short code.
    QTest::newRow("row A3 kept") << hex("a3a8 a3a9 a3b0 a3b9 a3c1 a3da a3db a3dd a3e1 a3fa") << u"( ) 0 9 A Z [ ] a z"_s
                                 << u"()09AZ[]AZ"_s;
    QTest::newRow("row A3 dropped") << hex("a3a1 a3a7 a3aa a3af a3ba a3c0 a3dc a3de a3e0 a3fb a3fe a3ff") << QString()
                                    << QString();
    QTest::newRow("row A6 ends") << hex("a6a1 a6b8 a6c1 a6d8") << u"a o a o"_s << u"AOAO"_s;
    QTest::newRow("row A6 outside its ranges") << hex("a6a0 a6b9 a6c0 a6d9 a6fe a6ff") << QString() << QString();
}

// Both functions read the same bytes, so each row also checks that spelling and short code agree
// on which bytes form a character and which are dropped.
void TestPtHz::rawBytes()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QString, spell);
    QFETCH(QString, code);
    QCOMPARE(TPtHz::spellOfGbk(gbk), spell);
    QCOMPARE(TPtHz::shortCodeOfGbk(gbk), code);
}

// The syllables must be 1 to 6 lower-case letters each, in strictly increasing order, so none
// appears twice. Syllable numbers start at 1: syllable(1) is the first entry, and both 0 and
// syllableCount + 1 give nullptr. In the code table, 0 means a code has no reading.
void TestPtHz::syllableList()
{
    QVERIFY(PinyinTable::syllableCount > 0);
    qInfo("%d syllables", PinyinTable::syllableCount);
    for (int i = 0; i < PinyinTable::syllableCount; ++i) {
        const char *s = PinyinTable::syllables[i];
        const std::size_t n = std::strlen(s);
        QVERIFY2(n >= 1 && n <= 6, s);
        for (std::size_t k = 0; k < n; ++k)
            QVERIFY2(s[k] >= 'a' && s[k] <= 'z', s);
        if (i > 0)
            QVERIFY2(std::strcmp(PinyinTable::syllables[i - 1], s) < 0, s);
    }
    QCOMPARE(PinyinTable::syllable(1), PinyinTable::syllables[0]);
    QCOMPARE(PinyinTable::syllable(0), nullptr);
    QCOMPARE(PinyinTable::syllable(std::uint16_t(PinyinTable::syllableCount + 1)), nullptr);
}

// Every cell of the Rows by Columns grid must hold 0 or a valid syllable number, and each syllable
// from 1 to syllableCount must be used by at least one cell. used has syllableCount + 1 slots, so
// index 0 needs no special case.
void TestPtHz::tableEntries()
{
    QList<bool> used(PinyinTable::syllableCount + 1, false);
    int withReading = 0;
    for (int i = 0; i < PinyinTable::Rows * PinyinTable::Columns; ++i) {
        const int n = PinyinTable::codes[i];
        QVERIFY2(n <= PinyinTable::syllableCount, qPrintable(QString::number(i)));
        used[n] = true;
        withReading += n != 0;
    }
    qInfo("%d codes with a reading", withReading);
    for (int n = 1; n <= PinyinTable::syllableCount; ++n)
        QVERIFY2(used[n], PinyinTable::syllables[n - 1]);
}

// Only CJK ideographs have a reading, and every unified ideograph of GBK has one except the few
// ICU has none for (single-character units and two Japanese-made characters); symbols, kana and
// unassigned codes stay empty.
void TestPtHz::readingsFollowTheCodePage()
{
    // These ten unified ideographs must have no reading; every other character from U+4E00 to
    // U+9FA5 must have one.
    const QString withoutReading = u"兙兡嗧桛烪瓧瓰瓱瓼甅"_s;
    int unified = 0;
    for (unsigned lead = PinyinTable::LeadFirst; lead <= PinyinTable::LeadLast; ++lead) {
        for (unsigned trail = PinyinTable::TrailFirst; trail <= PinyinTable::TrailLast; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            const QByteArray code(pair, 2);
            const std::optional<QString> text = Gbk::decode(code);
            const bool hasReading = PinyinTable::numberAt(lead, trail) != 0;
            const QString where = QString::fromLatin1(code.toHex());
            // A code that Gbk::decode rejects, or that decodes to other than one UTF-16 unit,
            // counts as unassigned and must hold no reading.
            if (!text || text->size() != 1) {
                QVERIFY2(!hasReading, qPrintable(where));
                continue;
            }
            const char16_t c = text->front().unicode();
            // The range U+4E00 to U+9FA5 holds 20902 code points. The final count of 20902 shows
            // the walk reached as many codes in this range as the range has characters.
            if (c >= 0x4E00 && c <= 0x9FA5) {
                ++unified;
                // A character has a reading exactly when it is not in withoutReading.
                QVERIFY2(hasReading != withoutReading.contains(*text), qPrintable(where + u' ' + *text));
            } else if (c != 0x3007 && !(c >= 0xF900 && c <= 0xFAFF)) {
                // Apart from 〇 and the compatibility ideographs, nothing else reads.
                QVERIFY2(!hasReading, qPrintable(where + u' ' + *text));
            }
        }
    }
    QCOMPARE(unified, 20902);
}

// Characters with more than one reading pin the one the table stores, such as hang for 行 and zhang
// for 长. The list also has 〇, which lies outside the unified range yet reads ling. Each row is
// named by its character.
void TestPtHz::fixedReadings_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("reading");
    const char16_t *const rows[][2] = {
        {u"宫", u"gong"},  {u"保", u"bao"},   {u"鸡", u"ji"},  {u"丁", u"ding"},  {u"乐", u"le"},   {u"行", u"hang"},
        {u"长", u"zhang"}, {u"重", u"zhong"}, {u"银", u"yin"}, {u"城", u"cheng"}, {u"可", u"ke"},   {u"鱼", u"yu"},
        {u"肉", u"rou"},   {u"套", u"tao"},   {u"餐", u"can"}, {u"茄", u"qie"},   {u"地", u"di"},   {u"参", u"shen"},
        {u"仔", u"zai"},   {u"什", u"shi"},   {u"豉", u"chi"}, {u"蛤", u"ge"},    {u"调", u"tiao"}, {u"〇", u"ling"},
    };
    for (const auto &row : rows) {
        const QString character = QString::fromUtf16(row[0]);
        QTest::newRow(qPrintable(character)) << character << QString::fromUtf16(row[1]);
    }
}

// The check goes from character to GBK code to syllable number to syllable text, so each step can
// fail on its own. The size check makes sure the character is a single two-byte code before its
// bytes are read. The casts to unsigned char keep bytes above 0x7F from turning negative.
void TestPtHz::fixedReadings()
{
    QFETCH(QString, character);
    QFETCH(QString, reading);
    const QByteArray code = Gbk::encode(character);
    QCOMPARE(code.size(), 2);
    const char *s = PinyinTable::syllable(
        PinyinTable::numberAt(static_cast<unsigned char>(code[0]), static_cast<unsigned char>(code[1])));
    QVERIFY(s);
    QCOMPARE(QString::fromLatin1(s), reading);
}

// These pairs lie just past each edge of the grid, plus one pair far past any byte value, and
// numberAt must give 0, the no-reading value, for each.
void TestPtHz::outsideTheTable_data()
{
    QTest::addColumn<unsigned>("lead");
    QTest::addColumn<unsigned>("trail");
    QTest::newRow("lead 0x80") << 0x80u << 0x40u;
    QTest::newRow("lead 0xFF") << 0xFFu << 0x40u;
    QTest::newRow("trail 0x3F") << 0x81u << 0x3Fu;
    QTest::newRow("trail 0xFF of the last row") << 0xFEu << 0xFFu;
    QTest::newRow("far out") << 0x1234u << 0xFFFFu;
}

void TestPtHz::outsideTheTable()
{
    QFETCH(unsigned, lead);
    QFETCH(unsigned, trail);
    QCOMPARE(PinyinTable::numberAt(lead, trail), std::uint16_t(0));
}

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestPtHz)
#include "tst_pthz.moc"
