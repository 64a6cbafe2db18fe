// Makes the user manual that ships with the program: a PDF typeset from
// its Markdown source with Qt's own PDF writer. Its pictures are taken
// here, off screen, from the real windows, so they always show the program
// as built.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "app_look.h"
#include "caption_bar.h"
#include "history_window.h"
#include "log_entry_dialog.h"
#include "main_window.h"
#include "multiway_picture.h"
#include "program_start.h"
#include "recording_desktop.h"
#include "trade_log.h"
#include "trade_store.h"

namespace {

// The windows are drawn at their own size, as on a screen (the classic
// face is a bitmap of one size), then each pixel is enlarged to a square
// of this many, so that the page shows them sharp rather than smoothed.
constexpr int kPictureScale = 2;
// The text width of an A4 page with the 2 cm margins of QTextDocument::print,
// in the document's 96-dpi pixels.
constexpr qreal kTextWidth = 640;
// The trade log's lines are 82 characters; at 9 pt a monospace line of 90
// still fits the text width, so no block ever wraps.
constexpr qreal kCodePointSize = 9;

// A picture taken elsewhere, enlarged as render() enlarges its own.
QImage enlarged(QImage image)
{
    if (image.isNull())
        return image;
    image = image.scaled(image.size() * kPictureScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(kPictureScale);
    return image;
}

QImage render(QWidget* widget, const QRect& area, int zoom = 1)
{
    // A picture on paper has no use for a text cursor.
    if (QWidget* focus = widget->window()->focusWidget())
        focus->clearFocus();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(area));
    const int scale = zoom * kPictureScale;
    image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(kPictureScale);
    if (zoom == 1) {
        // A window's edge, where the desktop would draw it.
        QPainter p(&image);
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.drawRect(QRectF(0.5, 0.5, area.width() - 1, area.height() - 1));
    }
    return image;
}

// The log entry dialog shown, filled as the window fills it, and taken
// instead of asked; nothing is saved.
class PictureDesktop : public RecordingDesktop {
public:
    PictureDesktop() : RecordingDesktop(&discard_) {}
    bool editLogEntry(QString& title, QString& note) override
    {
        LogEntryDialog dialog;
        // The title as the worked example would have it typed.
        dialog.findChild<QLineEdit*>(QStringLiteral("ET_Title"))->setText(title.isEmpty() ? QStringLiteral("Home v Away") : title);
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Desc"))->setPlainText(QString(note).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        dialog.show();
        QApplication::processEvents();
        dialogPicture = render(&dialog, dialog.rect());
        return false;
    }
    QImage dialogPicture;

private:
    std::ostringstream discard_;
};

// A fresh main window over an empty program folder, as at a first start.
class Studio {
public:
    Studio() : window_(std::make_unique<MainWindow>(desktop_, folder_.path())) { QApplication::processEvents(); }

    MainWindow& window() { return *window_; }
    void set(const char* field, const QString& text)
    {
        window_->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
    }
    void click(const char* button) { window_->findChild<QAbstractButton*>(QString::fromLatin1(button))->click(); }
    // The worked example of the manual: 2.10 against 2.05.
    void typeExample()
    {
        set("ET_Input1", QStringLiteral("2.10"));
        set("ET_Input2", QStringLiteral("2.05"));
        set("ET_Text3", QString());
    }
    QImage windowPicture()
    {
        QApplication::processEvents();
        return render(window_.get(), window_->rect());
    }
    QImage logEntryDialogPicture()
    {
        window_->saveTrade();
        return desktop_.dialogPicture;
    }
    // Another top-level window of the program, by its objectName.
    QImage topLevelPicture(const QString& name)
    {
        QApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name && widget->isVisible())
                return render(widget, widget->rect());
        return QImage();
    }

private:
    QTemporaryDir folder_;
    PictureDesktop desktop_;
    std::unique_ptr<MainWindow> window_;
};

