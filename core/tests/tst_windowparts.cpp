#include "Bast.h"
#include "ItemViewHitTest.h"
#include "NumberKeyFilter.h"
#include "OnTopModals.h"
#include "Placement.h"
#include "SelectOnFocus.h"
#include "WidgetPrompter.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Prompter::Message)

// Qt's own rule for the caption a window shows; exported by Qt Gui, declared here since the private
// headers are not installed.
class QPlatformWindow {
public:
    static QString formatWindowTitle(const QString &title, const QString &separator);
};

// The prompter's boxes on screen, the window that stays on top beside them, the number entries'
// keys, the program's title and the list views' check-box hit test.
class TestWindowParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void boxBelongsToTheActiveWindow();
    void boxBelongsToTheOpenModalWindow();
    void modalsStayAboveAWindowOnTop();
    void enterAnswersTheDefaultButton_data();
    void enterAnswersTheDefaultButton();
    void messageFactories_data();
    void messageFactories();
    void workOnShow_data();
    void workOnShow();
    void everyWorkOnShowRuns();
    void numberEntriesKeepEditingShortcuts();
    void numberBoxSelectsItsTextOnFocus_data();
    void numberBoxSelectsItsTextOnFocus();
    void captionsAreNotDecorated();
    void stateIconHitTest();
    void shots();

private:
    // Runs `f` on the box or window that is modal 50 ms from now.
    void onModal(std::function<void(QWidget *)> f);
    bool m_seen = false;
};

void TestWindowParts::cleanup()
{
    while (QWidget *w = QApplication::activeModalWidget())
        w->close();
    m_seen = false;
}

void TestWindowParts::onModal(std::function<void(QWidget *)> f)
{
    WindowTesting::onModal(
        this,
        [f](QWidget *w) {
            f(w);
            if (w->isVisible())
                w->close();
        },
        &m_seen, 50);
}

void TestWindowParts::boxBelongsToTheActiveWindow()
{
    QWidget board;
    board.setWindowTitle(u"board"_s);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&board));
    QWidget other;
    WidgetPrompter prompter(&other); // a fixed parent that is not where the cashier works
    QWidget *parent = nullptr;
    onModal([&](QWidget *box) { parent = box->parentWidget(); });
    prompter.information(u"提示"_s, u"无空闲台位可用！"_s);
    QVERIFY(m_seen);
    QCOMPARE(parent, &board);
}

void TestWindowParts::boxBelongsToTheOpenModalWindow()
{
    QWidget board;
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    WidgetPrompter prompter(&board);
    QDialog dialog(&board);
    dialog.setObjectName(u"dialog"_s);
    QWidget *parent = nullptr;
    QString caption;
    QTimer::singleShot(50, this, [&] {
        // The dialog asks while it is open.
        onModal([&](QWidget *box) {
            parent = box->parentWidget();
            caption = box->windowTitle();
        });
        prompter.warning(u"警告"_s, u"数据为空，没有可以删除的数据！"_s);
        dialog.close();
    });
    dialog.exec();
    QVERIFY(m_seen);
    QCOMPARE(parent, &dialog);
    QCOMPARE(caption, u"警告"_s);
}

void TestWindowParts::modalsStayAboveAWindowOnTop()
{
    OnTopModals::install();
    QWidget board;
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    board.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&board));
    WidgetPrompter prompter;

    // Nothing stays on top: the boxes are ordinary windows.
    bool onTop = true;
    onModal([&](QWidget *box) { onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint); });
    prompter.information(u"提示"_s, u"没有被占用的台位！"_s);
    QVERIFY(m_seen);
    QVERIFY(!onTop);

    // The ordering window stays on top while the cashier goes back to the board.
    QDialog order(&board, Qt::Window | Qt::WindowStaysOnTopHint);
    order.show();
    QVERIFY(QTest::qWaitForWindowActive(&order));
    board.activateWindow();
    // The board counts as active as soon as its child window is; wait for the board itself.
    QTRY_COMPARE(QApplication::activeWindow(), &board);
    bool handleOnTop = false;
    QWidget *parent = nullptr;
    m_seen = false;
    onModal([&](QWidget *box) {
        parent = box->parentWidget();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        handleOnTop = box->windowHandle() && box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    });
    prompter.ask(
        Prompter::Message{Prompter::Icon::Warning, u"警告"_s, u"该台位已经被占用！"_s, Prompter::Ok, Prompter::Ok});
    QVERIFY(m_seen);
    QCOMPARE(parent, &board);
    QVERIFY(onTop);
    QVERIFY(handleOnTop);

    // So does a modal window that the board opens.
    QDialog settings(&board);
    m_seen = false;
    onTop = false;
    onModal([&](QWidget *w) { onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); });
    settings.exec();
    QVERIFY(m_seen);
    QVERIFY(onTop);
}

