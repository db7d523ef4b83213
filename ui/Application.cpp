#include "Application.h"

#include "app/ExternalSymbolEditor.h"
#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "platform/StringTable.h"
#include "document/Document.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "ui/AbandonedJournalOffer.h"
#include "ui/FileCommands.h"
#include "ui/MainWindow.h"
#include "ui/RecentFiles.h"
#include "ui/SymbolFilePanel.h"
#include "ui/WindowDocument.h"

#include <QFileDialog>

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace canrx {

Application::Application(MainAppLink& model, std::unique_ptr<SettingsStore> settings, MessageBoxes* boxes)
    : m_model(model), m_settings(std::move(settings)), m_boxes(boxes ? boxes : &m_qtBoxes)
{
}

std::filesystem::path Application::JournalFolder()
{
    return ProgramDataFolder() / "Journals";
}

void Application::OfferAbandonedJournals(const std::filesystem::path& root)
{
    canrx::OfferAbandonedJournals(
        root, *m_boxes,
        [this](const TimeStamp& time) { return QString::fromStdString(AbsoluteTimeText(time, m_locale, m_timeZone)); },
        m_document->Doc().Store().TelegramLimit(), [this](const std::vector<RxTelegram>& records) {
            m_document->Doc().ImportRecords(records, canrx::Document::ImportStart::FromCommand);
            m_frame->SetDocument(m_document.get());
            // The link is not up yet to tell the window: take them now, and into this
            // window's own journal with them.
            m_frame->DrainReceiveQueue();
        });
}

Application::~Application()
{
    ExitInstance();
}

bool Application::InitInstance(const std::vector<std::string>& arguments)
{
    // Without "/LangId=" the desktop's language stands, as far as the program has it.
    auto state = ReadStartup(arguments, DesktopLanguage());
    if (!state)
        return false;
    m_state = std::move(*state);
    SpeakLanguage(m_state.language, m_catalogues);
    QApplication::setApplicationName(QString::fromStdString(m_state.applicationName));
    QApplication::setApplicationDisplayName(QString::fromUtf8(DefaultApplicationName.data(),
                                                              qsizetype(DefaultApplicationName.size())));
    if (!m_settings)
        m_settings = std::make_unique<QSettingsStore>(m_state.applicationName);

    m_model.SetPort(m_state.options.port);
    m_model.SetStation(m_state.options.station);
    m_model.SetVersionGuid(m_state.options.versionGuid);

    const StartupKeys keys = ReadStartupKeys(*m_settings, m_state.section, ProgramDataFolder());

    const QScreen* screen = QApplication::primaryScreen();
    const int ppi = screen ? int(screen->logicalDotsPerInchX()) : 96;
    // Without a main application the window receives nothing, so it keeps no journal:
    // what it shows is on disk already.
    const bool withMain = m_state.options.mainApplication;
    // The symbol-file panel of the window chooses and loads the symbol file itself.
    m_frame = std::make_unique<MainWindow>(WindowContext{*m_settings, m_state.section, m_model, *m_boxes,
                                                         IsDebugModeOn(QDir::currentPath().toStdString()), ppi,
                                                         withMain ? JournalFolder() : std::filesystem::path(),
                                                         keys.symbolFilesDir});

    // Imported records reach the window through the link's queue, also before the link
    // starts and in a window that never starts it.
    m_model.SetWindow(m_frame.get());

    StoreEnvironment environment{m_locale, m_timeZone, m_colours};
    MainWindow* frame = m_frame.get();
    m_document = std::make_unique<WindowDocument>(frame->MakeDocumentEnvironment(environment), *m_boxes,
                                                  [this, frame] { return AskDocumentSavePath(frame, *m_document); });
    m_qtBoxes.SetParent(m_frame.get());
    // A theme named on the command line is for this window only: the one kept stays.
    m_themeGiven = m_state.options.theme ? ThemeCodeOf(*m_state.options.theme) : std::nullopt;
    m_frame->InstallTheme(m_themeGiven ? *m_themeGiven
                                       : uint32_t(m_settings->GetInt(m_state.section, KeyTheme,
                                                                     int(FallbackThemeCode(DesktopIsThemed(), DesktopPrefersDark())))));
    m_frame->SetSymbolEditor(std::make_unique<ExternalSymbolEditor>(ExternalSymbolEditor::BesideProgram(),
                                                                     m_state.profileBaseName, m_state.language));
    m_frame->SetDocument(m_document.get());

    if (!withMain)
        m_frame->ViewWithoutMainApplication();

    // The start document: the first one named on the command line, else the most recent
    // one when asked for and still there, else a new one.
    const std::vector<std::string> files = StartFiles(m_state.options);
    std::string start = files.empty() ? std::string() : files.front();
    const std::vector<std::string> recentFiles = RecentFiles(*m_settings, m_state.section).Files();
    const std::string recent = recentFiles.empty() ? std::string() : recentFiles.front();
    std::error_code ignored;  // a recent file that cannot be looked at is as good as gone
    if (start.empty() && keys.openRecentFile && !recent.empty() && std::filesystem::is_regular_file(recent, ignored))
        start = recent;
    if (!start.empty()) {
        const Result opened = m_document->OpenDocument(start);
        if (!opened) {
            if (!opened.Message().empty())
                m_boxes->Show(opened.Message(), MessageIcon::Warning, MessageButtons::Ok);
            return false;
        }
        m_frame->SetDocument(m_document.get());
    } else {
        m_document->NewDocument();
    }
    if (files.size() > 1)
        AddStartFiles({files.begin() + 1, files.end()});

    // Recovered journals and the first telegrams decode as they are added, so the symbol
    // file is in before either; the window is not shown yet, so nobody waits on it.
    m_frame->SymbolPanel().WaitForLoad();
    // A log named at start is imported once this returns and would replace what the offer
    // brought back: the journals then wait for the next window.
    const bool importsFollow = (!start.empty() && !IsDocumentFile(start)) || files.size() > 1;
    if (!importsFollow)
        OfferAbandonedJournals(JournalFolder());
    if (withMain) {
        m_model.StartLink(m_frame.get());
        m_linkStarted = true;
    }
    m_frame->show();
    return true;
}

void Application::AddStartFiles(const std::vector<std::string>& files)
{
    // After the first file's own import, which its open has queued.
    MainWindow* frame = m_frame.get();
    QMetaObject::invokeMethod(
        frame,
        [frame, files, boxes = m_boxes] {
            for (const std::string& path : files) {
                if (IsDocumentFile(path)) {
                    const QString text = QCoreApplication::translate(
                        "MainWindow", "%1 was not opened: a document can only be the first file.");
                    boxes->Show(text.arg(QString::fromStdString(path)).toStdString(), MessageIcon::Warning,
                                MessageButtons::Ok);
                    continue;
                }
                frame->Import(path, ImportStart::IntoCurrent);
            }
        },
        Qt::QueuedConnection);
}

void Application::ExitInstance()
{
    if (m_linkStarted) {
        m_model.StopLink();
        m_linkStarted = false;
    }
    m_model.SetWindow(nullptr);
    m_model.SetDocument(nullptr);
    if (m_frame && m_settings && m_frame->CurrentThemeCode() != m_themeGiven)
        m_settings->SetInt(m_state.section, KeyTheme, int(m_frame->CurrentThemeCode()));
    m_frame.reset();
    m_document.reset();
    if (auto* qt = dynamic_cast<QSettingsStore*>(m_settings.get()))
        qt->Sync();
}

} // namespace canrx
