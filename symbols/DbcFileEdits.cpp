/*
 * Carries signals found in a recording, and the identifiers seen there, into DBC files. A found
 * signal is copied field by field into the DBC model's signal type, which serves both for printing
 * its definition line and for adding it to a file. For an addition the file is loaded through the
 * DBC document, edited by the DBC editor, saved to text and written back whole with ReplaceFile. A
 * missing file loads as an empty document, so the first added signal creates the file. The
 * skeleton writer builds its model from scratch instead of loading anything.
 */
#include "symbols/DbcFileEdits.h"

#include "platform/FileIo.h"
#include "symbols/DbcEditor.h"
#include "symbols/DbcStatementText.h"
#include "symbols/FoundSignalModel.h"
#include "symbols/SymbolRecords.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace canrx {

dbc::DbcSignal DbcSignalOf(const FoundSignal& found)
{
    dbc::DbcSignal signal;
    signal.name = found.name;
    signal.startBit = found.startBit;
    signal.length = found.length;
    signal.motorola = found.motorola;
    signal.isSigned = found.isSigned;
    signal.factor = found.factor;
    signal.offset = found.offset;
    signal.minimum = found.minimum;
    signal.maximum = found.maximum;
    signal.unit = found.unit;
    return signal;
}

Result LoadDbcFile(const std::filesystem::path& file, dbc::DbcDocument& document)
{
    // Resets the document to an empty model first, so a missing file leaves an empty document
    // rather than whatever the caller passed in.
    document = dbc::DbcDocument::FromModel({});
    std::error_code ignored;
    // An absent file, or one whose existence cannot be checked, is not an error: the document
    // stays empty, and saving later creates the file.
    if (!std::filesystem::exists(file, ignored))
        return Result::Success();
    const WholeFile read = ReadWholeFile(file);
    if (!read.result)
        return read.result;
    dbc::Warnings warnings;
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    // A load failure is returned with the file's name in front of the loader's message.
    if (Result loaded = dbc::DbcDocument::Load(text, document, warnings); !loaded)
        return Result::Failure(file.filename().string() + ": " + loaded.Message());
    return Result::Success();
}

std::string FoundSignalLine(const FoundSignal& signal)
{
    return dbc::SignalStatement(DbcSignalOf(signal));
}

Result AddFoundSignal(const std::filesystem::path& file, uint32_t messageKey, const std::string& messageName,
                      const FoundSignal& found)
{
    dbc::DbcDocument document = dbc::DbcDocument::FromModel({});
    if (Result loaded = LoadDbcFile(file, document); !loaded)
        return loaded;
    const dbc::DbcSignal signal = DbcSignalOf(found);
    const std::vector<unsigned> bits = dbc::SignalBits(signal);
    dbc::DbcMessage newMessage;
    newMessage.name = messageName;
    // Bytes needed are the highest bit used divided by 8, plus one, but never fewer than 8: bits
    // up to 70 give 70 / 8 + 1 = 9 bytes, while bits up to 20 give 8.
    newMessage.size = std::max<uint64_t>(8, bits.empty() ? 0 : *std::max_element(bits.begin(), bits.end()) / 8 + 1);
    dbc::DbcEditor editor(std::move(document));
    // The message template is used only when the file lacks the key; a refusal returns before
    // anything is saved, so the file on disk stays unchanged.
    if (Result added = editor.SetSignal(messageKey, std::nullopt, signal, &newMessage); !added)
        return added;
    std::string bytes;
    if (Result saved = editor.Document().Save(bytes); !saved)
        return saved;
    return ReplaceFile(file, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

Result WriteRecordingSkeleton(const std::filesystem::path& file, const std::vector<SeenMessage>& seen)
{
    dbc::DbcModel model;
    for (const SeenMessage& message : seen) {
        const bool extended = (message.key & ExtendedKeyFlag) != 0;
        char name[24];
        // Extended identifiers print as 8 hex digits and standard ones as 3, so key 0x321 gives
        // "Msg_321"; the name holds only the bits kept by IdentifierMask, and 24 chars hold either
        // form.
        std::snprintf(name, sizeof name, extended ? "Msg_%08X" : "Msg_%03X", message.key & IdentifierMask);
        dbc::DbcMessage dbcMessage;
        // The id keeps the full key, extended flag included, unlike the name.
        dbcMessage.id = message.key;
        dbcMessage.name = name;
        // Data lengths above 64 bytes are clamped to 64.
        dbcMessage.size = std::min(message.dataBytes, 64u);
        dbcMessage.cycleTime = message.cycleMs;
        model.messages.push_back(std::move(dbcMessage));
    }
    std::string bytes;
    if (Result saved = dbc::DbcDocument::FromModel(model).Save(bytes); !saved)
        return saved;
    return ReplaceFile(file, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace canrx
