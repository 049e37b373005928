/*
 * Tests that DumpDataStream, fed a data script in pieces through push() and closed with finish(),
 * passes each table's header, its row bytes and each sequence value to a Sink, and refuses
 * everything else with a reason. Recorder writes every Sink call down as one line of text. pushAll
 * cuts a script into pieces of a fixed size and returns the first non-empty reason; an empty
 * string means the whole script was accepted. The cases cover the accepted script cut at every
 * size, a table of refused scripts each pushed two ways, and a refusal that comes from the sink
 * itself.
 */
#include "DumpDataStream.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// What a script handed to the sink, written down as it came.
struct Recorder final : DumpDataStream::Sink {
    // One entry per table header, table end or sequence value, in the order the calls came.
    QStringList events;
    // Row bytes received since the last endTable, so a table's rows make one entry however push()
    // split them.
    QByteArray rowsOf;
    QString refuseTable; // a table the sink refuses
    // A non-empty return refuses the table and an empty one accepts it; the columns are joined
    // with ", ", e.g. "table public.空表 (ID)".
    QString beginTable(const QString &schema, const QString &table, const QStringList &columns) override
    {
        if (table == refuseTable)
            return u"refused "_s + table;
        events << u"table %1.%2 (%3)"_s.arg(schema, table, columns.join(u", "_s));
        return {};
    }
    QString rows(const char *data, qsizetype size) override
    {
        // Only appended, because a piece may end in the middle of a row; only the joined bytes are
        // the same for every piece size.
        rowsOf.append(data, size);
        return {};
    }
    QString endTable() override
    {
        // Cleared after logging so the next table starts from nothing; a table without rows logs
        // exactly "rows ".
        events << u"rows "_s + QString::fromUtf8(rowsOf);
        rowsOf.clear();
        return {};
    }
    QString sequenceValue(const QString &schema, const QString &sequence, qint64 value, bool called) override
    {
        // The bool goes through the integer overload of arg(), so it is written as 1 or 0, as in
        // the last OurEvents entry.
        events << u"sequence %1.%2 %3 %4"_s.arg(schema, sequence).arg(value).arg(called);
        return {};
    }
};

// A data script as pg_restore writes one of this system's dumps.
const QByteArray OurScript = "--\n-- PostgreSQL database dump\n--\n\n\\restrict k3Y9\n\n"
                             "SET statement_timeout = 0;\nSET client_encoding = 'UTF8';\n"
                             "SET standard_conforming_strings = on;\n"
                             "SELECT pg_catalog.set_config('search_path', '', false);\n"
                             "SET default_tablespace = '';\nSET xmloption = content;\n\n"
                             "--\n-- Data for Name: 积分记录; Type: TABLE DATA; Schema: public; Owner: hotel\n--\n\n"
                             "COPY public.\"积分记录\" (id, \"顾客编号\", \"备注\") FROM stdin;\n"
                             "1\t00001\tCREATE ROLE x;\n"
                             "2\t\\N\t\\\\.\n"
                             "\\.\n\n"
                             "COPY public.\"空表\" (\"ID\") FROM stdin;\n\\.\n\n"
                             "SELECT pg_catalog.setval('public.\"积分记录_id_seq\"', 7, true);\n\n"
                             "\\unrestrict k3Y9\n";
// Rows arrive as the script holds them, escapes such as \\N and \\\\. included, and "CREATE ROLE
// x;" inside a row is data, not a statement; names lose their quotes and the empty table still
// gives "rows ".
const QStringList OurEvents{u"table public.积分记录 (id, 顾客编号, 备注)"_s,
                            u"rows 1\t00001\tCREATE ROLE x;\n2\t\\N\t\\\\.\n"_s, u"table public.空表 (ID)"_s,
                            u"rows "_s, u"sequence public.积分记录_id_seq 7 1"_s};

// Pieces run consecutively and the last may be shorter, e.g. 10 bytes at size 4 gives 4, 4, 2. A
// refusal returns at once without finish(); otherwise finish() has the last word, so a script that
// stops inside a COPY can still be refused there.
QString pushAll(DumpDataStream &stream, const QByteArray &script, qsizetype piece)
{
    for (qsizetype at = 0; at < script.size(); at += piece)
        if (const QString why = stream.push(script.constData() + at, std::min(piece, script.size() - at));
            !why.isEmpty())
            return why;
    return stream.finish();
}
} // namespace

class TestDumpDataStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theRowsComeAsTheyAreInPiecesOfAnySize();
    void anythingElseRefusesTheScript_data();
    void anythingElseRefusesTheScript();
    void theSinksRefusalEndsTheStream();
};

void TestDumpDataStream::theRowsComeAsTheyAreInPiecesOfAnySize()
{
    // Every size of piece, so that the end mark and each line are cut at every byte.
    for (qsizetype piece = 1; piece <= OurScript.size(); ++piece) {
        Recorder sink;
        DumpDataStream stream(sink);
        QCOMPARE(pushAll(stream, OurScript, piece), QString());
        QCOMPARE(sink.events, OurEvents);
    }
    // The end mark as the very last line, without its line break.
    Recorder sink;
    DumpDataStream stream(sink);
    // A table without a schema gives an empty schema, hence ".t" in the expected event.
    QCOMPARE(pushAll(stream, "COPY t (a) FROM stdin;\n1\n\\.", 4), QString());
    QCOMPARE(sink.events, (QStringList{u"table .t (a)"_s, u"rows 1\n"_s}));
}