// The right end of the caption bar, enlarged, each button with a line to
// its name (the button's own hint). Each line ends lower than the one to
// its left, so the names, set to the left of their lines, cross none.
QImage namedCaptionButtons(MainWindow& window)
{
    auto* bar = window.findChild<CaptionBar*>();
    const char* const names[] = {"mxCaptionReadLogFile", "mxCaptionHelp", "mxCaptionRollup", "mxCaptionStayOnTop",
        "mxCaptionMinToTray", "CaptionMinimise", "CaptionClose"};
    QList<QAbstractButton*> buttons;
    for (const char* name : names)
        buttons << bar->findChild<QAbstractButton*>(QString::fromLatin1(name));
    const int left = buttons.first()->x() - 6;
    const QRect strip(left, 0, bar->width() - left, bar->height());
    constexpr int zoom = 3;
    const QImage caption = render(bar, strip, zoom);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    int room = 0;
    for (QAbstractButton* button : buttons) {
        const int centre = qRound((button->geometry().center().x() - left + 0.5) * zoom);
        room = std::max(room, metrics.horizontalAdvance(button->toolTip()) + 12 - centre);
    }
    const int step = metrics.height() + 4;
    const QSize size(room + strip.width() * zoom + 8, strip.height() * zoom + step * int(buttons.size()) + 12);
    QImage picture(size * kPictureScale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(kPictureScale);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QPointF(room, 0), caption);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 1));
    const qreal barBottom = strip.height() * zoom;
    for (int i = 0; i < buttons.size(); ++i) {
        const QRect geometry = buttons[i]->geometry();
        const qreal x = room + (geometry.center().x() - left + 0.5) * zoom;
        const qreal top = (geometry.bottom() + 1) * zoom - 4;
        const qreal level = barBottom + step * (i + 1);
        p.drawLine(QPointF(x, top), QPointF(x, level));
        p.drawEllipse(QPointF(x, top), 2, 2);
        const QString name = buttons[i]->toolTip();
        const qreal textWidth = metrics.horizontalAdvance(name);
        p.drawLine(QPointF(x - 4, level), QPointF(x, level));
        p.drawText(QPointF(x - 8 - textWidth, level + metrics.ascent() / 2.0 - 1), name);
    }
    return picture;
}

// The trade history over a few months of two- and three-way trades, most
// of them settled, with bookmakers and a deposit.
QImage historyWindowPicture(Studio& studio)
{
    MainWindow& window = studio.window();
    storage::TradeStore* store = window.tradeStore();
    if (!store)
        return QImage();
    const auto leg = [](const QString& name, const QString& odds, const QString& stake, const QString& notes = QString()) {
        return name.leftJustified(14) + QStringLiteral(" - Odds:") + odds.leftJustified(8) + QStringLiteral(" - Bet:")
            + stake.leftJustified(6) + QStringLiteral(" - Ret:$0 - Profit:$0 - Profit:0% ") + notes + QStringLiteral("\r\n");
    };
    const struct {
        const char* when;
        const char* title;
        QStringList legs;
        int winner; // 0: still open
        const char* bookmaker;
    } trades[] = {
        {"2026-09-06 14:02:11", "Leeds v Hull", {leg("Leeds", "2.10", "$49.40"), leg("Not Leeds", "2.05", "$50.60")}, 1, "Bet365"},
        {"2026-09-20 18:40:02", "Nadal v Murray", {leg("Nadal", "1.60", "$121.00"), leg("Murray", "2.75", "$70.40", "- Commsn: 2%")}, 2, "Betfair"},
        {"2026-10-04 12:15:45", "Lyon v Nice", {leg("Lyon", "2.60", "$397.77"), leg("Draw", "3.60", "$298.04", "- Commsn: 5%"), leg("Nice", "3.40", "$304.18")}, 2, "Pinnacle"},
        {"2026-10-25 20:05:00", "Celtic v Hearts", {leg("Celtic", "1.45", "$200.00"), leg("Hearts", "3.50", "$82.86")}, 1, "Bet365"},
        {"2026-11-14 16:30:12", "Spurs v Wolves", {leg("Spurs", "1.95", "$153.85"), leg("Draw", "4.00", "$75.00"), leg("Wolves", "5.20", "$57.69")}, 3, "Unibet"},
        {"2026-12-02 19:45:33", "Roma v Lazio", {leg("Roma", "2.30", "$130.43"), leg("Not Roma", "1.80", "$166.67", "- Commsn: 5%")}, 1, "Betfair"},
        {"2026-12-13 21:05:31", "Home v Away", {leg("Team1", "2.10", "$49.40"), leg("Team2", "2.05", "$50.60")}, 0, ""},
    };
    for (const auto& t : trades) {
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(t.when), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        auto record = storage::parseTradeBlock(storage::tradeLogBlock(when.date().toString(QStringLiteral("dd/MM/yyyy")),
            when.time().toString(QStringLiteral("HH:mm:ss")), QString::fromLatin1(t.title) + QStringLiteral("\r\n") + t.legs.join(QString())));
        if (!record)
            return QImage();
        record->savedAt = when;
        store->save(*record, nullptr, nullptr);
        const qint64 id = store->trades({}, 1)[0].id;
        const QList<storage::StoredLeg> legs = store->legs(id);
        if (*t.bookmaker)
            store->setBookmaker(legs[0].id, QString::fromLatin1(t.bookmaker), nullptr);
        if (t.winner)
            store->settleWinner(id, t.winner, nullptr);
    }
    store->addMovement(QStringLiteral("Bet365"), true, 50000, QString(), nullptr);
    window.openHistoryWindow();
    HistoryWindow* history = window.historyWindow();
    history->resize(1000, 720);
    history->reload();
    QApplication::processEvents();
    // The charts leave see-through corners; on paper they are white, and an
    // opaque picture goes into the PDF without a mask.
    QImage picture = studio.topLevelPicture(QStringLiteral("TH_Window"));
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.setDevicePixelRatio(picture.devicePixelRatio());
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(QPointF(0, 0), picture);
    return opaque;
}

