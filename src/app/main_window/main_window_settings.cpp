// The settings file beside the program: the window's place, the field
// texts and the switches, saved at the end and loaded at the start.
#include "main_window.h"
#include "ui_main_window.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <stdexcept>

#include "filter_edit.h"
#include "multiway_window.h"
#include "radio_group.h"
#include "profile_file.h"
#include "program_files.h"
#include "window_placement.h"

namespace {
const QString kGlobal = QStringLiteral("Global");

// Positions are kept relative to the primary screen's work area, in
// device-independent pixels, the units Qt reads and moves windows in.
QRect primaryWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect primaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// A stored position far beyond any screen would overflow the window's
// geometry; one within the largest window size Qt allows stays exact.
} // namespace

void MainWindow::saveSettings()
{
    // No home folder, a file over the limit, in UTF-16 or behind another
    // user's link: the start said so, and the file stays as it is.
    if (files_.settings.isEmpty())
        return;
    storage::makeFolderFor(files_.settings);
    storage::ProfileFile file(files_.settings);
    if (file.tooLarge() || file.utf16() || file.refusedLink())
        return;
    // The normal (restored) rectangle, relative to the work area.
    const QRect normal = isMaximized() ? normalGeometry() : frameGeometry();
    const QRect area = primaryWorkArea();
    file.writeInteger(kGlobal, QStringLiteral("Width"), normal.width());
    file.writeInteger(kGlobal, QStringLiteral("Height"), normal.height());
    file.writeInteger(kGlobal, QStringLiteral("Top"), boundedCoordinate(qint64(normal.top()) - area.top()));
    file.writeInteger(kGlobal, QStringLiteral("Left"), boundedCoordinate(qint64(normal.left()) - area.left()));
    file.writeBool(kGlobal, QStringLiteral("Maximized"), isMaximized());
    file.writeString(kGlobal, QStringLiteral("ET1"), ui_->ET_Text1->text());
    file.writeString(kGlobal, QStringLiteral("ET2"), ui_->ET_Text2->text());
    file.writeString(kGlobal, QStringLiteral("ET3"), ui_->ET_Text3->text());
    file.writeString(kGlobal, QStringLiteral("INVESAMOUNT"), ui_->ET_InvestAmount->text());
    file.writeString(kGlobal, QStringLiteral("ODDS1"), ui_->ET_Input1->text());
    file.writeString(kGlobal, QStringLiteral("ODDS2"), ui_->ET_Input2->text());
    file.writeString(kGlobal, QStringLiteral("ODDS3"), ui_->ET_Input3->text());
    file.writeString(kGlobal, QStringLiteral("COMM1"), ui_->ET_Comm1->text());
    file.writeString(kGlobal, QStringLiteral("COMM2"), ui_->ET_Comm2->text());
    file.writeBool(kGlobal, QStringLiteral("COMM1ENABLED"), ui_->ChkBx_Comm1->isChecked());
    file.writeBool(kGlobal, QStringLiteral("COMM2ENABLED"), ui_->ChkBX_Comm2->isChecked());
    file.writeInteger(kGlobal, QStringLiteral("RoundingIndex"), ui_->RGroupRounding->itemIndex());
    if (multiway_)
        multiway_->saveSettings(file);
    if (!file.save()) {
        const QString reason = file.refusal();
        throw std::runtime_error(
            ("Unable to write to " + files_.settings + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason))
                .toStdString());
    }
}