void TestWindowParts::enterAnswersTheDefaultButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Yes/No, default No") << int(Prompter::Yes | Prompter::No) << int(Prompter::No) << u"否(&N)"_s;
    QTest::newRow("Yes/No, default Yes") << int(Prompter::Yes | Prompter::No) << int(Prompter::Yes) << u"是(&Y)"_s;
    QTest::newRow("OK/Cancel, default Cancel")
        << int(Prompter::Ok | Prompter::Cancel) << int(Prompter::Cancel) << u"取消"_s;
}

void TestWindowParts::enterAnswersTheDefaultButton()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QString, focused);
    WidgetPrompter prompter;
    QString defaultText;
    onModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const Prompter::Button answer = prompter.ask(
        {Prompter::Icon::Question, u"确认"_s, u"您确实要删除此条记录吗？"_s, buttons, Prompter::Button(defaultButton)});
    QVERIFY(m_seen);
    QCOMPARE(defaultText, focused);
    QCOMPARE(int(answer), defaultButton);
}

void TestWindowParts::messageFactories_data()
{
    using M = Prompter::Message;
    using I = Prompter::Icon;
    QTest::addColumn<M>("made");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    const int ok = Prompter::Ok, yesNo = Prompter::Yes | Prompter::No, okCancel = Prompter::Ok | Prompter::Cancel;
    const QString t = u"文字"_s;
    QTest::newRow("info") << M::info(t) << int(I::Information) << u"提示"_s << ok << ok;
    QTest::newRow("info, own caption") << M::info(t, u"成功"_s) << int(I::Information) << u"成功"_s << ok << ok;
    QTest::newRow("warning") << M::warning(t) << int(I::Warning) << u"警告"_s << ok << ok;
    QTest::newRow("warning, own caption") << M::warning(t, u"提示"_s) << int(I::Warning) << u"提示"_s << ok << ok;
    QTest::newRow("error") << M::error(t) << int(I::Error) << u"错误"_s << ok << ok;
    QTest::newRow("box") << M::box(I::Question, u"提示"_s, t) << int(I::Question) << u"提示"_s << ok << ok;
    QTest::newRow("question") << M::question(t) << int(I::Question) << u"确认"_s << yesNo << int(Prompter::No);
    QTest::newRow("question, Yes by default") << M::question(t, u"提示"_s, Prompter::Yes | Prompter::No, Prompter::Yes)
                                              << int(I::Question) << u"提示"_s << yesNo << int(Prompter::Yes);
    QTest::newRow("delete question") << M::deleteQuestion(t) << int(I::Question) << u"确认"_s << okCancel
                                     << int(Prompter::Cancel);
}

void TestWindowParts::messageFactories()
{
    QFETCH(Prompter::Message, made);
    QCOMPARE(made.text, u"文字"_s);
    QTEST(int(made.icon), "icon");
    QTEST(made.caption, "caption");
    QTEST(int(made.buttons), "buttons");
    QTEST(int(made.defaultButton), "defaultButton");
    // The usual delete question, word for word.
    QCOMPARE(Prompter::Message::deleteQuestion().text, u"您确实要删除此条记录吗？"_s);
}

