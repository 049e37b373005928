/*
 * Checks SupplierStore against a real database: which drafts checkSave refuses, how insert,
 * update, find and remove store and read cards, and what happens when a statement fails or two
 * connections interleave. init builds a new DbFixture for each test function, so no rows carry
 * over between functions. rows() reads the table back in ID order. The race tests record each
 * side's outcome as a word in m_told and compare those words after every interleaving.
 */
#include "DbFixture.h"
#include "FaultInjection.h"
#include "Race.h"
#include "SupplierStore.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Draft = SupplierStore::Draft;

// Any result other than Saved, which here means Gone, reads as "gone", so the race checks can
// compare words.
QString textOf(SupplierStore::SaveResult r)
{
    return r == SupplierStore::SaveResult::Saved ? u"saved"_s : u"gone"_s;
}

// All six fields are filled, in Draft order: name, contact, email, phone 1, phone 2, remark. Only
// the name changes between callers.
Draft card(const QString &name)
{
    return {name, u"李经理"_s, u"li@example.com"_s, u"13800000000"_s, u"010-6666"_s, u"海鲜"_s};
}

} // namespace

// Needed so that Draft can be a QTest data column in checks_data.
Q_DECLARE_METATYPE(SupplierStore::Draft)

// The supplier cards: what the editor lets through, how they are stored, and two workstations at once.
class TestSuppliers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void storedTrimmedOrMissing();
    void aRefusedDraftStoresNothing();
    void sameNameTwice();
    void updateAndRemove();
    void updateOfAGoneSupplier();
    void faultAtEveryStatement_data();
    void faultAtEveryStatement();
    void raceUpdateAgainstDelete();
    void raceDeleteAgainstDelete();
    void raceInsertAgainstInsert();

private:
    Database &db() { return m_fx->db(); }
    QStringList rows();
    void clear()
    {
        // Discards the words left over from the previous interleaving before emptying the table,
        // so each round's check sees only its own two words.
        m_told.take();
        db().exec(u"delete from 供货商"_s);
    }

    std::unique_ptr<DbFixture> m_fx;
    RaceTexts m_told;
};

void TestSuppliers::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestSuppliers::cleanup()
{
    m_fx.reset();
}

QStringList TestSuppliers::rows()
{
    QStringList out;
    // Columns are listed in table order, not Draft order: the two phones come before the email, so
    // a draft's third field is the fifth cell of each string.
    for (const QSqlRecord &r : db().rows(u"select * from 供货商 order by ID"_s)) {
        QStringList cells;
        for (const QString &c : {u"单位名"_s, u"联系人"_s, u"联系电话1"_s, u"联系电话2"_s, u"电子邮箱"_s, u"备注"_s})
            cells << r.value(c).toString();
        out << cells.join(u'|');
    }
    return out;
}

void TestSuppliers::checks_data()
{
    QTest::addColumn<Draft>("draft");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reset");
    // Fewer than two non-blank fields is refused. reset is true only when every field is blank,
    // and false when exactly one field has text. Spaces, a tab or a newline count as blank, so
    // "name and blanks" is refused just like "name only".
    const QString few = u"您所填写的供货商信息不够详细，您至少得填写两项信息！"_s;
    QTest::newRow("nothing") << Draft{} << few << true;
    QTest::newRow("blanks only") << Draft{u"  "_s, u" "_s, {}, {}, {}, u"\n"_s} << few << true;
    QTest::newRow("name only") << Draft{u"海鲜行"_s, {}, {}, {}, {}, {}} << few << false;
    QTest::newRow("name and blanks") << Draft{u"海鲜行"_s, u"  "_s, {}, {}, {}, {}} << few << false;
    QTest::newRow("kind only") << Draft{{}, {}, {}, {}, {}, u"蔬菜"_s} << few << false;
    QTest::newRow("name and phone") << Draft{u"海鲜行"_s, {}, {}, u"123"_s, {}, {}} << QString() << false;
    QTest::newRow("email and kind") << Draft{{}, {}, u"a@b.c"_s, {}, {}, u"蔬菜"_s} << QString() << false;
    QTest::newRow("all six") << card(u"海鲜行"_s) << QString() << false;
}

void TestSuppliers::checks()
{
    QFETCH(Draft, draft);
    QFETCH(QString, message);
    QFETCH(bool, reset);
    const auto refusal = SupplierStore::checkSave(draft);
    QCOMPARE(refusal ? refusal->message.text : QString(), message);
    if (refusal) {
        QCOMPARE(refusal->message.icon, Prompter::Icon::Warning);
        QCOMPARE(refusal->reset, reset);
    }
}

void TestSuppliers::storedTrimmedOrMissing()
{
    SupplierStore store(db());
    // Each field is trimmed before it is stored, and a field that is empty after trimming becomes
    // 暂缺. So "  海鲜行 " is stored as 海鲜行, " 123 " as 123, and the blank contact, email, phone 2 and
    // tab-only remark all become 暂缺.
    const qint64 id = store.insert({u"  海鲜行 "_s, u" "_s, {}, u" 123 "_s, {}, u"\t"_s});
    QVERIFY(id > 0);
    QCOMPARE(rows(), QStringList{u"海鲜行|暂缺|123|暂缺|暂缺|暂缺"_s});
    QCOMPARE(store.find(id).value(u"单位名"_s).toString(), u"海鲜行"_s);
}

