#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class SplashScreen;
}

// The borderless window shown on top while the program starts.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

    // The six lines, separated by carriage returns.
    static QString splashText();

    // Shows the window and keeps it painted for the given time.
    void showFor(int milliseconds);

private:
    void fillText();

    std::unique_ptr<Ui::SplashScreen> ui_;
};