namespace {

// A dialog that notes when its own show handling ran, as the windows' base classes do their part.
class ShownDialog : public QDialog {
public:
    int ownShows = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        ++ownShows;
    }
};

} // namespace

void TestWindowParts::workOnShow_data()
{
    QTest::addColumn<bool>("centre");
    QTest::addColumn<bool>("once");
    QTest::addColumn<int>("runsAfterTwoShows");
    QTest::newRow("each show") << false << false << 2;
    QTest::newRow("centred") << true << false << 2;
    QTest::newRow("once") << false << true << 1;
    QTest::newRow("centred, once") << true << true << 1;
}

// The work runs after the window's own handling of the show, placed as asked, as often as asked.
void TestWindowParts::workOnShow()
{
    QFETCH(bool, centre);
    QFETCH(bool, once);
    QWidget parent;
    parent.setGeometry(10, 10, 200, 150);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    ShownDialog dialog;
    dialog.setParent(&parent, Qt::Dialog);
    dialog.resize(120, 80);
    int runs = 0;
    int ownShowsSeen = -1;
    QPoint placed;
    onShow(dialog,
           [&] {
               ++runs;
               ownShowsSeen = dialog.ownShows;
               placed = dialog.pos();
           },
           {.centre = centre, .once = once});
    dialog.show();
    QCOMPARE(runs, 1);
    QCOMPARE(ownShowsSeen, 1);
    QVERIFY(dialog.screen());
    const QPoint centred = dialog.screen()->availableGeometry().center() - dialog.rect().center();
    QCOMPARE(placed == centred, centre);
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.ownShows, 2);
    QTEST(runs, "runsAfterTwoShows");
}

// A window class and the class built on it each ask for their work: both run, the first asked first,
// each as often as it asked, after one handling of the show by the window.
void TestWindowParts::everyWorkOnShowRuns()
{
    ShownDialog dialog;
    QStringList runs;
    onShow(dialog, [&] { runs << u"base, shown %1"_s.arg(dialog.ownShows); }, {.once = true});
    onShow(dialog, [&] { runs << u"built on it, shown %1"_s.arg(dialog.ownShows); });
    dialog.show();
    QCOMPARE(runs, (QStringList{u"base, shown 1"_s, u"built on it, shown 1"_s}));
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.ownShows, 2);
    QCOMPARE(runs, (QStringList{u"base, shown 1"_s, u"built on it, shown 1"_s, u"built on it, shown 2"_s}));
}