void MainWindow::loadSettings()
{
    const storage::ProfileFile file(files_.settings);
    if (files_.settings.isEmpty() || files_.tradeLog.isEmpty()) {
        const QString which = files_.settings.isEmpty() && files_.tradeLog.isEmpty()
            ? QStringLiteral("its settings file and its trade log")
            : files_.settings.isEmpty() ? QStringLiteral("its settings file") : QStringLiteral("its trade log");
        desktop_.showMessage(QStringLiteral("Brelkin cannot keep %1: %2. Set HOME to your home folder and start "
                                            "Brelkin again.")
                                 .arg(which, storage::noHomeFolderReason()));
    }
    if (file.tooLarge())
        desktop_.showMessage(QStringLiteral("The settings file %1 is larger than 1 MiB, so it was not read: Brelkin starts "
                                            "with its default settings and leaves the file as it is.")
                                 .arg(files_.settings));
    if (file.utf16())
        desktop_.showMessage(QStringLiteral("The settings file %1 is saved as UTF-16 text, which Brelkin does not read: "
                                            "Brelkin starts with its default settings and leaves the file as it is. "
                                            "Save it as UTF-8 to have it read.")
                                 .arg(files_.settings));
    if (file.refusedLink())
        desktop_.showMessage(QStringLiteral("The settings file %1 was not read: %2. Brelkin starts with its default "
                                            "settings and leaves the link as it is.")
                                 .arg(files_.settings, file.refusal()));
    if (file.nearlyFull())
        desktop_.showMessage(QStringLiteral("The settings file %1 is within a few kilobytes of 1 MiB, the most Brelkin "
                                            "reads, so your settings may not fit into it when Brelkin closes. Remove "
                                            "lines Brelkin does not use to make room.")
                                 .arg(files_.settings));
    if (file.readBool(kGlobal, QStringLiteral("Maximized"), false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        const QRect area = primaryWorkArea();
        const QRect screen = primaryScreen();
        const QSize outer = frameGeometry().size();
        const int top = file.readInteger(kGlobal, QStringLiteral("Top"), (screen.height() - outer.height()) / 2);
        const int left = file.readInteger(kGlobal, QStringLiteral("Left"), (screen.width() - outer.width()) / 2);
        move(placeOnScreens(qint64(left) + area.left(), qint64(top) + area.top(), outer, availableScreenAreas()));
    }

    // Each text that differs raises its field's change handler, which
    // rebuilds the results as typing would; an error there ends only that
    // handler and loading goes on.
    auto load = [&](QLineEdit* field, const char* key, const QString& fallback) {
        const QString text = file.readString(kGlobal, QString::fromLatin1(key), fallback);
        if (field->text() != text)
            field->setText(text);
    };
    load(ui_->ET_Text1, "ET1", QStringLiteral("Team1"));
    load(ui_->ET_Text2, "ET2", QStringLiteral("Team2"));
    load(ui_->ET_Text3, "ET3", QString());
    load(ui_->ET_Input1, "ODDS1", QString());
    load(ui_->ET_Input2, "ODDS2", QString());
    load(ui_->ET_Input3, "ODDS3", QString());
    load(ui_->ET_InvestAmount, "INVESAMOUNT", QStringLiteral("100"));
    load(ui_->ET_Comm1, "COMM1", QString());
    load(ui_->ET_Comm2, "COMM2", QString());
    guarded([this] { readCommissions(); });

    ui_->ChkBx_Comm1->setChecked(file.readBool(kGlobal, QStringLiteral("COMM1ENABLED"), false));
    ui_->ChkBX_Comm2->setChecked(file.readBool(kGlobal, QStringLiteral("COMM2ENABLED"), false));
    ui_->RGroupRounding->setItemIndex(file.readInteger(kGlobal, QStringLiteral("RoundingIndex"), 0));

    if (file.readBool(kGlobal, QStringLiteral("LEFTTORIGHTTABORDER"), false)) {
        // Each description before its odds, line by line, then the
        // investment and the stakes; the rest follow in their usual order.
        const QList<QWidget*> order = {ui_->ET_Text1, ui_->ET_Input1, ui_->ET_Text2, ui_->ET_Input2, ui_->ET_Text3,
            ui_->ET_Input3, ui_->ET_InvestAmount, ui_->ET_Invest1, ui_->ET_Invest2, ui_->BtBtn_FindBestVal,
            ui_->ET_Comm1, ui_->ET_Comm2, ui_->RGroupRounding_0, ui_->RGroupRounding_1, ui_->RGroupRounding_2,
            ui_->BtBtn_SaveLog, ui_->ChkBx_Comm1, ui_->ChkBX_Comm2};
        for (qsizetype i = 1; i < order.size(); ++i)
            setTabOrder(order[i - 1], order[i]);
    }
}

QStringList MainWindow::tabStops() const
{
    QStringList names;
    const QWidget* w = this;
    for (int guard = 0; guard < 500; ++guard) {
        w = w->nextInFocusChain();
        if (w == this)
            break;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The radio items count as their group, one stop.
        const QString name = qobject_cast<const RadioGroup*>(w->parentWidget()) ? w->parentWidget()->objectName()
                                                                                : w->objectName();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}
