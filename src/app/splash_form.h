#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TSplashForm;
}

// The borderless window shown on top while the program starts.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;

    // The six lines, separated by carriage returns.
    static QString splashText();

    // Shows the window and keeps it painted for the given time.
    void showFor(int milliseconds);

private:
    void FormCreate();

    std::unique_ptr<Ui::TSplashForm> ui_;
};
