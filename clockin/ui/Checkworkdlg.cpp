/*
 * Builds the clock-in window: a date, weekday and time display driven by the services' clock, an
 * editable employee list, a password field, a shift list, a label for a connection failure and two
 * buttons. Both lists are filled when the window first shows and again each time their popup
 * opens. Booking reads the clock once and passes the typed name, password, shift and that time to
 * ClockIn::punch inside runGuardedFor. A refusal is shown and focus moves to the field it names; a
 * success is confirmed and the name and password are cleared. A non-empty failure text disables
 * booking and list filling, and the error dialog is shown only once.
 */
#include "Checkworkdlg.h"

#include "AttendanceRules.h"
#include "ClockIn.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "Placement.h"
#include "Services.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Works on a copy, so the widget's own font is left unchanged.
QFont sized(QFont font, int pointSize, bool bold = false)
{
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// The program runs all day while hotel adds staff and shifts: each list is read again as it opens.
class FreshList : public QComboBox {
public:
    FreshList(QWidget *parent, std::function<void()> refill) : QComboBox(parent), m_refill(std::move(refill)) { }
    void showPopup() override
    {
        // Refills before the popup opens, so staff or shifts added elsewhere since the last read
        // are offered.
        m_refill();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refill;
};

// Replaces the items and keeps what the box shows: the same item when it is still offered; in an
// editable box the typed text, in the other none.
void replaceItems(QComboBox *box, const QStringList &items)
{
    // Saved first because clear() also empties the current text.
    const QString shown = box->currentText();
    box->clear();
    box->addItems(items);
    // indexOf returns -1 when the item is gone, which leaves the box with no selection.
    box->setCurrentIndex(items.indexOf(shown));
    // Only an editable box can keep text that matches no item, so a partly typed name survives the
    // refill.
    if (box->isEditable() && box->currentIndex() < 0)
        box->setEditText(shown);
}
} // namespace

Tcheckworkdlg::Tcheckworkdlg(Services &services, const QString &connectionFailure, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services), m_failure(connectionFailure)
{
    setObjectName(u"checkworkdlg"_s);
    setWindowTitle(u"考勤记录"_s);

    GroupBox1 = new QGroupBox(u"当前日期时间"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(u"Label2"_s);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(sized(font(), 34, true));
    Label2->setStyleSheet(u"color: #1a4f8b;"_s);
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(u"Label1"_s);
    Label1->setFont(sized(font(), 13));
    Label3 = new QLabel(GroupBox1);
    Label3->setObjectName(u"Label3"_s);
    Label3->setFont(sized(font(), 13, true));
    auto *dateRow = new QHBoxLayout;
    dateRow->addStretch();
    dateRow->addWidget(Label1);
    dateRow->addSpacing(18);
    dateRow->addWidget(Label3);
    dateRow->addStretch();
    auto *clock = new QVBoxLayout(GroupBox1);
    clock->setContentsMargins(16, 10, 16, 12);
    clock->setSpacing(4);
    clock->addWidget(Label2);
    clock->addLayout(dateRow);

    const QFont entryFont = sized(font(), 12);
    // The employee list refills itself whenever its popup opens.
    ComboBox1 = new FreshList(this, [this] { fillEmployees(); });
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setEditable(true);
    // NoInsert keeps typed names out of the list, so it holds only what fillEmployees read.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Typed text is never completed in place: a shared name must stay as typed, to be refused, and
    // not become the first employee of that name.
    auto *completer = new QCompleter(ComboBox1->model(), ComboBox1);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // Matching anywhere lets part of a name, or the number in the shown form, find an entry.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    ComboBox1->setCompleter(completer);
    Edit1 = DialogParts::passwordEdit(this, u"Edit1"_s);
    ComboBox2 = new FreshList(this, [this] { fillShifts(); });
    ComboBox2->setObjectName(u"ComboBox2"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox1, Edit1, ComboBox2}) {
        w->setFont(entryFont);
        w->setMinimumWidth(210);
        w->setMinimumHeight(30);
    }
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignHCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    const auto caption = [&](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setFont(entryFont);
        return l;
    };
    form->addRow(caption(u"员工名称"_s), ComboBox1);
    form->addRow(caption(u"口    令"_s), Edit1);
    form->addRow(caption(u"班    次"_s), ComboBox2);

    failureLabel = new QLabel(this);
    failureLabel->setObjectName(u"connectionFailure"_s);
    failureLabel->setWordWrap(true);
    failureLabel->setStyleSheet(u"color: #b00020;"_s);
    // Visible only when the window has no connection.
    failureLabel->setVisible(!connected());
    failureLabel->setText(m_failure);

    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"登记考勤"_s, BitBtn2, u"退出"_s, true);
    // Enter books nothing in this window, so no button is drawn as the default one.
    BitBtn1->setDefault(false);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setFont(entryFont);
        b->setMinimumSize(110, 34);
    }
    // Without a connection, booking is disabled from the start.
    BitBtn1->setEnabled(connected());

    auto *layout = new QVBoxLayout(this);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(GroupBox1);
    layout->addLayout(form);
    layout->addWidget(failureLabel);
    layout->addLayout(buttons);
    // The reason wraps within the window's width instead of widening it.
    constexpr int ContentWidth = 360;
    GroupBox1->setMinimumWidth(ContentWidth);
    failureLabel->setFixedWidth(ContentWidth);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tcheckworkdlg::Timer1Timer);
    connect(BitBtn1, &QPushButton::clicked, this, &Tcheckworkdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tcheckworkdlg::BitBtn2Click);
    // Fills the labels right away, since the timer's first tick comes only after a second.
    showTime(m_services.clock.now());
    Timer1->start();
    // FormShow runs on the first show only, with the window centred.
    onShow(*this, [this] { FormShow(); }, {.centre = true, .once = true});
}

