#include "Application.h"

#include "app/Profile.h"
#include "app/ProgramFolders.h"
#include "app/StringTable.h"
#include "link/ClientModel.h"
#include "store/MessageListe.h"
#include "symbols/CANdbDecoder.h"
#include "ui/MainFrame.h"
#include "ui/MemoryDocument.h"
#include "ui/SymbolFileChoice.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace canrx {

CDUVUvarizoZe::CDUVUvarizoZe(CProtMonClientRxModell& model, std::unique_ptr<SettingsStore> settings, MessageBoxes* boxes)
    : m_model(model), m_settings(std::move(settings)), m_boxes(boxes ? boxes : &m_qtBoxes)
{
}

CDUVUvarizoZe::~CDUVUvarizoZe()
{
    ExitInstance();
}

bool CDUVUvarizoZe::InitInstance(const std::vector<std::string>& arguments)
{
    auto state = ReadStartup(arguments, LanguageGerman);
    if (!state)
        return false;
    m_state = std::move(*state);
    QApplication::setApplicationName(QString::fromStdString(m_state.applicationName));
    QApplication::setApplicationDisplayName(QString::fromUtf8(DefaultApplicationName.data(),
                                                              qsizetype(DefaultApplicationName.size())));
    if (!m_settings)
        m_settings = std::make_unique<QSettingsStore>(m_state.applicationName);

    m_model.SetPort(m_state.options.port);
    m_model.SetStation(m_state.options.station);
    m_model.SetVersionGuid(m_state.options.versionGuid);
    m_model.SetMessageBoxes(m_boxes);

    const StartupKeys keys = ReadStartupKeys(*m_settings, m_state.section, ProgramDataFolder());

    StoreEnvironment environment{*m_settings, m_state.section, m_locale, m_timeZone, m_colours};
    m_document = std::make_unique<MemoryDocument>(environment, m_boxes);
    SymbolFileSideData sideData;
    const SymbolLoadResult symbols =
        LoadStartSymbolFile(*m_settings, m_state.section, keys.symbolFilesDir, m_document->Symbols(), sideData);

    const QScreen* screen = QApplication::primaryScreen();
    const int ppi = screen ? int(screen->logicalDotsPerInchX()) : 96;
    m_frame = std::make_unique<CMainFrame>(FrameContext{*m_settings, m_state.section, m_model, *m_boxes,
                                                        IsDebugModeOn(QDir::currentPath().toStdString()), ppi});
    m_qtBoxes.SetParent(m_frame.get());
    m_frame->InstallTheme(uint32_t(m_settings->GetInt(m_state.section, KeyTheme, int(DefaultThemeCode))));
    m_frame->SetDocument(m_document.get());
    if (!symbols.ok)
        m_boxes->Show(LoadString(IDS_SYMBOL_READ_FAILED).toStdString() + "\n" + symbols.file.string() + ": "
                          + symbols.error,
                      MessageIcon::Warning, MessageButtons::Ok);

    // The start document: the one named on the command line, else a new one (or the
    // most recent, once documents have files).
    if (!m_state.options.docPath.empty()) {
        const DocumentResult opened = m_document->OpenDocument(m_state.options.docPath);
        if (!opened.ok) {
            if (!opened.message.empty())
                m_boxes->Show(opened.message, MessageIcon::Stop, MessageButtons::Ok);
            return false;
        }
        m_frame->SetDocument(m_document.get());
    } else {
        m_document->NewDocument();
    }

    if (!m_model.StartLink(m_frame.get()))
        return false;
    m_linkStarted = true;
    m_frame->show();
    return true;
}

void CDUVUvarizoZe::ExitInstance()
{
    if (m_linkStarted) {
        m_model.StopLink();
        m_linkStarted = false;
    }
    m_model.SetMainFrame(nullptr);
    m_model.SetDocument(nullptr);
    m_model.SetMessageBoxes(nullptr);
    if (m_frame && m_settings)
        m_settings->SetInt(m_state.section, KeyTheme, int(m_frame->CurrentThemeCode()));
    m_frame.reset();
    m_document.reset();
    if (auto* qt = dynamic_cast<QSettingsStore*>(m_settings.get()))
        qt->Sync();
}

} // namespace canrx
