#include "text_fit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The font the widget was given, before any fitting.
const char* const kOwnFont = "fitOwnFont";

QString shownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->displayText();
    return QString();
}

bool fits(const QFont& font, const QString& text, int room)
{
    return QFontMetrics(font).horizontalAdvance(text) <= room;
}

// Narrower letters read better than smaller ones, so the font is first
// condensed down to 70 %, and only then made smaller.
QFont fittingFont(QFont font, const QString& text, int room)
{
    if (fits(font, text, room))
        return font;
    for (int stretch = 95; stretch >= 70; stretch -= 5) {
        font.setStretch(stretch);
        if (fits(font, text, room))
            return font;
    }
    const bool pixels = font.pixelSize() > 0;
    for (int size = pixels ? font.pixelSize() : font.pointSize(); size > 1;) {
        --size;
        if (pixels)
            font.setPixelSize(size);
        else
            font.setPointSize(size);
        if (fits(font, text, room))
            break;
    }
    return font;
}

} // namespace

int TextFitter::textRoom(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        // As QLineEdit lays out its line: the style's contents rectangle,
        // the text margins, two pixels each side and one for the caret.
        QStyleOptionFrame option;
        option.initFrom(field);
        option.rect = field->rect();
        option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
    }
    return widget->width();
}

void TextFitter::watch(QWidget* widget)
{
    widget->setProperty(kOwnFont, widget->font());
    widget->installEventFilter(this);
}

void TextFitter::fit(QWidget* widget)
{
    const QFont own = widget->property(kOwnFont).value<QFont>();
    const QFont font = fittingFont(own, shownText(widget), textRoom(widget));
    if (font == widget->font())
        return;
    fitting_ = true;
    widget->setFont(font);
    fitting_ = false;
}

bool TextFitter::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::FontChange && !fitting_)
        widget->setProperty(kOwnFont, widget->font());
    // Fitted just before the text is drawn, whoever wrote it.
    if (widget && event->type() == QEvent::Paint)
        fit(widget);
    return QObject::eventFilter(watched, event);
}