QString Tcheckworkdlg::dateText(const QDate &date)
{
    // Month and day are always two digits, so the text keeps a steady width as the clock updates.
    return u"%1 年 %2 月 %3 日"_s.arg(date.toString(u"yyyy"_s), date.toString(u"MM"_s), date.toString(u"dd"_s));
}

QString Tcheckworkdlg::weekdayText(const QDate &date)
{
    // Gives the short Chinese weekday name for dayOfWeek's Monday-to-Sunday numbering.
    return QLocale(QLocale::Chinese).dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

void Tcheckworkdlg::showTime(const QDateTime &at)
{
    Label1->setText(dateText(at.date()));
    Label2->setText(at.time().toString(u"hh:mm:ss"_s));
    Label3->setText(weekdayText(at.date()));
}

void Tcheckworkdlg::FormShow()
{
    Timer1Timer();
    if (!connected()) {
        // The flag keeps the error dialog from opening again if FormShow is called once more.
        if (!m_failureSaid) {
            m_failureSaid = true;
            m_services.prompter.error(u"错误"_s, u"数据库连接失败，请您配制一下软件运行环境！"_s);
        }
    } else {
        fillEmployees();
        fillShifts();
    }
    // Focus starts on the shift, which stays set from one employee to the next.
    ComboBox2->setFocus();
}

// A list that cannot be read stays as it was; the failure is shown.
void Tcheckworkdlg::fillEmployees()
{
    if (!connected())
        return;
    // runGuardedFor gives an empty value when the read fails, and in that case the list below is
    // left as it was.
    const auto names = runGuardedFor(m_services.prompter, [this] {
        QStringList out;
        for (const ClockIn::Employee &e : ClockIn(m_services.ADOConnection1).employees())
            out << e.shown;
        return out;
    });
    if (names)
        replaceItems(ComboBox1, *names);
}

void Tcheckworkdlg::fillShifts()
{
    if (!connected())
        return;
    const auto shifts
        = runGuardedFor(m_services.prompter, [this] { return AttendanceRules(m_services.ADOConnection1).shifts(); });
    if (shifts)
        replaceItems(ComboBox2, *shifts);
}

void Tcheckworkdlg::Timer1Timer()
{
    showTime(m_services.clock.now());
}

void Tcheckworkdlg::BitBtn1Click()
{
    // The button is disabled without a connection, but the slot can also be called directly.
    if (!connected())
        return;
    // One reading books the day and the time, and the labels show what was booked.
    const QDateTime now = m_services.clock.now();
    showTime(now);
    // If the punch itself fails inside the guard, nothing further happens and the inputs stay as
    // typed.
    const auto result = runGuardedFor(m_services.prompter, [&] {
        // Passing the shared throttle from the services makes wrong passwords count across every
        // punch in this window.
        return ClockIn(m_services.ADOConnection1, m_services.passwordTries)
            .punch(ComboBox1->currentText(), Edit1->text(), ComboBox2->currentText(), now);
    });
    if (!result)
        return;
    if (result->refusal) {
        m_services.prompter.ask(*result->refusal);
        using F = ClockIn::Result::Field;
        switch (result->focus) {
        case F::Shift:
            CommandGuard::focus(ComboBox2);
            break;
        case F::Name:
            CommandGuard::focus(ComboBox1);
            break;
        case F::Password:
            CommandGuard::focus(Edit1, true);
            break;
        case F::None:
            break;
        }
        return;
    }
    m_services.prompter.ask(ClockIn::doneMessage());
    // Ready for the next employee; the shift stays. The list is read again for employees added meanwhile.
    fillEmployees();
    // Clears both the selection and the edit text, since an editable box can hold text with no
    // index.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    Edit1->clear();
    ComboBox1->setFocus();
}

void Tcheckworkdlg::BitBtn2Click()
{
    // Closes only this window.
    close();
}
