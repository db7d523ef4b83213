#pragma once
// At start-up, the receive journals of windows that ended without saving are offered to
// the user. A journal goes only once it was read whole and the user answered its offer.
// One that could not be read whole is offered with what could be read, then kept below
// the journals' folder (never deleted by the program) and named in a message.

#include "store/RxTelegram.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace canrx {

class MessageBoxes;

// The time a question shows for a record, in the user's form.
using JournalTimeText = std::function<QString(const TimeStamp& time)>;
// Opens the records the user chose to keep.
using OpenJournalRecords = std::function<void(const std::vector<RxTelegram>& records)>;

// telegramLimit: the limit of the recording the records go to. A journal with more
// telegrams than that says in its question that the limit goes up as far as they need.
void OfferAbandonedJournals(const std::filesystem::path& root, MessageBoxes& boxes, const JournalTimeText& timeText,
                            uint32_t telegramLimit, const OpenJournalRecords& open);

} // namespace canrx
