#pragma once
// Shared pieces of the signal export tests: symbol files from DBC text, telegrams in a
// line, and an export of them run through the writer the test opened.

#include "document/SignalExport.h"
#include "platform/Locale.h"
#include "store/ListEntry.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace canrx::test {

// Symbol files from DBC texts, each for every channel.
inline SymbolDatabaseSet DatabasesFromDbc(const std::vector<std::string>& texts)
{
    static const FixedLocaleFormat locale('.');
    std::vector<SymbolDatabaseLayer> layers;
    for (const std::string& text : texts) {
        SymbolDatabaseLayer layer;
        layer.database = std::make_shared<SymbolDatabase>(locale);
        SymbolFileSideData side;
        std::vector<std::string> warnings;
        const Result read = ReadDbcText(text, *layer.database, side, &warnings);
        EXPECT_TRUE(read) << read.Message();
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        layer.fileName = "file" + std::to_string(layers.size());
        layers.push_back(std::move(layer));
    }
    return SymbolDatabaseSet(std::move(layers));
}

// A data frame at `micros` since 1970; `extended` for a 29-bit identifier.
inline ListEntry Telegram(uint64_t micros, uint32_t identifier, std::vector<uint8_t> data, uint8_t channel = 1,
                          bool extended = false)
{
    ListEntry telegram;
    telegram.kind = EntryKind::Message;
    telegram.frameType = FrameType::Data;
    telegram.time = {static_cast<uint32_t>(micros / 1000000), static_cast<uint16_t>(micros / 1000 % 1000),
                     static_cast<uint16_t>(micros % 1000)};
    telegram.identifier = identifier;
    telegram.extended = extended ? 1 : 0;
    telegram.channel = channel;
    telegram.dlc = static_cast<uint8_t>(data.size() <= 8 ? data.size() : data.size() <= 12 ? 9
                                        : data.size() <= 16 ? 10 : data.size() <= 20 ? 11 : data.size() <= 24 ? 12
                                        : data.size() <= 32 ? 13 : data.size() <= 48 ? 14 : 15);
    std::copy(data.begin(), data.end(), telegram.data.begin());
    return telegram;
}

// Runs the telegrams through the extractor into the output and finishes it.
inline Result RunExport(const std::vector<ListEntry>& telegrams, const SignalExtractor& extractor,
                        SignalOutput& output, const SignalSpan& span = {})
{
    std::size_t next = 0;
    const auto source = [&](ListEntry& telegram) {
        if (next == telegrams.size())
            return false;
        telegram = telegrams[next++];
        return true;
    };
    const SignalExportOutcome outcome = ExportSignals(source, extractor, output, span);
    if (!outcome.result)
        return outcome.result;
    return output.Finish();
}

} // namespace canrx::test
