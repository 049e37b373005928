/*
 * Implements the modal date-range dialog. The constructor lays out the two date entries and two
 * buttons from a DateRangeConfig. runClick checks the dates against the configured messages and
 * then runs the configured command. The command is given the dialog itself, and a true result
 * accepts it.
 */
#include "DateRangeDialog.h"

#include "CommandGuard.h"
#include "DateEntry.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDateRangeDialog::TDateRangeDialog(DateRangeConfig config, const QDate &today, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_config(std::move(config)), m_prompter(prompter)
{
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    setModal(true);

    m_group = new QGroupBox(m_config.groupTitle, this);
    m_group->setObjectName(m_config.groupName);
    // Both entries take the dialog's today, so typing into an empty one or opening its calendar
    // starts from that day.
    m_from = DateEntry::create(m_config.fromName, m_group, m_config.emptyDates, today);
    m_to = DateEntry::create(m_config.toName, m_group, m_config.emptyDates, today);
    for (QDateEdit *d : {m_from, m_to})
        d->setMinimumWidth(140);
    if (!m_config.emptyDates)
        setDates(today, today);
    auto *range = new QHBoxLayout(m_group);
    if (!m_config.fromLabel.isEmpty())
        range->addWidget(new QLabel(m_config.fromLabel, m_group));
    range->addWidget(m_from, 1);
    range->addSpacing(12);
    range->addWidget(new QLabel(m_config.toLabel, m_group));
    range->addWidget(m_to, 1);

    m_run = new QPushButton(m_config.runButton.caption, this);
    m_run->setObjectName(m_config.runButton.objectName);
    m_cancel = new QPushButton(m_config.cancelButton.caption, this);
    m_cancel->setObjectName(m_config.cancelButton.objectName);
    if (m_config.runIsDefault)
        m_run->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(buttons);

    connect(m_run, &QPushButton::clicked, this, &TDateRangeDialog::runClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QDate TDateRangeDialog::from() const
{
    return DateEntry::dateOf(m_from);
}

QDate TDateRangeDialog::to() const
{
    return DateEntry::dateOf(m_to);
}

QString TDateRangeDialog::fromText() const
{
    // This returns the text as shown, trimmed; an empty entry shows a single space, so it gives an
    // empty string.
    return m_from->text().trimmed();
}

QString TDateRangeDialog::toText() const
{
    return m_to->text().trimmed();
}

void TDateRangeDialog::setDates(const QDate &fromDay, const QDate &toDay)
{
    DateEntry::setDate(m_from, fromDay);
    DateEntry::setDate(m_to, toDay);
}

void TDateRangeDialog::runClick()
{
    const QDate a = from(), b = to();
    const auto refuse = [this](const Prompter::Message &m) {
        m_prompter.ask(m);
        CommandGuard::focus(m_from);
    };
    // An empty date is reported before the order is checked. The order check only applies when
    // both dates are valid, so without missingDate the command may get one or both dates null.
    if (m_config.missingDate && (a.isNull() || b.isNull()))
        return refuse(*m_config.missingDate);
    if (m_config.wrongOrder && a.isValid() && b.isValid() && b < a)
        return refuse(*m_config.wrongOrder);
    if (!m_config.command)
        return;
    bool done = false;
    // A failure thrown by the command is shown by runGuarded and leaves done false, so the dialog
    // stays open.
    runGuarded(m_prompter, [&] { done = m_config.command(*this, a, b); });
    if (done)
        accept();
}
