/*
 * Starts the symbol editor detached, with the selection on its command line, and keeps a pidfd to
 * tell whether it still runs; while it does, later selections go over CopyDataChannel instead.
 * When a fresh editor does not answer yet, the newest selection waits in m_pending. m_retryTimer
 * offers it every RetryInterval until it is taken, the editor ends or the startup grace passes.
 * Failures found then go to onLateFailure.
 */
#include "ExternalSymbolEditor.h"

#include "app/CopyDataChannel.h"
#include "store/LittleEndian.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>


namespace canrx {

namespace {

QString NativeText(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

Result Failure(const QString& message)
{
    return Result::Failure(message.toStdString());
}

} // namespace

std::filesystem::path ExternalSymbolEditor::BesideProgram()
{
    return std::filesystem::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString())
         / ProgramName;
}

ExternalSymbolEditor::ExternalSymbolEditor(std::filesystem::path program, std::string profileBaseName,
                                           unsigned languageId, std::chrono::milliseconds startupGrace)
    : m_program(std::move(program)),
      m_profileBaseName(std::move(profileBaseName)),
      m_languageId(languageId),
      m_startupGrace(startupGrace)
{
    m_retryTimer.setInterval(RetryInterval);
    // The timer itself is the context, so the connection dies with this object.
    QObject::connect(&m_retryTimer, &QTimer::timeout, &m_retryTimer, [this] { Retry(); });
}

ExternalSymbolEditor::~ExternalSymbolEditor()
{
    // Only the descriptor is closed; the detached editor keeps running.
    ForgetEditor();
}

Result ExternalSymbolEditor::Edit(const SymbolEditorSelection& selection)
{
    if (IsEditorRunning())
        return PassToRunningEditor(selection);
    m_retryTimer.stop();
    ForgetEditor();
    return Start(selection);
}

void ExternalSymbolEditor::Retry()
{
    if (!IsEditorRunning()) {
        // Gone before it took the selection: a new editor gets it on its command line.
        m_retryTimer.stop();
        ForgetEditor();
        // A start made from Retry has no caller to return a failure to, so the failure goes to
        // onLateFailure when it is set.
        if (Result started = Start(m_pending); !started && onLateFailure)
            onLateFailure(started);
        return;
    }
    // m_pending is set only after its path passed EncodeSelection, so the dereference holds. Any
    // answer, 0 included, counts as taken.
    if (!CopyDataChannel::Deliver(ReceiverName(m_profileBaseName), SelectionDataCode, *EncodeSelection(m_pending))) {
        // Still within the grace since start: keep offering on the next tick.
        if (std::chrono::steady_clock::now() - m_startedAt < m_startupGrace)
            return;
        m_retryTimer.stop();
        if (onLateFailure)
            onLateFailure(NotTaken());
        return;
    }
    m_retryTimer.stop();
}

bool ExternalSymbolEditor::IsEditorRunning() const
{
    if (m_editorProcess < 0)
        return false;
    // The descriptor turns readable when the process has ended.
    pollfd ended{.fd = m_editorProcess, .events = POLLIN, .revents = 0};
    // poll with a zero timeout returns 0 while nothing is readable, that is while the editor runs;
    // an ended editor or a poll error gives false.
    return ::poll(&ended, 1, 0) == 0;
}

QStringList ExternalSymbolEditor::Arguments(const SymbolEditorSelection& selection) const
{
    // Example: language 1033, profile " Bench 1", message 5 and signal 7 give /LangId=1033,
    // /enable_ipc=Bench 1, /selected_msg_id=5, /selected_signal_id=7 and then the file.
    return {
        QStringLiteral("/LangId=%1").arg(m_languageId),
        QStringLiteral("/enable_ipc=%1").arg(QString::fromStdString(m_profileBaseName).trimmed()),
        QStringLiteral("/selected_msg_id=%1").arg(selection.messageKey),
        QStringLiteral("/selected_signal_id=%1").arg(selection.signalId),
        NativeText(selection.file),
    };
}

std::string ExternalSymbolEditor::ReceiverName(std::string_view profileBaseName)
{
    std::string name(profileBaseName);
    // Example: "Bench 1" becomes "Bench1".
    std::erase(name, ' ');
    return name;
}

std::optional<ExternalSymbolEditor::SelectionBlock> ExternalSymbolEditor::EncodeSelection(
    const SymbolEditorSelection& selection)
{
    const std::string& path = selection.file.native();
    // Using >= leaves room for the terminating zero, so a 259-byte path is the longest that fits;
    // the zeroed block pads the rest.
    if (path.size() >= SelectionPathSize)
        return std::nullopt;
    SelectionBlock block{};
    WriteFixedText(block, 0, SelectionPathSize, path);
    // The key goes at offset 260 and the signal id at 264, filling the 268-byte block.
    WriteU32(block, SelectionPathSize, selection.messageKey);
    WriteU32(block, SelectionPathSize + 4, selection.signalId);
    return block;
}

Result ExternalSymbolEditor::Start(const SymbolEditorSelection& selection)
{
    const QString program = NativeText(m_program);
    const QFileInfo info(program);
    // Checked first so that the message names the missing program rather than giving a bare
    // QProcess error.
    if (!info.isFile() || !info.isExecutable())
        return Failure(QCoreApplication::translate(
                           "ExternalSymbolEditor",
                           "The symbol editor Tessaly is not installed beside canrx (%1 is missing or not executable).")
                           .arg(program));

    QProcess process;
    process.setProgram(program);
    process.setArguments(Arguments(selection));
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return Failure(QCoreApplication::translate("ExternalSymbolEditor",
                                                   "The symbol editor Tessaly could not be started (%1): %2")
                           .arg(program, process.errorString()));
    // Called directly: this glibc's header declares pidfd_open without C linkage. Should
    // the editor be gone already, there is no descriptor and the next Edit starts it again.
    m_editorProcess = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    // The grace in PassToRunningEditor and Retry counts from here.
    m_startedAt = std::chrono::steady_clock::now();
    return Result::Success();
}

Result ExternalSymbolEditor::NotTaken()
{
    return Failure(QCoreApplication::translate("ExternalSymbolEditor",
                                               "The running symbol editor Tessaly did not take the selection. It "
                                               "may still be starting; please try again."));
}

Result ExternalSymbolEditor::PassToRunningEditor(const SymbolEditorSelection& selection)
{
    const auto block = EncodeSelection(selection);
    if (!block)
        return Failure(QCoreApplication::translate("ExternalSymbolEditor",
                                                   "The path of the symbol file is too long for the running symbol "
                                                   "editor Tessaly (at most %1 bytes):\n%2")
                           .arg(SelectionPathSize - 1)
                           .arg(NativeText(selection.file)));
    // While a retry runs, nothing is sent now; the timer carries m_pending.
    if (m_retryTimer.isActive()) {
        // The newest selection is what the user wants to see once the editor is up.
        m_pending = selection;
        return Result::Success();
    }
    if (CopyDataChannel::Deliver(ReceiverName(m_profileBaseName), SelectionDataCode, *block))
        return Result::Success();
    // An editor past its grace that still takes nothing is reported at once rather than retried.
    if (std::chrono::steady_clock::now() - m_startedAt >= m_startupGrace)
        return NotTaken();
    m_pending = selection;
    m_retryTimer.start();
    return Result::Success();
}

void ExternalSymbolEditor::ForgetEditor()
{
    if (m_editorProcess >= 0)
        ::close(m_editorProcess);
    // Reset so that IsEditorRunning reports false and a second call closes nothing.
    m_editorProcess = -1;
}

} // namespace canrx