// Every picture the manual may show, by the file name its Markdown uses.
// A new one is one line here and one image line in the manual.
const struct {
    const char* name;
    std::function<QImage(Studio&)> take;
} kPictures[] = {
    {"window-calculation.png", [](Studio& s) { s.typeExample(); return s.windowPicture(); }},
    {"caption-bar-buttons.png", [](Studio& s) { return namedCaptionButtons(s.window()); }},
    {"log-entry-dialog.png", [](Studio& s) { s.typeExample(); return s.logEntryDialogPicture(); }},
    {"window-rolled-up.png", [](Studio& s) { s.typeExample(); s.click("mxCaptionRollup"); return s.windowPicture(); }},
    {"multiway-window.png", [](Studio&) { return enlarged(multiwayWindowPicture().toImage()); }},
    {"multiway-matched-bet.png", [](Studio&) { return enlarged(multiwayMatchedBetPicture().toImage()); }},
    {"multiway-lines.png", [](Studio&) { return enlarged(multiwayLinesPicture().toImage()); }},
    {"history-window.png", historyWindowPicture},
};

// Puts each picture the manual names into the document, no wider than the
// text; false, with the reason, when one is unknown or cannot be taken.
bool addPictures(QTextDocument& manual)
{
    QSet<QString> used;
    QList<std::pair<QTextCursor, QTextImageFormat>> images;
    for (QTextBlock block = manual.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            QTextCursor cursor(&manual);
            cursor.setPosition(it.fragment().position());
            cursor.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
            images.append({cursor, image});
            used.insert(image.name());
        }
    for (const QString& name : std::as_const(used)) {
        const auto* picture = std::find_if(std::begin(kPictures), std::end(kPictures),
            [&](const auto& p) { return name == QLatin1String(p.name); });
        if (picture == std::end(kPictures)) {
            std::cerr << "the manual shows " << name.toStdString() << ", which brelkin-assets cannot take\n";
            return false;
        }
        Studio studio;
        const QImage image = picture->take(studio);
        if (image.isNull()) {
            std::cerr << "could not take " << name.toStdString() << "\n";
            return false;
        }
        manual.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    for (auto& [cursor, format] : images) {
        const QImage image = manual.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        const QSizeF size = image.deviceIndependentSize();
        const qreal shrink = std::min<qreal>(1, kTextWidth / size.width());
        format.setWidth(size.width() * shrink);
        format.setHeight(size.height() * shrink);
        cursor.setCharFormat(format);
    }
    return true;
}

// Code blocks keep their lines: a trade log line or the settings file shows
// as the file holds it, in a monospace face small enough for the page.
bool isCodeBlock(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines();
}

void setCodeBlocks(QTextDocument& manual)
{
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setPointSizeF(kCodePointSize);
    // One size for every block, small enough for the longest line to fit
    // the page, since a block never wraps.
    qreal widest = 0;
    for (QTextBlock block = manual.begin(); block.isValid(); block = block.next())
        if (isCodeBlock(block))
            widest = std::max(widest, QFontMetricsF(mono).horizontalAdvance(block.text()));
    const qreal room = kTextWidth - 8 - 16;
    if (widest > room)
        mono.setPointSizeF(kCodePointSize * room / widest);
    for (QTextBlock block = manual.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!isCodeBlock(block))
            continue;
        format.setNonBreakableLines(true);
        format.setBackground(QColor(242, 242, 242));
        format.setLeftMargin(8);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat text;
        text.setFont(mono);
        cursor.mergeCharFormat(text);
    }
}

// Tables with single rules and room in the cells.
void setTables(QTextDocument& manual)
{
    for (QTextFrame* frame : manual.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(false);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorder(0.5);
            format.setBorderBrush(QColor(128, 128, 128));
            format.setCellPadding(3);
            format.setCellSpacing(0);
            table->setFormat(format);
        }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: brelkin-assets MANUAL.md OUT.pdf\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication(app);

    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    QTextDocument manual;
    manual.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    manual.setMarkdown(QString::fromUtf8(source.readAll()));
    if (!addPictures(manual))
        return 1;
    setCodeBlocks(manual);
    setTables(manual);

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(QStringLiteral("Brelkin user manual"));
    pdf.setCreator(QStringLiteral("Brelkin"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // QTextDocument::print keeps 2 cm margins of its own.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    manual.print(&pdf);
    return 0;
}
