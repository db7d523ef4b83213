#pragma once
// Application: the application object of the receive window. Start-up reads the
// command line, fixes the settings section, chooses the look, creates the document and
// the window, loads the symbol file, opens the start files and starts the link - or,
// started without a main application, makes the window a viewer of files that never
// connects; the exit takes the link down and saves the look.

#include "app/ProgramFolders.h"
#include "app/Startup.h"
#include "platform/Locale.h"
#include "platform/QtPlatform.h"
#include "ui/QtMessageBoxes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

class MainWindow;
class MainAppLink;
class WindowDocument;
class SettingsStore;

class Application {
public:
    static constexpr const char* KeyTheme = "DUVUvarizoZeThemeCode";

    // settings: null for the user's own settings of the application name.
    explicit Application(MainAppLink& model, std::unique_ptr<SettingsStore> settings = nullptr,
                           MessageBoxes* boxes = nullptr);
    ~Application();

    // False when the window must not start (a required command-line field is missing, the
    // start document cannot be opened or the link cannot start).
    bool InitInstance(const std::vector<std::string>& arguments);
    void ExitInstance();

    MainWindow* Window() const { return m_frame.get(); }

    // The receive journals below the program's data folder.
    static std::filesystem::path JournalFolder();

private:
    // Offers the journals of windows that ended without saving; a yes opens them.
    void OfferAbandonedJournals(const std::filesystem::path& root);
    // The files named after the first one on the command line: logs are added to the
    // document, a further document is refused with a message.
    void AddStartFiles(const std::vector<std::string>& files);

    MainAppLink& m_model;
    std::unique_ptr<SettingsStore> m_settings;
    QtMessageBoxes m_qtBoxes;
    MessageBoxes* m_boxes;
    SystemLocaleFormat m_locale;
    SystemTimeZone m_timeZone;
    PaletteSystemColours m_colours;
    StartupState m_state;
    std::unique_ptr<WindowDocument> m_document;
    std::unique_ptr<MainWindow> m_frame;
    bool m_linkStarted = false;
    std::optional<uint32_t> m_themeGiven;  // "--theme=": shown, never kept
    LanguageCatalogues m_catalogues;
};

} // namespace canrx