void TestSuppliers::aRefusedDraftStoresNothing()
{
    // A name-only draft is refused here too: insert returns 0 instead of an ID and writes no row.
    QCOMPARE(SupplierStore(db()).insert({u"海鲜行"_s, {}, {}, {}, {}, {}}), 0);
    QCOMPARE(rows(), QStringList());
}

void TestSuppliers::sameNameTwice()
{
    // Names need not be unique: two branches of one company are two cards.
    SupplierStore store(db());
    const qint64 first = store.insert(card(u"海鲜行"_s));
    const qint64 second = store.insert(card(u"海鲜行"_s));
    QVERIFY(second > first);
    QCOMPARE(rows().size(), 2);
}

void TestSuppliers::updateAndRemove()
{
    SupplierStore store(db());
    const qint64 id = store.insert(card(u"海鲜行"_s));
    // update trims and fills in 暂缺 the same way insert does: the missing email and phone 2 become
    // 暂缺.
    QCOMPARE(store.update(id, {u" 蔬菜行 "_s, u"王"_s, {}, u"1"_s, {}, u"蔬菜"_s}), SupplierStore::SaveResult::Saved);
    QCOMPARE(rows(), QStringList{u"蔬菜行|王|1|暂缺|暂缺|蔬菜"_s});
    QVERIFY(store.remove(id));
    // Removing an ID that is already gone returns false.
    QVERIFY(!store.remove(id));
    QCOMPARE(rows(), QStringList());
    QVERIFY(store.find(id).isEmpty());
}

void TestSuppliers::updateOfAGoneSupplier()
{
    SupplierStore store(db());
    const qint64 id = store.insert(card(u"海鲜行"_s));
    QVERIFY(store.remove(id));
    QCOMPARE(store.update(id, card(u"蔬菜行"_s)), SupplierStore::SaveResult::Gone);
    QCOMPARE(rows(), QStringList()); // not stored as a new card either
}

void TestSuppliers::faultAtEveryStatement_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("insert") << u"insert"_s;
    QTest::newRow("update") << u"update"_s;
    QTest::newRow("remove") << u"remove"_s;
}

void TestSuppliers::faultAtEveryStatement()
{
    QFETCH(QString, command);
    SupplierStore store(db());
    const qint64 id = store.insert(card(u"海鲜行"_s));
    failAtEveryStatement(
        db(),
        [&] {
            if (command == u"insert"_s)
                store.insert(card(u"蔬菜行"_s));
            else if (command == u"update"_s)
                store.update(id, card(u"蔬菜行"_s));
            else
                store.remove(id);
        },
        [&] { return rows(); });
    // Stops when the helper has already recorded a failure, so the final state is not checked on
    // top of it.
    if (QTest::currentTestFailed())
        return;
    // Once the helper is done, the command must have taken full effect: a second card, the renamed
    // card, or an empty table.
    const QStringList after = rows();
    if (command == u"insert"_s)
        QCOMPARE(after.size(), 2);
    else if (command == u"update"_s)
        QVERIFY(after.front().startsWith(u"蔬菜行|"_s));
    else
        QCOMPARE(after, QStringList());
}

void TestSuppliers::raceUpdateAgainstDelete()
{
    qint64 id = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            id = SupplierStore(db()).insert(card(u"海鲜行"_s));
        },
        [&](Database &d) { m_told.add(textOf(SupplierStore(d).update(id, card(u"蔬菜行"_s)))); },
        [&](Database &d) { m_told.add(SupplierStore(d).remove(id) ? u"deleted"_s : u"none"_s); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // In both accepted outcomes the delete takes effect. The update either reports saved
            // or finds the row gone, and it never brings the card back, so the table always ends
            // empty.
            QVERIFY2(told == (QStringList{u"deleted"_s, u"saved"_s}) || told == (QStringList{u"deleted"_s, u"gone"_s}),
                     qPrintable(told.join(u',')));
            QCOMPARE(rows(), QStringList());
        });
}

void TestSuppliers::raceDeleteAgainstDelete()
{
    qint64 id = 0;
    auto remove = [&](Database &d) { m_told.add(SupplierStore(d).remove(id) ? u"deleted"_s : u"none"_s); };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            clear();
            id = SupplierStore(db()).insert(card(u"海鲜行"_s));
        },
        remove, remove,
        [&](qint64) {
            // Only one of them deleted it; the other one is told it was gone.
            QCOMPARE(m_told.take(), (QStringList{u"deleted"_s, u"none"_s}));
            QCOMPARE(rows(), QStringList());
        });
}

void TestSuppliers::raceInsertAgainstInsert()
{
    raceAtEveryStatement(
        *m_fx, [&] { clear(); },
        [&](Database &d) { m_told.add(SupplierStore(d).insert(card(u"海鲜行"_s)) > 0 ? u"saved"_s : u"none"_s); },
        [&](Database &d) { m_told.add(SupplierStore(d).insert(card(u"蔬菜行"_s)) > 0 ? u"saved"_s : u"none"_s); },
        [&](qint64) {
            // Both inserts must succeed in every interleaving and leave two rows.
            QCOMPARE(m_told.take(), (QStringList{u"saved"_s, u"saved"_s}));
            QCOMPARE(rows().size(), 2);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
