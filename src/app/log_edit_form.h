#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormLogSave;
}

// The log entry dialog: a title and a note, edited before a trade or a
// comment goes into the trade log. Created once and reused.
class TFormLogSave : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogSave(QWidget* parent = nullptr);
    ~TFormLogSave() override;

    // Shows the dialog modally with both texts; on OK returns true with
    // the edited texts (note lines joined by CR LF), otherwise leaves them.
    bool EditLogEntry(QString& title, QString& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormActivate();
    void Memo_DescEnter();

    std::unique_ptr<Ui::TFormLogSave> ui_;
};
