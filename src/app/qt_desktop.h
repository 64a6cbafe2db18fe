#pragma once

#include "desktop.h"

// The real desktop: Qt message boxes and QDesktopServices.
class QtDesktop : public Desktop {
public:
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool editLogEntry(QString& title, QString& note) override;
    bool openDocument(const QString& path) override;
    bool startEditor(const QString& path) override;
    QDateTime now() const override;
};
