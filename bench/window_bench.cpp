// One keystroke through the real window, off screen: the whole cascade
// from the key filter to the last panel.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

#include <QAbstractButton>

#include "main_window.h"
#include "multiway_window.h"
#include "program_start.h"
#include "recording_desktop.h"

namespace {

struct Window {
    QTemporaryDir folder;
    RecordingDesktop desktop{nullptr};
    MainWindow form{desktop, folder.path()};

    QLineEdit* field(const char* name) { return form.findChild<QLineEdit*>(QString::fromLatin1(name)); }

    void press(QLineEdit* field, Qt::Key key, const QString& text)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &event);
    }
};

// Typing the last digit of "2.10" on line 1 and taking it back: two full
// cascades (convert, summary, split, returns, enabling) per iteration.
void BM_OddsKeystroke(benchmark::State& state)
{
    Window w;
    w.field("ET_Input2")->setText(QStringLiteral("2.05"));
    QLineEdit* input1 = w.field("ET_Input1");
    input1->setText(QStringLiteral("2.1"));
    input1->setCursorPosition(3);
    for (auto _ : state) {
        w.press(input1, Qt::Key_0, QStringLiteral("0"));
        w.press(input1, Qt::Key_Backspace, QStringLiteral("\b"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_OddsKeystroke)->Unit(benchmark::kMicrosecond);

// A price without a fitting fraction: the slowest conversion per key.
void BM_OddsKeystrokeNoFraction(benchmark::State& state)
{
    Window w;
    w.field("ET_Input1")->setText(QStringLiteral("60.5"));
    QLineEdit* input2 = w.field("ET_Input2");
    input2->setText(QStringLiteral("60."));
    input2->setCursorPosition(3);
    for (auto _ : state) {
        w.press(input2, Qt::Key_5, QStringLiteral("5"));
        w.press(input2, Qt::Key_Backspace, QStringLiteral("\b"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_OddsKeystrokeNoFraction)->Unit(benchmark::kMicrosecond);

// A digit typed into a stake field: recalcReturns once.
void BM_StakeKeystroke(benchmark::State& state)
{
    Window w;
    w.field("ET_Input1")->setText(QStringLiteral("2.10"));
    w.field("ET_Input2")->setText(QStringLiteral("2.05"));
    QLineEdit* stake = w.field("ET_Invest1");
    stake->setCursorPosition(static_cast<int>(stake->text().size()));
    for (auto _ : state) {
        w.press(stake, Qt::Key_Backspace, QStringLiteral("\b"));
        w.press(stake, Qt::Key_0, QStringLiteral("0"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_StakeKeystroke)->Unit(benchmark::kMicrosecond);

// A key at the end of a description pasted as 8,000 characters: the field
// keeps its longest, so each key lays out that much and no more.
void BM_DescriptionKeystrokeAtLongest(benchmark::State& state)
{
    Window w;
    QLineEdit* description = w.field("ET_Text1");
    description->setText(QString(8000, QLatin1Char('x')));
    description->setCursorPosition(static_cast<int>(description->text().size()));
    for (auto _ : state) {
        w.press(description, Qt::Key_Backspace, QStringLiteral("\b"));
        w.press(description, Qt::Key_X, QStringLiteral("x"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["length"] = static_cast<double>(description->text().size());
}
BENCHMARK(BM_DescriptionKeystrokeAtLongest)->Unit(benchmark::kMicrosecond);

// The end of the program once the window is closed: the settings saved
// (written and synced to disk), the tray icon removed, the window freed.
void BM_CloseWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    RecordingDesktop desktop{nullptr};
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<MainWindow>(desktop, folder.path());
        form->findChild<QLineEdit*>(QStringLiteral("ET_Input1"))->setText(QStringLiteral("2.10"));
        state.ResumeTiming();
        form->close();
        form->shutDown();
        form.reset();
    }
}
BENCHMARK(BM_CloseWindow)->Unit(benchmark::kMillisecond);

// A key in a twelve-row multi-way market and taking it back: the split,
// the figures and every row's hint, break-even price included. Arguments:
// 0 back bets, 1 with two lays on shared outcomes, 2 with currencies,
// steps and maxima, 3 with a target profit in place of the investment.
void BM_MultiwayOddsKeystroke(benchmark::State& state)
{
    RecordingDesktop desktop{nullptr};
    MultiwayWindow window(desktop, QString(), [](const QString&, const QString&) {});
    auto field = [&](const QString& name) { return window.findChild<QLineEdit*>(name); };
    auto tick = [&](const QString& name) { window.findChild<QAbstractButton*>(name)->click(); };
    while (window.rowCount() < MultiwayWindow::kMaxRows)
        window.addRow();
    const char* prices[] = {"13.5", "14", "12.5", "15", "13", "16", "14.5", "12", "17", "13.25", "15.5", "14.75"};
    const int kind = static_cast<int>(state.range(0));
    for (int i = 0; i < MultiwayWindow::kMaxRows; ++i) {
        const QString n = QString::number(i + 1);
        field(QStringLiteral("MW_Odds") + n)->setText(QString::fromLatin1(prices[i]));
        if (kind == 2 && i % 3 == 1) {
            field(QStringLiteral("MW_Currency") + n)->setText(QStringLiteral("EUR"));
            field(QStringLiteral("MW_Rate") + n)->setText(QStringLiteral("1.08"));
            field(QStringLiteral("MW_RowStep") + n)->setText(QStringLiteral("5"));
            field(QStringLiteral("MW_Max") + n)->setText(QStringLiteral("80"));
        }
    }
    if (kind == 1) {
        for (int i : {11, 12}) {
            const QString n = QString::number(i);
            field(QStringLiteral("MW_On") + n)->setText(QStringLiteral("Outcome ") + QString::number(i - 10));
            field(QStringLiteral("MW_Odds") + n)->setText(QStringLiteral("14"));
            tick(QStringLiteral("MW_Lay") + n);
        }
    }
    if (kind == 3)
        field(QStringLiteral("MW_Target"))->setText(QStringLiteral("50"));
    field(QStringLiteral("MW_Investment"))->setText(QStringLiteral("1000"));
    QLineEdit* odds = field(QStringLiteral("MW_Odds1"));
    odds->setText(QStringLiteral("13.5"));
    odds->setCursorPosition(4);
    auto press = [&](Qt::Key key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(odds, &event);
        // The answers of the searches off the GUI thread that have come
        // in, taken as the event loop takes them between keys.
        QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        press(Qt::Key_1, QStringLiteral("1"));
        press(Qt::Key_Backspace, QStringLiteral("\b"));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MultiwayOddsKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
