#include "qt_desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QUrl>

#include "log_entry_dialog.h"

namespace {
// A pasted megabyte in a conversion message would take the box ages to lay
// out; the box shows its start and end.
QString shownText(const QString& text)
{
    constexpr qsizetype kMost = 2000;
    if (text.size() <= kMost)
        return text;
    return text.left(kMost / 2) + QStringLiteral(" \u2026 ") + text.right(kMost / 2);
}

void showBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), messageLines(shownText(visibleControls(text))), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

void QtDesktop::showMessage(const QString& text) { showBox(QMessageBox::NoIcon, text); }

void QtDesktop::showError(const QString& text) { showBox(QMessageBox::Critical, text); }

QtDesktop::QtDesktop() = default;
QtDesktop::~QtDesktop() = default;

void QtDesktop::createLogEntryDialog() { logEntryDialog_ = std::make_unique<LogEntryDialog>(); }

bool QtDesktop::editLogEntry(QString& title, QString& note)
{
    if (!logEntryDialog_)
        createLogEntryDialog();
    return logEntryDialog_->editLogEntry(title, note);
}

bool QtDesktop::openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDesktop::startEditor(const QString& path)
{
    // The desktop's handler for text files is its text editor; the path
    // goes to it as one argument, never through a shell.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDesktop::trayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtDesktop::showTrayIcon(const QIcon& icon, const QString& tip, std::function<void()> onLeftButtonDown)
{
    trayIcon_ = std::make_unique<QSystemTrayIcon>(icon);
    trayIcon_->setToolTip(tip);
    QObject::connect(trayIcon_.get(), &QSystemTrayIcon::activated, trayIcon_.get(),
        [onLeftButtonDown](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                onLeftButtonDown();
        });
    trayIcon_->show();
}

void QtDesktop::removeTrayIcon()
{
    if (trayIcon_)
        trayIcon_.release()->deleteLater();
}

bool QtDesktop::trayIconShown() const { return trayIcon_ && trayIcon_->isVisible(); }

QDateTime QtDesktop::now() const { return QDateTime::currentDateTime(); }
