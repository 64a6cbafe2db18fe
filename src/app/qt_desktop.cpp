/*
 * Carries out the program's desktop requests with Qt: modal message boxes, the log entry dialog,
 * opening files and reading the clock. The dialog is kept between edits and is made either in
 * advance or by the first edit that needs it.
 */
#include "qt_desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "log_edit_form.h"

namespace {
void showBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), messageLines(text), QMessageBox::Ok);
    // Qt would otherwise guess the format, and text that looks like markup would lose its tags.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

void QtDesktop::showMessage(const QString& text) { showBox(QMessageBox::NoIcon, text); }

void QtDesktop::showError(const QString& text) { showBox(QMessageBox::Critical, text); }

QtDesktop::QtDesktop() = default;
QtDesktop::~QtDesktop() = default;

void QtDesktop::createLogEntryDialog() { logEntryDialog_ = std::make_unique<TFormLogSave>(); }

bool QtDesktop::editLogEntry(QString& title, QString& note)
{
    if (!logEntryDialog_)
        createLogEntryDialog();
    return logEntryDialog_->EditLogEntry(title, note);
}

bool QtDesktop::openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Uses the same file association as openDocument, so the desktop's settings decide which program
// opens the file.
bool QtDesktop::startEditor(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QDateTime QtDesktop::now() const { return QDateTime::currentDateTime(); }
