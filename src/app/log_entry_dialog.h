#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class LogEntryDialog;
}

// The log entry dialog: a title and a note, edited before a trade or a
// comment goes into the trade log. Created once and reused.
class LogEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogEntryDialog(QWidget* parent = nullptr);
    ~LogEntryDialog() override;

    // Shows the dialog modally with both texts; on OK returns true with
    // the edited texts (note lines joined by CR LF), otherwise leaves them.
    bool editLogEntry(QString& title, QString& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void focusTitle();
    void selectNoteOnEnter();
    void keepNoteWithinLength();

    std::unique_ptr<Ui::LogEntryDialog> ui_;
};