void TestWindowParts::numberEntriesKeepEditingShortcuts()
{
    QWidget window;
    auto *amount = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    NumberKeyFilter::install(amount, NumberKeyOptions{.fraction = true});
    NumberKeyFilter::install(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    amount->setFocus();
    QTest::keyClicks(amount, u"42"_s);
    // Select all, then type over it.
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, u"45"_s);
    QCOMPARE(amount->text(), u"45"_s);
    // Copy and paste into another number entry; cut empties the first.
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(amount, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(other, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(other->text(), u"45"_s);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(amount, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(amount->text(), QString());
    // Letters stay out, typed or pasted.
    QTest::keyClicks(amount, u"1a2"_s);
    QCOMPARE(amount->text(), u"12"_s);
    QApplication::clipboard()->setText(u"ab"_s);
    QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(amount->text(), u"12"_s);
}

// An amount box takes the focus by a click or by Tab, or holds it from the window: what is typed
// replaces the figure. Once typed into, a click places the cursor as usual.
void TestWindowParts::numberBoxSelectsItsTextOnFocus_data()
{
    QTest::addColumn<QString>("box"); // "keys": number keys only; "any": any key
    QTest::addColumn<QString>("route");
    for (const QString &box : {u"keys"_s, u"any"_s})
        for (const QString &route : {u"click"_s, u"tab"_s, u"click into the box the window focused"_s})
            QTest::addRow("%s, %s", qPrintable(box), qPrintable(route)) << box << route;
}

void TestWindowParts::numberBoxSelectsItsTextOnFocus()
{
    QFETCH(QString, box);
    QFETCH(QString, route);
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *amount = new QLineEdit(u"80"_s, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(amount);
    if (box == u"keys"_s)
        NumberKeyFilter::install(amount, NumberKeyOptions{.fraction = true});
    else
        SelectOnFocus::install(amount);
    // The window focused it before it was shown, with the cursor at the end.
    if (route.startsWith(u"click into"_s))
        amount->setFocus();
    else
        before->setFocus();
    amount->setCursorPosition(2);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (route == u"tab"_s)
        WindowTesting::tabInto(amount);
    else
        WindowTesting::clickInto(amount);
    QCOMPARE(amount->selectedText(), u"80"_s);
    QTest::keyClicks(amount, u"50"_s);
    QCOMPARE(amount->text(), u"50"_s);
    // Typed into, the box takes a click as a place for the cursor (the end, right of the text).
    QTest::mouseClick(amount, Qt::LeftButton);
    WindowTesting::deliverQueued();
    QVERIFY(!amount->hasSelectedText());
    QTest::keyClicks(amount, u"5"_s);
    QCOMPARE(amount->text(), u"505"_s);
    // Leaving the box and coming back selects it again.
    WindowTesting::clickInto(before);
    WindowTesting::clickInto(amount);
    QCOMPARE(amount->selectedText(), u"505"_s);
}

void TestWindowParts::captionsAreNotDecorated()
{
    setApplicationTitle(u"Lunet餐饮管理专家"_s);
    QCOMPARE(QApplication::applicationName(), u"Lunet餐饮管理专家"_s);
    QCOMPARE(QPlatformWindow::formatWindowTitle(u"提示"_s, u" — "_s), u"提示"_s);
    QCOMPARE(QPlatformWindow::formatWindowTitle(u"系统提示"_s, u" — "_s), u"系统提示"_s);
}

void TestWindowParts::stateIconHitTest()
{
    QTreeWidget list;
    list.setColumnCount(2);
    list.setHeaderLabels({u"菜品"_s, u"金额"_s});
    auto *ticked = new QTreeWidgetItem(&list, {u"宫保鸡丁"_s, u"28.00"_s});
    ticked->setCheckState(0, Qt::Unchecked);
    auto *plain = new QTreeWidgetItem(&list, {u"米饭"_s, u"2.00"_s});
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const ItemViewHitTest hit(list);
    QWidget *viewport = list.viewport();

    // Along the checkable row: exactly where a click ticks the box is on the state icon.
    const QRect row = list.visualItemRect(ticked);
    int onIcon = 0;
    for (int x = 0; x < row.width(); x += 2) {
        const QPoint at(x, row.center().y());
        const bool predicted = TBast::IsOnStateIcon(at.x(), at.y(), hit);
        const Qt::CheckState before = ticked->checkState(0);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        const bool toggled = ticked->checkState(0) != before;
        QVERIFY2(predicted == toggled, qPrintable(u"x = %1"_s.arg(x)));
        onIcon += predicted;
    }
    QVERIFY(onIcon > 0);
    // An item without a check box, and a point below every item.
    const QRect other = list.visualItemRect(plain);
    for (int x = 0; x < other.width(); x += 4)
        QVERIFY(!TBast::IsOnStateIcon(x, other.center().y(), hit));
    QVERIFY(!TBast::IsOnStateIcon(10, other.bottom() + 20, hit));
}

void TestWindowParts::shots()
{
    LUNET_SCREENSHOT_FOLDER(dir);
    QDir().mkpath(dir);
    WidgetPrompter prompter;
    onModal([dir](QWidget *box) { QVERIFY(box->grab().save(QDir(dir).filePath(u"question.png"_s))); });
    prompter.ask({Prompter::Icon::Question, u"提示"_s, u"您确实要退掉为“A01”台位所开的单吗？"_s,
                  Prompter::Yes | Prompter::No, Prompter::No});
}

QTEST_MAIN(TestWindowParts)
#include "tst_windowparts.moc"
