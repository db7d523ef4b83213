#include "app/StringTable.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/Application.h"
#include "ui/ListColumns.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(Translation, TheGermanCatalogueShipsBesideTheProgram)
{
    uitest::UiApp();
    QTranslator translator;
    ASSERT_TRUE(Application::LoadGermanCatalogue(translator));
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(LoadString(IDS_NO_CONNECTION), QStringLiteral("Es konnte keine Verbindung zur Hauptanwendung hergestellt "
                                                            "werden. Bitte prüfen Sie, ob sie läuft."));
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "Ready"), QStringLiteral("Bereit"));
    EXPECT_EQ(QCoreApplication::translate("TelegramListView", "Time stamp (absolute)"),
              QStringLiteral("Zeitstempel (absolut)"));
    EXPECT_EQ(QCoreApplication::translate("TelegramListView", "CAN controller started"),
              QStringLiteral("CAN-Controller gestartet"));
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "Ready"), QStringLiteral("Ready"));
}

TEST(Translation, EveryColumnTextOfTheListsHasAGermanText)
{
    uitest::UiApp();
    QTranslator translator;
    ASSERT_TRUE(Application::LoadGermanCatalogue(translator));
    QStringList missing;
    for (const ViewMode mode : {ViewMode::Scroll, ViewMode::Overwrite})
        for (const ListColumn& column : ListColumns(mode)) {
            const ColumnKind& kind = column.kind;
            for (const char* text : {kind.menuText, kind.heading, kind.switchedHeading, kind.decodedHeading, kind.tip,
                                     kind.switchedTip})
                if (text && translator.translate(ListTextContext, text).isEmpty())
                    missing << QString::fromUtf8(text);
        }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
} // namespace canrx
