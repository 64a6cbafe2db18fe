#pragma once

#include "filter_edit.h"

// An edit field of the multi-way window: a typed "," is taken as the
// point, a pasted number loses its grouping commas (a pasted price keeps
// its decimal comma, as an odds line does), and a stake field
// copies its bare amount ("402.10", no "$"), which a bet slip takes.
class MultiwayEdit : public FilterEdit {
    Q_OBJECT
public:
    enum class Kind { Text, Odds, Number, Stake };
    explicit MultiwayEdit(QWidget* parent = nullptr);
    void setKind(Kind kind) { kind_ = kind; }
    // Hong Kong, Malay and Indonesian prices: a pasted comma is always the
    // decimal comma, so it is left for the reading.
    void setCommaIsDecimal(bool decimal) { commaIsDecimal_ = decimal; }

    // The text without "$" and blanks: what a copy puts on the clipboard.
    static QString bareAmount(const QString& text);
    void copyBareAmount();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void normalisePastedNumber();

    Kind kind_ = Kind::Text;
    bool commaIsDecimal_ = false;
};

// The text as one line: each control character (line breaks, tabs) a
// blank, so that a description stays one line of the trade log.
QString asOneLine(QString text);

// The clipboard keys the window's fields let through their key filters:
// Ctrl+A, C, V, X, Y and Z.
bool isClipboardControl(QChar key);
