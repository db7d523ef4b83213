#pragma once
// The symbol editor Tessaly, a program of its own installed beside canrx. The first Edit
// starts it on the selection; while that editor runs, a later selection travels to it over
// the copy-data channel instead of starting a second editor. The editor outlives the
// window that started it, as a program the user works in should.

#include "app/SymbolEditor.h"

#include <QStringList>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace canrx {

class ExternalSymbolEditor final : public SymbolEditor {
public:
    static constexpr std::string_view ProgramName = "Tessaly";
    // The selection block: the file's path (zero-terminated, rest zero), message key u32,
    // signal id u32. The path is the file name's bytes as the system keeps them (UTF-8).
    static constexpr uint32_t SelectionDataCode = 0xA0000001;
    static constexpr std::size_t SelectionPathSize = 260;
    static constexpr std::size_t SelectionBlockSize = SelectionPathSize + 8;
    using SelectionBlock = std::array<uint8_t, SelectionBlockSize>;

    // The editor in the folder of the running program.
    static std::filesystem::path BesideProgram();

    // How long after its start a running editor that takes no selection is waited for,
    // and how often the selection is offered meanwhile.
    static constexpr std::chrono::milliseconds DefaultStartupGrace{4000};
    static constexpr std::chrono::milliseconds RetryInterval{100};

    // program: the editor's executable; profileBaseName: this window's, it names the
    // editor's channel; languageId: 1031 or 1033, the language the window runs in.
    ExternalSymbolEditor(std::filesystem::path program, std::string profileBaseName, unsigned languageId,
                         std::chrono::milliseconds startupGrace = DefaultStartupGrace);
    ~ExternalSymbolEditor() override;
    ExternalSymbolEditor(const ExternalSymbolEditor&) = delete;
    ExternalSymbolEditor& operator=(const ExternalSymbolEditor&) = delete;

    Result Edit(const SymbolEditorSelection& selection) override;

    // Whether the editor this object started last still runs.
    bool IsEditorRunning() const;
    // Whether a selection waits for the editor to take it.
    bool IsRetrying() const { return m_retryTimer.isActive(); }

    // The editor's command line after the program: language, channel name, message key
    // and signal id in decimal, and the file.
    QStringList Arguments(const SymbolEditorSelection& selection) const;
    // The name the editor receives selections under: the profile base name without any blank.
    static std::string ReceiverName(std::string_view profileBaseName);
    // Nothing when the path with its terminator does not fit the block.
    static std::optional<SelectionBlock> EncodeSelection(const SymbolEditorSelection& selection);

private:
    Result Start(const SymbolEditorSelection& selection);
    Result PassToRunningEditor(const SymbolEditorSelection& selection);
    void Retry();
    void ForgetEditor();
    static Result NotTaken();

    std::filesystem::path m_program;
    std::string m_profileBaseName;
    unsigned m_languageId;
    // The editor runs detached, so that closing the window neither ends it nor waits for
    // it; this process descriptor of the editor started last (-1: none) tells when it ends.
    int m_editorProcess = -1;
    std::chrono::milliseconds m_startupGrace;
    std::chrono::steady_clock::time_point m_startedAt;
    // The newest selection the starting editor has not taken yet.
    SymbolEditorSelection m_pending;
    QTimer m_retryTimer;
};

} // namespace canrx