void TestDumpDataStream::anythingElseRefusesTheScript_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    // Shown to its first 60 characters.
    const auto statement = [](const QString &s) {
        // Builds the refusal text for a statement, cut to 60 characters plus an ellipsis when
        // longer; the statement is the line without its final semicolon.
        return u"所选备份中含有不属于本系统的语句（%1），不能用它还原。"_s.arg(s.size() > 60 ? s.left(60) + u"…"_s : s);
    };
    QTest::newRow("a statement of its own")
        << QByteArray("SET row_security = off;\nCREATE ROLE x LOGIN;\n") << statement(u"CREATE ROLE x LOGIN"_s);
    // The whole line is shown, so a COPY header later on the same line does not make the line
    // acceptable.
    QTest::newRow("a statement before a COPY")
        << QByteArray("ALTER ROLE CURRENT_USER PASSWORD 'p'; COPY public.t (a) FROM stdin;\n1\n\\.\n")
        << statement(u"ALTER ROLE CURRENT_USER PASSWORD 'p'; COPY public.t (a) FROM stdin"_s);
    QTest::newRow("a statement after a COPY's header") << QByteArray("COPY public.t (a) FROM stdin; DROP TABLE 菜品;\n")
                                                       << statement(u"COPY public.t (a) FROM stdin; DROP TABLE 菜品"_s);
    QTest::newRow("a COPY from a program")
        << QByteArray("COPY public.t (a) FROM PROGRAM 'id';\n") << statement(u"COPY public.t (a) FROM PROGRAM 'id'"_s);
    QTest::newRow("a statement after a sequence's value")
        << QByteArray("SELECT pg_catalog.setval('public.t_id_seq', 1, true); CREATE ROLE x;\n")
        << statement(u"SELECT pg_catalog.setval('public.t_id_seq', 1, true); CREATE ROLE x"_s);
    QTest::newRow("a function in a sequence's value")
        << QByteArray("SELECT pg_catalog.setval('public.t_id_seq', pg_sleep(3), true);\n")
        << statement(u"SELECT pg_catalog.setval('public.t_id_seq', pg_sleep(3), true)"_s);
    QTest::newRow("a search path of its own")
        << QByteArray("SELECT pg_catalog.set_config('search_path', 'x', false);\n")
        << statement(u"SELECT pg_catalog.set_config('search_path', 'x', false)"_s);
    QTest::newRow("a setting with a statement")
        << QByteArray("SET role = x; CREATE ROLE y;\n") << statement(u"SET role = x; CREATE ROLE y"_s);
    QTest::newRow("a transaction") << QByteArray("BEGIN;\n") << statement(u"BEGIN"_s);
    QTest::newRow("a command of the client") << QByteArray("\\! touch /tmp/x\n") << statement(u"\\! touch /tmp/x"_s);
    // "SELECT " is 7 characters and 100 x follow: 107 > 60, so the first 60 are shown, i.e. 53 x.
    QTest::newRow("a long one shortened")
        << QByteArray("SELECT " + QByteArray(100, 'x') + ";\n") << statement(u"SELECT "_s + QString(53, u'x') + u"…"_s);
    // A 200000-byte line is still refused by its start: "SELECT '" is 8 characters, leaving room
    // for 52 x.
    QTest::newRow("a line longer than any of ours") << QByteArray("SELECT '" + QByteArray(200000, 'x') + "';\n")
                                                    << statement(u"SELECT '"_s + QString(52, u'x') + u"…"_s);
    // A client encoding other than UTF8 gets its own message naming both encodings, not the
    // statement message.
    QTest::newRow("another encoding") << QByteArray("SET client_encoding = 'EUC_CN';\n")
                                      << u"所选备份的文字编码是EUC_CN，不是本系统数据库的UTF8，不能用它还原。"_s;
    // Rows without their end mark get the incomplete-file message, whether push() or finish()
    // returns it.
    QTest::newRow("rows without their end") << QByteArray("COPY public.t (a) FROM stdin;\n1\n2\n")
                                            << u"所选备份文件不完整（数据没有结束），不能用它还原。"_s;
    QTest::newRow("a statement without its end")
        << QByteArray("SET row_security = off;\nDROP TABLE 菜品") << statement(u"DROP TABLE 菜品"_s);
}

void TestDumpDataStream::anythingElseRefusesTheScript()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    // Each script goes in pieces of 3 bytes and in one piece, so the refusal does not depend on
    // where the cuts fall.
    for (const qsizetype piece : {qsizetype(3), script.size()}) {
        Recorder sink;
        DumpDataStream stream(sink);
        QCOMPARE(pushAll(stream, script, piece), reason);
        // Refused once, refused for good.
        QCOMPARE(stream.push("SET a = b;\n", 11), reason);
        // The table's rows never reach endTable once the script is refused.
        QVERIFY(!sink.events.contains(u"rows 1\n"_s));
    }
}

void TestDumpDataStream::theSinksRefusalEndsTheStream()
{
    Recorder sink;
    sink.refuseTable = u"t"_s;
    DumpDataStream stream(sink);
    // The sink refuses table t in beginTable; that reason comes back from the stream unchanged,
    // and no row bytes are handed to rows() after it.
    QCOMPARE(pushAll(stream, "COPY public.t (a) FROM stdin;\n1\n\\.\n", 5), u"refused t"_s);
    QCOMPARE(sink.rowsOf, QByteArray());
}

// No application object is built; these tests need no event loop or widgets.
QTEST_APPLESS_MAIN(TestDumpDataStream)
#include "tst_dumpdatastream.moc"
