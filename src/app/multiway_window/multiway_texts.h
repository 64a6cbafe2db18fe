#pragma once

#include <QString>

#include <string>

class QLabel;

// The small helpers the multi-way window's files share.
inline QString qs(const std::string& text) { return QString::fromStdString(text); }
inline std::string ss(const QString& text) { return text.toStdString(); }

// A label's text in red, or in the window's colour.
void setRed(QLabel* label, bool red);
