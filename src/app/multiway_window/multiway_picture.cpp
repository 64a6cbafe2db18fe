#include "multiway_picture.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <sstream>

#include "multiway_search.h"
#include "multiway_window.h"
#include "recording_desktop.h"

namespace {

void typeInto(MultiwayWindow& window, const char* name, const char* text)
{
    auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    field->selectAll();
    field->insert(QString::fromLatin1(text));
    // On paper a long name shows from its start.
    field->setCursorPosition(0);
}

QPixmap contentOf(MultiwayWindow& window)
{
    // A picture on paper has no use for a text cursor.
    if (QWidget* focus = window.focusWidget())
        focus->clearFocus();
    // All of it, whatever part a small screen would scroll.
    return window.findChild<QWidget*>(QStringLiteral("MW_Content"))->grab();
}

} // namespace

QPixmap multiwayWindowPicture()
{
    std::ostringstream ignored;
    RecordingDesktop desktop(&ignored);
    // No settings file: the window starts as a new user sees it.
    MultiwayWindow window(desktop, QString(), [](const QString&, const QString&) {});
    auto type = [&window](const char* name, const char* text) { typeInto(window, name, text); };
    type("MW_Investment", "1000");
    type("MW_Text1", "Home");
    type("MW_Odds1", "2.60");
    type("MW_Text2", "Draw");
    type("MW_Odds2", "3.60");
    type("MW_Comm2", "5");
    type("MW_Text3", "Away");
    type("MW_Odds3", "3.40");
    window.findChild<QAbstractButton*>(QStringLiteral("MW_Best"))->click();
    // The searches answer off the GUI thread.
    MultiwaySearches::waitUntilSettled();
    return contentOf(window);
}

QPixmap multiwayMatchedBetPicture()
{
    std::ostringstream ignored;
    RecordingDesktop desktop(&ignored);
    MultiwayWindow window(desktop, QString(), [](const QString&, const QString&) {});
    window.removeRow();
    typeInto(window, "MW_Text1", "Arsenal");
    typeInto(window, "MW_Odds1", "3.0");
    typeInto(window, "MW_Stake1", "10");
    window.findChild<QAbstractButton*>(QStringLiteral("MW_Fixed1"))->click();
    typeInto(window, "MW_Text2", "Arsenal (exchange)");
    typeInto(window, "MW_On2", "Arsenal");
    typeInto(window, "MW_Odds2", "3.1");
    typeInto(window, "MW_Comm2", "2");
    window.findChild<QAbstractButton*>(QStringLiteral("MW_Lay2"))->click();
    // The searches answer off the GUI thread.
    MultiwaySearches::waitUntilSettled();
    return contentOf(window);
}

QPixmap multiwayLinesPicture()
{
    std::ostringstream ignored;
    RecordingDesktop desktop(&ignored);
    MultiwayWindow window(desktop, QString(), [](const QString&, const QString&) {});
    window.removeRow();
    typeInto(window, "MW_Investment", "1000");
    typeInto(window, "MW_Text1", "Bookmaker A");
    typeInto(window, "MW_On1", "home -0.75");
    typeInto(window, "MW_Odds1", "2.20");
    typeInto(window, "MW_Text2", "Bookmaker B");
    typeInto(window, "MW_On2", "away +0.75");
    typeInto(window, "MW_Odds2", "1.95");
    // The searches answer off the GUI thread.
    MultiwaySearches::waitUntilSettled();
    return contentOf(window);
}
