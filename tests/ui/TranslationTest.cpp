#include "app/StringTable.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

TEST(Translation, TheGermanCatalogueShipsBesideTheProgram)
{
    uitest::UiApp();
    QTranslator translator;
    ASSERT_TRUE(CDUVUvarizoZe::LoadGermanCatalogue(translator));
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(LoadString(IDS_NO_CONNECTION), QStringLiteral("Es konnte keine Verbindung zur Hauptanwendung hergestellt "
                                                            "werden. Bitte prüfen Sie, ob sie läuft."));
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "Ready"), QStringLiteral("Bereit"));
    EXPECT_EQ(QCoreApplication::translate("CDUVUvarizoZeViewCAN", "Time stamp (absolute)"),
              QStringLiteral("Zeitstempel (absolut)"));
    EXPECT_EQ(QCoreApplication::translate("CDUVUvarizoZeViewCAN", "CAN controller started"),
              QStringLiteral("CAN-Controller gestartet"));
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "Ready"), QStringLiteral("Ready"));
}

} // namespace
} // namespace canrx
