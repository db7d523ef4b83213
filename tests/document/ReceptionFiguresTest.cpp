// The bit rates and telegram losses a document keeps in its ".cmr" file: written as a
// record of their own after the statistics, read back, and left alone by readers that
// do not know the record.

#include "document/Archive.h"
#include "document/DocumentFile.h"
#include "document/DocumentFileFormat.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace canrx {
namespace {

using namespace test;

class ReceptionFiguresTest : public ::testing::Test, public StoreFixture {
protected:
    std::unique_ptr<TelegramStore> Sample()
    {
        auto store = MakeStore();
        Add(*store, Telegram(0x123, {1, 2}, Ms(0)));
        Add(*store, Telegram(0x123, {1, 3}, Ms(10)));
        Add(*store, EventRecord(EntryKind::Error, Ms(20), 0x4A));
        return store;
    }

    DocumentLoad Load(const std::vector<uint8_t>& bytes, TelegramStore& into)
    {
        IdentifierFilterBlock filter;
        return LoadDocumentBytes(bytes, into, filter, 0);
    }

    static bool Holds(const std::vector<uint8_t>& bytes, std::string_view text)
    {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }

    const TelegramLosses losses{49, 2, {1700000000, 250, 0}, 1287};
};

TEST_F(ReceptionFiguresTest, LossesAndBitRatesSurviveSavingAndLoading)
{
    TemporaryFolder folder;
    auto saved = Sample();
    saved->SetLosses(losses);
    saved->SetChannelBitRates({250000, 5000000});
    const auto path = folder / "losses.cmr";
    ASSERT_TRUE(SaveDocumentFile(path, *saved, IdentifierFilterBlock::Default()));

    auto loaded = MakeStore();
    IdentifierFilterBlock filter;
    const DocumentLoad load = LoadDocumentFile(path, *loaded, filter, 0);
    ASSERT_TRUE(load.result) << load.result.Message();
    EXPECT_FALSE(load.earlierVersion) << "still schema 6: no question before saving";
    EXPECT_EQ(loaded->Losses(), losses);
    EXPECT_EQ(loaded->ChannelBitRates(), (BitRates{250000, 5000000}));
    EXPECT_EQ(loaded->ScrollSize(), 3u);

    // An overrun that reaches the store is a loss of its own; one from the main
    // application carries the number of telegrams it withheld, counted by that cause.
    Add(*loaded, EventRecord(EntryKind::Overrun));
    EXPECT_EQ(loaded->Losses().overruns, losses.overruns + 1);
    EXPECT_NE(loaded->Losses().lastLoss, losses.lastLoss);
    RxTelegram withheld = EventRecord(EntryKind::Overrun);
    withheld.SetWithheldCount(300);
    Add(*loaded, withheld);
    EXPECT_EQ(loaded->Losses().overruns, losses.overruns + 1);
    EXPECT_EQ(loaded->Losses().withheld, losses.withheld + 300);
    EXPECT_EQ(loaded->Losses().Total(), losses.Total() + 301);

    // The record as the previous version wrote it, without the withheld telegrams.
    ArchiveWriter earlier;
    earlier.ClassRecord(1, ReceptionClassName);
    ReceptionFigures figures{{250000, 5000000}, losses};
    ReceptionFields(earlier, figures, 1);
    auto bytes = DocumentBytes(*Sample(), IdentifierFilterBlock::Default());
    bytes.insert(bytes.end(), earlier.Data().begin(), earlier.Data().end());
    ASSERT_TRUE(Load(bytes, *loaded).result);
    TelegramLosses withoutWithheld = losses;
    withoutWithheld.withheld = 0;
    EXPECT_EQ(loaded->Losses(), withoutWithheld);
}

TEST_F(ReceptionFiguresTest, DefaultFiguresLeaveTheFileAsItWas)
{
    auto store = Sample();
    const std::vector<uint8_t> plain = DocumentBytes(*store, IdentifierFilterBlock::Default());
    EXPECT_FALSE(Holds(plain, ReceptionClassName));
    store->SetLosses(losses);
    const std::vector<uint8_t> withLosses = DocumentBytes(*store, IdentifierFilterBlock::Default());
    ASSERT_GT(withLosses.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), withLosses.begin())) << "only appended";
    EXPECT_TRUE(Holds(withLosses, ReceptionClassName));

    // A file loaded without the record (an older file) starts with the defaults.
    auto loaded = MakeStore();
    loaded->SetLosses(losses);
    ASSERT_TRUE(Load(plain, *loaded).result);
    EXPECT_EQ(loaded->Losses(), TelegramLosses{});
    EXPECT_EQ(loaded->ChannelBitRates(), BitRates{});
}

TEST_F(ReceptionFiguresTest, WhatFollowsTheStatisticsIsReadOnlyWhenItIsOurs)
{
    auto store = Sample();
    store->SetLosses(losses);
    const std::vector<uint8_t> plain = DocumentBytes(*Sample(), IdentifierFilterBlock::Default());
    const std::vector<uint8_t> full = DocumentBytes(*store, IdentifierFilterBlock::Default());

    // A newer program's record after ours, or in its place, is left alone.
    ArchiveWriter newer;
    newer.ClassRecord(1, "SomethingNewer");
    newer.U32(7);
    auto unknownAfter = full;
    unknownAfter.insert(unknownAfter.end(), newer.Data().begin(), newer.Data().end());
    auto unknownInstead = plain;
    unknownInstead.insert(unknownInstead.end(), newer.Data().begin(), newer.Data().end());
    auto loaded = MakeStore();
    ASSERT_TRUE(Load(unknownAfter, *loaded).result);
    EXPECT_EQ(loaded->Losses(), losses);
    ASSERT_TRUE(Load(unknownInstead, *loaded).result);
    EXPECT_EQ(loaded->Losses(), TelegramLosses{});

    // Our record cut short, or bytes that are no object, are damage; the open document
    // stays as it was.
    loaded->SetLosses(losses);
    auto cut = full;
    cut.resize(cut.size() - 3);
    auto garbage = plain;
    garbage.push_back(0x42);
    for (const auto& damaged : {cut, garbage}) {
        const DocumentLoad refused = Load(damaged, *loaded);
        EXPECT_FALSE(refused.result);
        EXPECT_NE(refused.result.Message().find("reception figures"), std::string::npos) << refused.result.Message();
        EXPECT_EQ(loaded->Losses(), losses);
    }
}

TEST_F(ReceptionFiguresTest, ClearingTheListsStartsTheLossesAfreshButKeepsTheBitRates)
{
    auto store = Sample();
    store->SetLosses(losses);
    store->SetChannelBitRates({125000, 1000000});
    store->Clear();
    EXPECT_EQ(store->Losses(), TelegramLosses{});
    EXPECT_EQ(store->ChannelBitRates(), (BitRates{125000, 1000000}));
    store->Reset();
    EXPECT_EQ(store->ChannelBitRates(), BitRates{});
}

} // namespace
} // namespace canrx
