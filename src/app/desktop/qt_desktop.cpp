#include "qt_desktop.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "log_entry_dialog.h"

namespace {
// A pasted megabyte in a conversion message would take the box ages to lay
// out, and a long line would make it as wide as the screen with the reason
// out of sight: the box shows the start and end of each long line.
QString shownLine(const QString& line)
{
    constexpr qsizetype kWidest = 160;
    if (line.size() <= kWidest)
        return line;
    return line.left(kWidest / 2) + QStringLiteral(" \u2026 ") + line.right(kWidest / 2);
}

QString shownText(const QString& text)
{
    constexpr qsizetype kMost = 2000;
    QString shown = text.size() <= kMost ? text : text.left(kMost / 2) + QStringLiteral(" \u2026 ") + text.right(kMost / 2);
    QString result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= shown.size(); ++i) {
        if (i < shown.size() && shown[i] != QLatin1Char('\r') && shown[i] != QLatin1Char('\n'))
            continue;
        result += shownLine(shown.mid(start, i - start));
        if (i < shown.size())
            result += shown[i];
        start = i + 1;
    }
    return result;
}

QScreen* screenOf(QWidget* window)
{
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}
} // namespace

void showMessageBox(const QString& text, bool error, QWidget* window)
{
    QDialog box(window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setModal(true);

    auto* message = new QLabel(messageLines(shownText(visibleControls(text))));
    message->setObjectName(QStringLiteral("MessageText"));
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setFocusPolicy(Qt::NoFocus);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("MessageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(message);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->viewport()->setAutoFillBackground(false);
    message->setAutoFillBackground(false);

    auto* row = new QHBoxLayout;
    int iconWidth = 0;
    if (error) {
        auto* icon = new QLabel;
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        iconWidth = size + row->spacing();
    }
    row->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);

    // As large as the text needs, no larger than the screen that holds the
    // window: the rest scrolls, and the OK button stays in reach.
    const QRect area = screenOf(window)->availableGeometry();
    const QSize most = area.size() - QSize(16, 40); // the window manager's border and title
    const QMargins margins = layout->contentsMargins();
    const QSize chrome(margins.left() + margins.right() + iconWidth + 4,
        margins.top() + margins.bottom() + layout->spacing() + buttons->sizeHint().height() + 4);
    const QSize room = most - chrome;
    const int bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    QSize view = message->sizeHint();
    const bool tall = view.height() > room.height();
    const bool wide = view.width() > room.width();
    if (tall)
        view.rwidth() += bar;
    if (wide)
        view.rheight() += bar;
    scroll->setMinimumSize(view.boundedTo(room));
    box.resize(box.sizeHint().boundedTo(most));
    box.move(area.center() - QPoint(box.width() / 2, box.height() / 2 + 12));
    box.exec();
}

void QtDesktop::showMessage(const QString& text) { showMessageBox(text, false, window_); }

void QtDesktop::showError(const QString& text) { showMessageBox(text, true, window_); }

QtDesktop::QtDesktop(const QString& opener) : opener_(opener) {}
QtDesktop::~QtDesktop() = default;

void QtDesktop::createLogEntryDialog() { logEntryDialog_ = std::make_unique<LogEntryDialog>(); }

bool QtDesktop::editLogEntry(QString& title, QString& note)
{
    if (!logEntryDialog_)
        createLogEntryDialog();
    return logEntryDialog_->editLogEntry(title, note);
}

bool QtDesktop::askQuestion(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), messageLines(visibleControls(text)),
        QMessageBox::Yes | QMessageBox::No, window_);
    box.setTextFormat(Qt::PlainText);
    // A stray Enter keeps what is there.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtDesktop::chooseFile(const FileChoice& choice)
{
    QFileDialog dialog(window_, choice.title, choice.folder, choice.filter);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Replacing a file is asked about by the caller, through askQuestion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!choice.suggested.isEmpty())
        dialog.selectFile(choice.suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void QtDesktop::launch(const QString& path, std::function<void()> onFailure)
{
    // The opener reports through its exit status whether a program took
    // the file. It may wait for that program, so nothing waits for it: it
    // is left running when brelkin ends, never killed or waited for.
    auto* process = new QProcess;
    process->setProgram(opener_);
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // An opener can take seconds to answer: the busy cursor says the click
    // was taken. An opener that waits for the program it started would
    // keep it for good, so it goes after a while all the same.
    // The count outlives this desktop: an opener may answer after it is gone.
    auto answered = std::make_shared<bool>(false);
    auto endBusy = [pending = busyLaunches_, answered] {
        if (*answered)
            return;
        *answered = true;
        showBusyCursor(*pending, false);
    };
    showBusyCursor(*busyLaunches_, true);
    QTimer::singleShot(kLongestBusy, process, endBusy);
    auto report = std::make_shared<std::function<void()>>(std::move(onFailure));
    QObject::connect(process, &QProcess::finished, process,
        [process, report, endBusy](int code, QProcess::ExitStatus status) {
            endBusy();
            if ((status != QProcess::NormalExit || code != 0) && *report)
                (*report)();
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report, endBusy](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        endBusy();
        if (*report)
            (*report)();
        process->deleteLater();
    });
    process->start();
}

void QtDesktop::showBusyCursor(int& pending, bool busy)
{
    // One busy cursor however many openers are pending; it never stands
    // in for the searches' wait cursor.
    pending += busy ? 1 : -1;
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (busy && pending == 1 && !shown)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else if (!busy && pending == 0 && shown && shown->shape() == Qt::BusyCursor)
        QGuiApplication::restoreOverrideCursor();
}

bool QtDesktop::busyCursorShown() const
{
    const QCursor* shown = QGuiApplication::overrideCursor();
    return shown && shown->shape() == Qt::BusyCursor;
}

void QtDesktop::openDocument(const QString& path, std::function<void()> onFailure) { launch(path, std::move(onFailure)); }

void QtDesktop::startEditor(const QString& path, std::function<void()> onFailure)
{
    // The desktop's handler for text files is its text editor.
    launch(path, std::move(onFailure));
}

bool QtDesktop::trayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtDesktop::showTrayIcon(
    const QIcon& icon, const QString& tip, std::function<void()> onLeftButtonDown, QList<TrayCommand> menu)
{
    removeTrayIcon();
    trayIcon_ = std::make_unique<QSystemTrayIcon>(icon);
    trayIcon_->setToolTip(tip);
    QObject::connect(trayIcon_.get(), &QSystemTrayIcon::activated, trayIcon_.get(),
        [onLeftButtonDown](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                onLeftButtonDown();
        });
    trayMenu_ = std::make_unique<QMenu>();
    for (const TrayCommand& command : menu)
        QObject::connect(trayMenu_->addAction(command.text), &QAction::triggered, trayMenu_.get(), command.run);
    trayIcon_->setContextMenu(trayMenu_.get());
    trayIcon_->show();
}

void QtDesktop::removeTrayIcon()
{
    // Called from the icon's own signals: let them return first.
    if (trayIcon_)
        trayIcon_.release()->deleteLater();
    if (trayMenu_)
        trayMenu_.release()->deleteLater();
}

bool QtDesktop::trayIconShown() const { return trayIcon_ && trayIcon_->isVisible(); }

QDateTime QtDesktop::now() const { return QDateTime::currentDateTime(); }
