/*
 * A base for the printer window tests. startWindows() must run before db(), show() or setting()
 * are used: it builds a fresh fixture whose settings name the workstation and whose printer
 * backend is a RecordingPrinter. show() tracks each window it opens, so closeWindows() can delete
 * them all before the fixture goes.
 */
#pragma once

#include "IniIo.h"
#include "RecordingPrinter.h"
#include "WindowFixture.h"
#include "Workstation.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// What the tests of the printer settings windows share: a started context on workstation "前台一"
// whose system printers are a recording printer's, the windows a test showed, the settings as
// written, printer rows, and what was printed.
class PrinterWindowTesting {
protected:
    Database &db() { return m_win->db(); }

    // Closes what the last test left and starts afresh with `printers` as the system's printers.
    bool startWindows(const QStringList &printers, const QString &extraSettings)
    {
        // The previous start's windows must go before their fixture is replaced.
        closeWindows();
        m_win = std::make_unique<WindowFixture>();
        if (!m_win->start(m_prompter, QStringLiteral("COMPUTERNAME=前台一\n") + extraSettings))
            return false;
        auto rec = std::make_unique<RecordingPrinter>(printers);
        // m_rec keeps a plain pointer for reading the jobs, since the unique_ptr is moved into the
        // context.
        m_rec = rec.get();
        m_win->context().setPrinterBackend(std::move(rec));
        m_station = Workstation::shownName(m_win->context().IniIo1()).trimmed();
        // An empty shown name fails the start.
        return !m_station.isEmpty();
    }
    void closeWindows()
    {
        // A QPointer is null for a window that was already deleted, and deleting null does
        // nothing.
        for (const QPointer<QWidget> &w : m_windows)
            delete w.data();
        m_windows.clear();
        // Deferred deletes run now, while the context those windows were built on still exists.
        flushDeletes();
        m_win.reset();
    }

    template <typename W> W *show()
    {
        auto *w = new W(m_win->context());
        m_windows.append(w);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }

    QString setting(const QString &section, const QString &key) const
    {
        // Each call makes a fresh reader, so values the windows wrote since the last call are
        // seen.
        return TIniIo(m_win->home().settingsPath()).ReadString(section, key);
    }
    bool hasSetting(const QString &section, const QString &key) const
    {
        return TIniIo(m_win->home().settingsPath()).ReadSection(section).contains(key, Qt::CaseInsensitive);
    }

    int addPrinter(const QString &name, const QString &kind, const QString &workstation, int index)
    {
        db().exec(QStringLiteral("insert into 打印机 (打印机名称, 打印类型, 菜品类型, 序号) values (?, ?, ?, ?)"),
                  {name, kind, workstation, index});
        // The highest ID is taken to be the row just inserted.
        return db().scalar(QStringLiteral("select max(ID) from 打印机")).toInt();
    }

    static QStringList drawnTexts(const RecordingPrinter::Job &job)
    {
        QStringList out;
        for (const RecordingPrinter::Draw &d : job.draws)
            out.append(d.text);
        return out;
    }
    static void tickPrinters(QTreeWidget &list, const QList<int> &rows)
    {
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            list.topLevelItem(i)->setCheckState(0, rows.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<WindowFixture> m_win;
    ScriptedPrompter m_prompter;
    RecordingPrinter *m_rec = nullptr;
    QString m_station;
    QList<QPointer<QWidget>> m_windows;
    QTemporaryDir m_devices;
};
