/*
 * Checks the German translation three ways. The first test runs lupdate over the source folders
 * and requires every extracted text to have a finished entry, under the same context, in the
 * program's German catalogue. The second switches the running program to German and back, checking
 * program texts, the toolkit's standard buttons and the OBD names the core builds. The third asks
 * a German translator for every column text of both list modes. ReadCatalogue turns a Qt Linguist
 * .ts file into a map keyed by context and source, and the first test uses it for both catalogues.
 */
#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "platform/StringTable.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "protocols/ObdServices.h"
#include "symbols/DbcToSymx.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/ListColumns.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <map>

namespace canrx {
namespace {

// (context, source) -> translation, and whether it is finished, for every message of a catalogue.
struct CatalogueText {
    QString translation;
    bool finished = false;
};
using Catalogue = std::map<std::pair<QString, QString>, CatalogueText>;

// Walks the XML once, remembering the last context name and source text seen, so each translation
// is filed under the pair that precedes it. A repeated (context, source) pair keeps only its last
// translation. Open and parse failures are recorded without stopping the test.
Catalogue ReadCatalogue(const QString& path)
{
    Catalogue catalogue;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // Linguist marks unfinished, obsolete and vanished entries with a type attribute;
            // finished ones carry none.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            CatalogueText& text = catalogue[{context, source}];
            text.translation = xml.readElementText();
            // An empty text counts as unfinished even without a type, so a blank German entry
            // fails the check.
            text.finished = type.isEmpty() && !text.translation.isEmpty();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return catalogue;
}

// Every text the program marks for translation, wherever it sits (the window's own code and
// the core texts it shows), has a finished German translation under the same context.
TEST(Translation, EveryTranslatableTextOfTheSourcesHasAFinishedGermanText)
{
    uitest::UiApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = QStringLiteral(CANRX_SOURCE_DIR);
    const QString scanned = folder.filePath(QStringLiteral("scanned.ts"));
    // The alias option makes lupdate treat CANRX_TRANSLATABLE like QT_TRANSLATE_NOOP and
    // Translated like translate, so texts marked through the program's own macro and helper are
    // extracted too.
    QStringList arguments = {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                             QStringLiteral("none"), QStringLiteral("-I"), source, QStringLiteral("-tr-function-alias"),
                             QStringLiteral("QT_TRANSLATE_NOOP+=CANRX_TRANSLATABLE,translate+=Translated")};
    for (const char* part : {"ui", "controls", "app", "store", "document", "symbols", "platform", "protocols", "analysis", "cli"})
        arguments << source + QLatin1Char('/') + QLatin1String(part);
    arguments << QStringLiteral("-ts") << scanned;
    QProcess lupdate;
    lupdate.start(QStringLiteral(CANRX_LUPDATE), arguments);
    // Allows the scan two minutes; a timeout or a non-zero exit stops the test with lupdate's
    // error output.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const Catalogue found = ReadCatalogue(scanned);
    const Catalogue german = ReadCatalogue(source + QStringLiteral("/translations/canrx_de.ts"));
    // A floor of 250 texts catches a scan that finds too little, which would make the comparison
    // pass on almost nothing.
    ASSERT_GT(found.size(), 250u) << "lupdate no longer sees the texts the window marks";
    QStringList missing;
    for (const auto& [key, text] : found) {
        const auto translated = german.find(key);
        // Missing means absent from the German catalogue or present but unfinished; it is listed
        // as "context: source".
        if (translated == german.end() || !translated->second.finished)
            missing << key.first + QStringLiteral(": ") + key.second;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " texts without a German text:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// German comes from the program's catalogue beside it and, for the standard buttons of
// message boxes and dialogs, from the toolkit's; both leave when the program stops speaking it.
TEST(Translation, GermanComesFromTheProgramsAndTheToolkitsCatalogues)
{
    uitest::UiApp();
    {
        // The catalogues stay installed only while this object lives, and the English checks after
        // the block rely on its destruction.
        LanguageCatalogues catalogues;
        ASSERT_TRUE(SpeakLanguage(LanguageGerman, catalogues));
        EXPECT_EQ(LoadString(IDS_NO_CONNECTION),
                  QStringLiteral("Es konnte keine Verbindung zur Hauptanwendung hergestellt "
                                 "werden. Bitte prüfen Sie, ob sie läuft."));
        EXPECT_EQ(QCoreApplication::translate("MainWindow", "Ready"), QStringLiteral("Bereit"));
        EXPECT_EQ(QCoreApplication::translate("TelegramListView", "Time stamp (absolute)"),
                  QStringLiteral("Zeitstempel (absolut)"));
        EXPECT_EQ(QCoreApplication::translate("TelegramListView", "CAN controller started"),
                  QStringLiteral("CAN-Controller gestartet"));
        const QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Ja"));
        EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Nein"));
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        // The core's names of what it reads, as the Messages view shows them.
        TransportMessage answer;
        // A mode 01 answer for PID 0C: (0x1A·256 + 0xF8) / 4 = 6904 / 4 = 1726 rpm, as the decoded
        // text expects.
        answer.payload = {0x41, 0x0C, 0x1A, 0xF8};
        ASSERT_TRUE(NameObd(answer));
        EXPECT_EQ(answer.name, "Aktuelle Daten anzeigen (Antwort)");
        EXPECT_EQ(answer.decoded, "PID 0C Motordrehzahl = 1726.00 rpm");
    }
    // Outside the block the same lookups come back in English.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "Ready"), QStringLiteral("Ready"));
    TransportMessage answer;
    answer.payload = {0x41, 0x0C, 0x1A, 0xF8};
    ASSERT_TRUE(NameObd(answer));
    EXPECT_EQ(answer.name, "Show current data response");
    const QDialogButtonBox buttons(QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Yes"));
}

TEST(Translation, EveryColumnTextOfTheListsHasAGermanText)
{
    uitest::UiApp();
    QTranslator translator;
    // The translator is queried directly and never installed, so only the catalogue's own entries
    // count.
    ASSERT_TRUE(LoadGermanCatalogue(translator));
    QStringList missing;
    // Both modes have their own column lists; each column's six texts are checked, null ones
    // skipped, and any lookup returning empty is listed.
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
